#pragma once
// Pink noise (equal power per octave) at a chosen RMS level, for level
// checks and the real-time analyser.

#include <cstdint>
#include <random>
#include <vector>

namespace measure {

class PinkNoise {
 public:
  PinkNoise(double rmsDbfs, uint64_t seed);
  std::vector<float> Next(size_t samples);

 private:
  std::mt19937_64 random_;
  std::normal_distribution<double> white_{0.0, 1.0};
  double gain_;
  double state_[7] = {};
};

}  // namespace measure
