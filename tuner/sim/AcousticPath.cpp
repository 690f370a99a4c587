/*
 * Models what one microphone hears from one speaker. ArrivalsOf lists the direct path and one
 * mirrored path per facing plane as delays and gains. AddArrivals lays each arrival into a buffer
 * with a fractional delay, and ArrivalsGainAt sums the same list at one frequency, so the time and
 * frequency views agree.
 */
#include "tuner/sim/AcousticPath.h"

#include <cmath>

#include "tuner/sim/ProcessorOutput.h"

namespace sim {

namespace {

// 32 taps with a Kaiser window (beta 8): flat and linear in phase to far
// beyond 20 kHz at 96 kHz.
constexpr int kHalfTaps = 16;
// Taps run from k = -15 to 16, 32 in all, and Kaiser gives zero at 16 taps from the centre or
// further.
constexpr double kKaiserBeta = 8.0;

// The t == 0 case returns the limit 1 and avoids dividing zero by zero.
double Sinc(double t) { return t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t); }

double Kaiser(double t) {
  const double r = t / kHalfTaps;
  if (std::abs(r) >= 1.0) return 0.0;
  return std::cyl_bessel_i(0.0, kKaiserBeta * std::sqrt(1 - r * r)) / std::cyl_bessel_i(0.0, kKaiserBeta);
}

double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A delay of 10.3 samples splits into whole 10 and frac 0.3, and tap k weights x[i - 10 - k] by
// sinc(k - 0.3). The bounds first and last keep both i and i - shift inside their buffers, so
// samples pushed past out's end are dropped.
void AddOne(const std::vector<double>& x, double delaySamples, double gain, std::vector<double>& out) {
  const long whole = static_cast<long>(std::floor(delaySamples));
  const double frac = delaySamples - whole;
  const long n = static_cast<long>(out.size()), m = static_cast<long>(x.size());
  // y[i] = sum over k of h(k) x[i - whole - k], h(k) = sinc(k - frac) window(k - frac).
  for (long k = -kHalfTaps + 1; k <= kHalfTaps; ++k) {
    const double tap = gain * Sinc(k - frac) * Kaiser(k - frac);
    const long shift = whole + k;
    const long first = std::max(0L, shift), last = std::min(n, m + shift);
    const double* src = x.data();
    double* dst = out.data();
    for (long i = first; i < last; ++i) dst[i] += tap * src[i - shift];
  }
}

}  // namespace

double Distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

std::vector<Arrival> ArrivalsOf(const Point3& speaker, const Point3& microphone,
                                const std::vector<CarReflection>& reflections) {
  const double direct = Distance(speaker, microphone);
  // At 1 m the direct gain is 1, and at 2 m it is 0.5.
  std::vector<Arrival> arrivals{{direct / kSpeedOfSound, 1.0 / direct}};
  for (const CarReflection& r : reflections) {
    const double ds = Dot(r.normal, speaker) - r.offset, dm = Dot(r.normal, microphone) - r.offset;
    // ds and dm are signed distances from the unit-normal plane. A product at or below zero puts
    // the two on opposite sides or one on the plane, which gives no reflection.
    if (ds * dm <= 0.0) continue;
    // The speaker is mirrored through the plane: with normal (0,0,1), offset 0 and the speaker at
    // z = 1, the image lies at z = -1.
    const Point3 image{speaker.x - 2 * ds * r.normal.x, speaker.y - 2 * ds * r.normal.y,
                       speaker.z - 2 * ds * r.normal.z};
    const double d = Distance(image, microphone);
    arrivals.push_back({d / kSpeedOfSound, r.gain / d});
  }
  return arrivals;
}

void AddArrivals(const std::vector<double>& x, const std::vector<Arrival>& arrivals, double rate,
                 std::vector<double>& out) {
  for (const Arrival& a : arrivals) AddOne(x, a.seconds * rate, a.gain, out);
}

std::complex<double> ArrivalsGainAt(const std::vector<Arrival>& arrivals, double hz) {
  std::complex<double> h = 0.0;
  for (const Arrival& a : arrivals) h += std::polar(a.gain, -2 * kPi * hz * a.seconds);
  return h;
}

}  // namespace sim
