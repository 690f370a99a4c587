#include "tuner/filters/AcousticSum.h"

#include <cmath>

namespace filters {

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;

// Polarity and delay: the part of the channel that has no level.
void TurnByPolarityAndDelay(const ChannelPath& path, ComplexResponse& h) {
  const double sign = path.inverted ? -1.0 : 1.0;
  for (int i = 0; i < kGridPoints; ++i) {
    h[i] *= std::polar(sign, -kTwoPi * kGridHz[i] * path.delaySeconds);
  }
}

}  // namespace

void FiltersComplex(const ChannelPath& path, ComplexResponse& out) {
  out.fill(1.0);
  for (const FilterDesign& d : path.filters) MultiplyComplexResponse(d, out);
}

void ChannelComplex(const ChannelPath& path, ComplexResponse& out) {
  if (path.silent) {
    out.fill(0.0);
    return;
  }
  FiltersComplex(path, out);
  TurnByPolarityAndDelay(path, out);
  const double level = std::pow(10.0, path.gainDb / 20.0);
  for (std::complex<double>& h : out) h *= level;
}

void ChannelPhase(const ChannelPath& path, Response& degrees) {
  ComplexResponse h;
  FiltersComplex(path, h);
  TurnByPolarityAndDelay(path, h);
  PhaseDegrees(h, degrees);
}

void SumOfChannels(const std::vector<ChannelPath>& paths, ComplexResponse& out) {
  out.fill(0.0);
  ComplexResponse one;
  for (const ChannelPath& path : paths) {
    ChannelComplex(path, one);
    for (int i = 0; i < kGridPoints; ++i) out[i] += one[i];
  }
}

}  // namespace filters
