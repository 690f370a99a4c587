#include "tuner/model/TimeAlignment.h"

#include <algorithm>
#include <cmath>

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/DelayUnits.h"

namespace delay {

namespace {
constexpr double kSpeedAtZeroCelsius = 331.3;
constexpr double kZeroCelsiusKelvin = 273.15;
constexpr int kMaxCode = 960;
}  // namespace

double SpeedOfSound(double celsius) { return kSpeedAtZeroCelsius * std::sqrt(1 + celsius / kZeroCelsiusKelvin); }

Alignment AlignToFarthest(const std::vector<SpeakerDistance>& distances, double celsius) {
  Alignment a;
  if (!(celsius >= kAlignLowestCelsius && celsius <= kAlignHighestCelsius)) {
    a.error = "temperature must be between -40 and 60 degrees C";
    return a;
  }
  double farthest = 0;
  for (const SpeakerDistance& d : distances) {
    if (!(d.centimetres >= 0) || !std::isfinite(d.centimetres)) {
      a.error = "a distance must be a number of 0 or more";
      return a;
    }
    farthest = std::max(farthest, d.centimetres);
  }
  const double metresPerMs = SpeedOfSound(celsius) / 1000;
  for (const SpeakerDistance& d : distances) {
    const double ms = (farthest - d.centimetres) / 100 / metresPerMs;
    const int code = static_cast<int>(std::lround(ms / kStepMs));
    const int held = std::min(code, kMaxCode);
    a.delays.push_back({d.channel, ms, held, held * kStepMs, code > kMaxCode});
  }
  return a;
}

void SetAlignedDelays(edits::ChannelEdits& e, const CKTV_Data& model, const Alignment& a) {
  for (const AlignedDelay& d : a.delays) {
    if (model.Out(d.channel).Delay() != d.code) e.SetDelay(d.channel, d.code);
  }
}

}  // namespace delay
