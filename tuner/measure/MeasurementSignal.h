#pragma once
// The stereo measurement signal: the measured sweep on the left, a short
// timing reference on the right at a fixed offset before it. The car's own
// player will generate exactly this signal, so every constant of it lives
// here and nowhere else.

#include <vector>

namespace measure {

namespace signal {
constexpr double kLeadSeconds = 0.25;            // silence before the reference
constexpr double kReferenceSeconds = 0.1;        // reference sweep on the right
constexpr double kReferenceLowHz = 2000.0;
constexpr double kReferenceHighHz = 16000.0;
constexpr double kReferenceFadeSeconds = 0.001;  // raised cosine at both ends
constexpr double kReferenceToSweepSeconds = 0.5; // reference start to sweep start
constexpr double kSweepStartSeconds = kLeadSeconds + kReferenceToSweepSeconds;
constexpr double kSweepLowHz = 20.0;
constexpr double kSweepHighHz = 20000.0;
constexpr double kSweepFadeInSeconds = 0.05;
constexpr double kSweepFadeOutSeconds = 0.005;
constexpr double kTailSeconds = 1.0;             // silence after the sweep
constexpr double kShortestSweepSeconds = 1.0;
constexpr double kLongestSweepSeconds = 10.0;
}  // namespace signal

struct SweepSettings {
  int rate = 48000;
  double sweepSeconds = 3.0;  // 1 to 10
  double levelDbfs = -12.0;   // peak level of both sweeps
};

struct StereoSignal {
  std::vector<float> left;   // the measured sweep
  std::vector<float> right;  // the timing reference
};

// Seconds from the first sample to the end of the signal.
double SignalSeconds(double sweepSeconds);

// The whole signal, both channels of equal length (0.75 + T + 1.0 s).
StereoSignal MakeMeasurementSignal(const SweepSettings& settings);

}  // namespace measure
