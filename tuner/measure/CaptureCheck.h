#pragma once
// Whether a recording can be a measurement at all, before anything is made
// of it: long enough, not clipped, not silence. Also the level check of the
// short noise burst played before each sweep.

#include <cstdint>
#include <string>
#include <vector>

namespace measure {

struct CaptureLevels {
  double peakDbfs = -300;
  double rmsDbfs = -300;
};
CaptureLevels LevelsOf(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX);

// A message when the capture of a signal of `signalSamples` cannot be
// measured: cut short, clipped, or nothing above the background heard
// (the background taken from its first `quietSamples`, before any sound
// can arrive); empty when it can.
std::string CaptureProblem(const std::vector<float>& capture, size_t signalSamples, size_t quietSamples);

// The check before a sweep, on the recording of a noise burst: empty when
// the level suits, else what to change.
std::string LevelProblem(const std::vector<float>& capture);

}  // namespace measure
