#include "tuner/filters/AcousticSum.h"

#include <cmath>

namespace filters {

namespace {

constexpr double kTwoPi = 2 * 3.14159265358979323846;

// Polarity and delay: the part of the channel that has no level.
std::complex<double> Turn(const ChannelPath& path, double hz) {
  return std::polar(path.inverted ? -1.0 : 1.0, -kTwoPi * hz * path.delaySeconds);
}

void TurnByPolarityAndDelay(const ChannelPath& path, ComplexResponse& h) {
  for (int i = 0; i < kGridPoints; ++i) h[i] *= Turn(path, kGridHz[i]);
}

}  // namespace

void FiltersComplex(const ChannelPath& path, ComplexResponse& out) {
  out.fill(1.0);
  for (const FilterDesign& d : path.filters) MultiplyComplexResponse(d, out);
}

void TurnedComplex(const ChannelPath& path, ComplexResponse& out) {
  FiltersComplex(path, out);
  TurnByPolarityAndDelay(path, out);
}

double LevelFactor(const ChannelPath& path) { return path.silent ? 0.0 : std::pow(10.0, path.gainDb / 20.0); }

void ChannelComplex(const ChannelPath& path, ComplexResponse& out) {
  if (path.silent) {
    out.fill(0.0);
    return;
  }
  TurnedComplex(path, out);
  const double level = LevelFactor(path);
  for (std::complex<double>& h : out) h *= level;
}

std::complex<double> ChannelGainAt(const ChannelPath& path, double hz) {
  const double level = LevelFactor(path);
  if (level == 0.0) return 0.0;
  std::complex<double> h = Turn(path, hz) * level;
  for (const FilterDesign& d : path.filters) h *= ComplexGainAt(d, hz);
  return h;
}

void ChannelPhase(const ChannelPath& path, Response& degrees) {
  ComplexResponse h;
  TurnedComplex(path, h);
  PhaseDegrees(h, degrees);
}

void AddToSum(const ComplexResponse& turned, double level, ComplexResponse& sum) {
  if (level == 0.0) return;
  for (int i = 0; i < kGridPoints; ++i) sum[i] += turned[i] * level;
}

void SumOfChannels(const std::vector<ChannelPath>& paths, ComplexResponse& out) {
  out.fill(0.0);
  ComplexResponse turned;
  for (const ChannelPath& path : paths) {
    if (path.silent) continue;
    TurnedComplex(path, turned);
    AddToSum(turned, LevelFactor(path), out);
  }
}

}  // namespace filters
