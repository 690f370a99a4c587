/*
 * Checks a recording before any analysis. LevelsOf reduces a sample range to peak and RMS in dBFS.
 * CaptureProblem tests length first, then clipping, then compares the part after the first
 * quietSamples against that quiet lead-in. LevelProblem applies the clip test and two absolute
 * limits to a noise-burst recording. Each check returns an empty string when nothing is wrong,
 * else a message for the user.
 */
#include "tuner/measure/CaptureCheck.h"

#include <algorithm>
#include <cmath>

#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"

namespace measure {
namespace {

constexpr float kClipLevel = 0.999f;          // a sample this loud was cut off
constexpr int kClippedRun = 3;                 // that many in a row: the signal was clipped
constexpr double kQuietestDbfs = -60;          // a microphone that hears less is unplugged or off
constexpr double kLoudestDbfs = -3;            // less head room risks clipping in the sweep
constexpr double kLeastSignalOverBackgroundDb = 10;

// The 1e-15 floor keeps log10 finite on silence: an all-zero range gives exactly -300 dBFS, the
// same value as the CaptureLevels defaults.
double Dbfs(double amplitude) { return 20 * std::log10(std::max(amplitude, 1e-15)); }

// Only a run of kClippedRun consecutive samples at or above kClipLevel counts, since any quieter
// sample resets the run, so a lone full-scale peak passes.
bool Clipped(const std::vector<float>& samples) {
  int run = 0;
  for (float s : samples) {
    run = std::fabs(s) >= kClipLevel ? run + 1 : 0;
    if (run >= kClippedRun) return true;
  }
  return false;
}

}  // namespace

CaptureLevels LevelsOf(const std::vector<float>& samples, size_t from, size_t to) {
  // Clamping lets callers pass SIZE_MAX to mean the end; an empty or reversed range returns the
  // -300 dBFS defaults untouched.
  to = std::min(to, samples.size());
  CaptureLevels out;
  if (from >= to) return out;
  double peak = 0, power = 0;
  for (size_t i = from; i < to; ++i) {
    peak = std::max(peak, static_cast<double>(std::fabs(samples[i])));
    power += static_cast<double>(samples[i]) * samples[i];
  }
  out.peakDbfs = Dbfs(peak);
  out.rmsDbfs = Dbfs(std::sqrt(power / (to - from)));
  return out;
}

std::string CaptureProblem(const std::vector<float>& capture, size_t signalSamples, size_t quietSamples) {
  if (capture.size() < signalSamples) {
    return tr2("录音提前中断 (", "the recording was cut short (") + eq::FormatFixed(capture.size() * 100.0 / signalSamples, 0) +
           tr2("% 的扫频)", "% of the sweep)");
  }
  if (Clipped(capture)) return tr2("录音削波: 请降低音量或话筒增益", "the recording clipped: turn the volume or the microphone gain down");
  const CaptureLevels background = LevelsOf(capture, 0, quietSamples);
  const CaptureLevels whole = LevelsOf(capture, quietSamples, capture.size());
  // Both tests must pass: a loud but steady hum fails the margin test because the lead-in is just
  // as loud.
  if (whole.rmsDbfs < kQuietestDbfs || whole.rmsDbfs - background.rmsDbfs < kLeastSignalOverBackgroundDb) {
    return tr2("录音中没有声音: 话筒是否已连接并打开?", "nothing was heard: is the microphone plugged in and switched on?");
  }
  return {};
}

std::string LevelProblem(const std::vector<float>& capture) {
  const CaptureLevels levels = LevelsOf(capture);
  if (Clipped(capture) || levels.peakDbfs > kLoudestDbfs) {
    return tr2("电平过高 (峰值 ", "too loud (peak ") + eq::FormatFixed(levels.peakDbfs, 1) +
           tr2(" dBFS): 请降低音量或话筒增益", " dBFS): turn the volume or the microphone gain down");
  }
  if (levels.rmsDbfs < kQuietestDbfs) {
    return tr2("电平过低 (", "too quiet (") + eq::FormatFixed(levels.rmsDbfs, 1) +
           tr2(" dBFS): 请检查话筒并调高音量", " dBFS): check the microphone and turn the volume up");
  }
  return {};
}

}  // namespace measure
