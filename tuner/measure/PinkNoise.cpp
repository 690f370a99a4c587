#include "tuner/measure/PinkNoise.h"

#include <cmath>

namespace measure {
namespace {

// A sum of first-order low-passes whose poles are spread over the audio
// band: -3 dB per octave within a fraction of a dB over the audio band at
// 44.1-48 kHz. kUnitRms is the sum's RMS for unit white noise, which sets
// the level (the analyser's test holds both).
constexpr double kPoles[6] = {0.99886, 0.99332, 0.96900, 0.86650, 0.55000, -0.7616};
constexpr double kInputs[6] = {0.0555179, 0.0750759, 0.1538520, 0.3104856, 0.5329522, -0.0168980};
constexpr double kDirect = 0.5362, kLast = 0.115926;
constexpr double kUnitRms = 3.03;

}  // namespace

PinkNoise::PinkNoise(double rmsDbfs, uint64_t seed) : random_(seed), gain_(std::pow(10.0, rmsDbfs / 20) / kUnitRms) {}

std::vector<float> PinkNoise::Next(size_t samples) {
  std::vector<float> out(samples);
  for (float& sample : out) {
    const double white = white_(random_);
    double sum = state_[6] + white * kDirect;
    for (int i = 0; i < 6; ++i) {
      state_[i] = kPoles[i] * state_[i] + white * kInputs[i];
      sum += state_[i];
    }
    state_[6] = white * kLast;
    sample = static_cast<float>(sum * gain_);
  }
  return out;
}

}  // namespace measure
