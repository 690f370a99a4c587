#pragma once
// A car around the simulated processor: the processor's ten outputs rendered
// from its live settings at 96 kHz, each through its speaker and its paths to
// a microphone, recorded with background noise through a playback path that
// starts late and runs on its own clock. Its truth, the response at the
// microphone, comes from the frequency domain, never from its own renders.
//
// Outputs are 0..9 (CH1..CH10), inputs are routing rows (the measurement
// plays rows 6 and 7, the first left/right pair), positions 0..N-1.

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

#include "tuner/sim/AcousticPath.h"
#include "tuner/sim/CarDescription.h"
#include "tuner/sim/ProcessorOutput.h"
#include "tuner/sim/ProcessorSimulator.h"

namespace sim {

constexpr int kLeftInput = 6, kRightInput = 7;
constexpr double kMaxStartLatency = 0.3;  // s
constexpr double kMaxDriftPpm = 100;

class VirtualCar {
 public:
  // The latency of each playback, the clock drift (once) and the noise are
  // drawn from seed; the processor must outlive the car.
  VirtualCar(CarDescription car, const ProcessorSimulator& processor, uint64_t seed);

  int MicrophonePositions() const;
  const CarDescription& Car() const { return car_; }

  // What microphone `position` records while the processor's inputs 6 (left)
  // and 7 (right) play left/right at `rate`: the capture at `rate`, from the
  // moment playback was asked for (random start latency 0–300 ms and clock
  // drift ±100 ppm per car), with background noise, extraSeconds longer than
  // the input, clipped at full scale as a sound card does. A shorter channel
  // is padded with silence. Empty for a rate outside 8 kHz–384 kHz, a
  // position that does not exist or extraSeconds outside 0–60.
  std::vector<float> Play(const std::vector<float>& left, const std::vector<float>& right, int rate, int position,
                          double extraSeconds);
  // The start latency of the last Play (s), and the car's clock drift
  // (ppm; the playback runs this much fast).
  double LastStartLatency() const { return lastLatency_; }
  double ClockDriftPpm() const { return driftPpm_; }

  // The truth: complex pressure at `position` per unit signal on input
  // `input` (6 or 7) at `frequency`, through the live settings, speakers and
  // paths, no latency/drift/noise. 0 for an input or position that does not
  // exist. The rate conversions are left out: from 44.1 kHz up they are
  // flat and linear in phase to beyond 20 kHz.
  std::complex<double> ResponseAtMicrophone(int input, int position, double frequency) const;
  // Seconds: distance / 343.2 + the channel's delay; NaN when the output
  // has no speaker or the position does not exist.
  double DirectArrival(int output, int position) const;
  // The processor alone: output `output` at 96 kHz for inputs at 96 kHz
  // (index = routing row), as long as the longest input; empty for an output
  // that does not exist.
  std::vector<double> RenderOutput(int output, const std::vector<std::vector<double>>& inputs96k) const;

 private:
  ProcessorOutput LiveOutput(int output) const;
  // What the microphone at `position` hears at 96 kHz for these inputs.
  std::vector<double> SoundAt(int position, const std::vector<std::vector<double>>& inputs96k) const;
  double Uniform();
  double Gaussian();

  CarDescription car_;
  const ProcessorSimulator& processor_;
  std::mt19937_64 random_;
  double driftPpm_ = 0;
  double lastLatency_ = 0;
};

}  // namespace sim
