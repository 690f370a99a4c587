#pragma once
// The real-time analyser: the level in fractional-octave bands of the
// newest frame of the microphone, averaged over frames.

#include <memory>
#include <vector>

#include "tuner/measure/Fft.h"

namespace measure {

struct AnalyserSettings {
  int rate = 48000;
  int bandsPerOctave = 3;     // 1, 3, 6, 12, 24 or 48
  int frameSamples = 8192;
  double averagedFrames = 4;  // time constant of the exponential average in frames; 1 = none
};

class Analyser {
 public:
  explicit Analyser(const AnalyserSettings& settings);

  // Centres of the bands from 20 Hz to 20 kHz on the base-2 series through 1 kHz.
  const std::vector<double>& CentresHz() const { return centres_; }
  // One frame of exactly frameSamples samples.
  void AddFrame(const float* samples);
  // Levels in dB relative to a full-scale sine, averaged.
  std::vector<double> LevelsDb() const;
  void Reset();

 private:
  AnalyserSettings settings_;
  RealFft fft_;
  std::vector<double> window_, frame_;
  double windowPower_ = 0;
  std::vector<double> centres_;
  std::vector<std::pair<size_t, size_t>> bins_;  // bins of each band [first, last)
  std::vector<double> binShare_;                 // a band narrower than a bin gets this share of its nearest bin
  std::vector<double> averaged_;
  std::vector<std::complex<double>> spectrum_;
  bool first_ = true;
};

}  // namespace measure
