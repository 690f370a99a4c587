/*
 * Turns a complex Spectrum into magnitude and phase. A smoothing width is a function from
 * frequency to octaves. Smoothed builds prefix sums of power and of complex values, so each bin's
 * log-spaced window costs two subtractions. OnGrid resamples a response onto the fixed filter
 * grid. PowerAverage merges positions measured on identical frequency axes.
 */
#include "tuner/measure/FrequencyResponse.h"
#include "tuner/measure/Pi.h"

#include <algorithm>
#include <cmath>

namespace measure {
namespace {

constexpr double kVariableNarrowHz = 100, kVariableWideHz = 10000;
constexpr double kVariableNarrow = 1.0 / 48, kVariableWide = 1.0 / 3;
constexpr double kTiny = 1e-30;  // keeps the logarithm of silence finite

double Db(double power) { return 10 * std::log10(std::max(power, kTiny)); }
double Degrees(std::complex<double> v) { return std::arg(v) * 180 / kPi; }

}  // namespace

SmoothingWidth FractionalOctave(int n) {
  const double width = n > 0 ? 1.0 / n : 0.0;
  return [width](double) { return width; };
}

SmoothingWidth VariableSmoothing() {
  return [](double hz) {
    // share runs from 0 at 100 Hz to 1 at 10 kHz on ln f, and the width blends geometrically: at 1
    // kHz share is 0.5, giving 1/48·16^0.5 = 1/12 octave.
    const double share = std::clamp(std::log(hz / kVariableNarrowHz) / std::log(kVariableWideHz / kVariableNarrowHz), 0.0, 1.0);
    return kVariableNarrow * std::pow(kVariableWide / kVariableNarrow, share);
  };
}

FrequencyResponse Smoothed(const Spectrum& s, const SmoothingWidth& width) {
  const size_t n = s.hz.size();
  // Running sums, so that each window costs two look-ups.
  std::vector<double> power(n + 1, 0.0);
  std::vector<std::complex<double>> sum(n + 1);
  for (size_t k = 0; k < n; ++k) {
    power[k + 1] = power[k] + std::norm(s.values[k]);
    sum[k + 1] = sum[k] + s.values[k];
  }
  FrequencyResponse out{s.hz, std::vector<double>(n), std::vector<double>(n)};
  for (size_t k = 0; k < n; ++k) {
    // The 0 Hz bin has no width on a ratio scale, so it stays unsmoothed.
    const double half = s.hz[k] > 0 ? width(s.hz[k]) / 2 : 0.0;
    size_t from = k, to = k + 1;
    if (half > 0) {
      // The window spans hz·2^-half to hz·2^half; e.g. 1/3 octave at 1 kHz covers about 891 to
      // 1122 Hz.
      from = std::lower_bound(s.hz.begin(), s.hz.end(), s.hz[k] * std::exp2(-half)) - s.hz.begin();
      to = std::upper_bound(s.hz.begin(), s.hz.end(), s.hz[k] * std::exp2(half)) - s.hz.begin();
      // Forcing bin k into its own window keeps the count above zero where bins lie sparser than
      // the window.
      from = std::min(from, k);
      to = std::max(to, k + 1);
    }
    out.db[k] = Db((power[to] - power[from]) / (to - from));
    // Only the angle of the complex sum is used, so it is never divided by the count.
    out.degrees[k] = Degrees(sum[to] - sum[from]);
  }
  return out;
}

GridResponse OnGrid(const FrequencyResponse& r) {
  GridResponse out;
  if (r.hz.empty()) return out;
  for (int i = 0; i < filters::kGridPoints; ++i) {
    const double hz = filters::kGridHz[i];
    const size_t above = std::lower_bound(r.hz.begin(), r.hz.end(), hz) - r.hz.begin();
    // Grid points beyond either end, or just above a 0 Hz bin where the log ratio is undefined,
    // take the nearest bin's values unchanged.
    if (above == 0 || above >= r.hz.size() || r.hz[above - 1] <= 0) {
      const size_t at = std::min(above, r.hz.size() - 1);
      out.db[i] = r.db[at];
      out.degrees[i] = r.degrees[at];
      continue;
    }
    const size_t below = above - 1;
    // share places hz between its neighbours on ln f; e.g. 150 Hz between 100 and 200 Hz gives ln
    // 1.5 / ln 2 ≈ 0.585, so the phase comes from the 200 Hz bin.
    const double share = std::log(hz / r.hz[below]) / std::log(r.hz[above] / r.hz[below]);
    out.db[i] = r.db[below] + share * (r.db[above] - r.db[below]);
    out.degrees[i] = r.degrees[share < 0.5 ? below : above];
  }
  return out;
}

Spectrum PowerAverage(const std::vector<Spectrum>& spectra) {
  if (spectra.empty()) return {};
  Spectrum out{spectra.front().hz, std::vector<std::complex<double>>(spectra.front().hz.size())};
  for (const Spectrum& s : spectra) {
    // Every spectrum must have exactly the same frequencies, or the result is empty.
    if (s.hz != out.hz) return {};
  }
  for (size_t k = 0; k < out.hz.size(); ++k) {
    double power = 0;
    std::complex<double> mean;
    for (const Spectrum& s : spectra) {
      power += std::norm(s.values[k]);
      mean += s.values[k];
    }
    power /= spectra.size();
    // The magnitude is the RMS over positions and the phase is the angle of the complex mean; a
    // mean of exactly zero gives phase 0.
    out.values[k] = std::abs(mean) > 0 ? std::polar(std::sqrt(power), std::arg(mean)) : std::sqrt(power);
  }
  return out;
}

}  // namespace measure
