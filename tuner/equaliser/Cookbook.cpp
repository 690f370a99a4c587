#include "tuner/equaliser/Cookbook.h"

#include <cmath>
#include <complex>

#include "tuner/filters/FilterResponse.h"

namespace eq::cookbook {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994531;

struct Biquad {
  double b0, b1, b2, a0, a1, a2;
};

double Angle(double hz) { return 2 * kPi * hz / kSampleRate; }

Biquad Design(const Line& l) {
  const double A = std::pow(10.0, l.gainDb / 40);
  const double w = Angle(l.hz), cs = std::cos(w);
  const double alpha = std::sin(w) / (2 * l.q);
  if (l.type == filters::kPeaking) return {1 + alpha * A, -2 * cs, 1 - alpha * A, 1 + alpha / A, -2 * cs, 1 - alpha / A};
  const double beta = 2 * std::sqrt(A) * alpha;
  if (l.type == filters::kLowShelf) {
    return {A * ((A + 1) - (A - 1) * cs + beta), 2 * A * ((A - 1) - (A + 1) * cs), A * ((A + 1) - (A - 1) * cs - beta),
            (A + 1) + (A - 1) * cs + beta,       -2 * ((A - 1) + (A + 1) * cs),    (A + 1) + (A - 1) * cs - beta};
  }
  return {A * ((A + 1) + (A - 1) * cs + beta), -2 * A * ((A - 1) + (A + 1) * cs), A * ((A + 1) + (A - 1) * cs - beta),
          (A + 1) - (A - 1) * cs + beta,       2 * ((A - 1) - (A + 1) * cs),      (A + 1) - (A - 1) * cs - beta};
}

}  // namespace

filters::Response Magnitude(const Line& line) {
  const Biquad q = Design(line);
  filters::Response out{};
  for (int i = 0; i < filters::kGridPoints; ++i) {
    const std::complex<double> z1 = std::polar(1.0, -Angle(filters::kGridHz[i]));
    const std::complex<double> z2 = z1 * z1;
    const double power = std::norm(q.b0 + q.b1 * z1 + q.b2 * z2) / std::norm(q.a0 + q.a1 * z1 + q.a2 * z2);
    out[i] = 10 * std::log10(power);
  }
  return out;
}

double QOfBandwidth(double octaves, double hz) {
  const double w = Angle(hz);
  return 1 / (2 * std::sinh(kLn2 / 2 * octaves * w / std::sin(w)));
}

double ShelfQOfSlope(double slope, double gainDb) {
  const double A = std::pow(10.0, gainDb / 40);
  const double root = (A + 1 / A) * (1 / slope - 1) + 2;
  return root > 0 ? 1 / std::sqrt(root) : kShelfDefaultQ;
}

}  // namespace eq::cookbook
