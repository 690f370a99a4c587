/*
 * Simulates a measurement in a car. Test audio is drifted, resampled to the processor rate,
 * delayed by a start latency and rendered by the processor's live outputs. Each rendering passes
 * through its speaker model and acoustic arrivals to one microphone, and the sum is resampled
 * back, noised and clipped. A seeded generator supplies drift, latency and noise.
 * ResponseAtMicrophone and DirectArrival give the same chain's steady gain and first arrival time
 * without rendering.
 */
#include "tuner/sim/VirtualCar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tuner/sim/AcousticPath.h"
#include "tuner/sim/Resampler.h"
#include "tuner/sim/SpeakerModel.h"

namespace sim {

namespace {

constexpr int kLiveSlot = 0;
constexpr int kMinRate = 8000, kMaxRate = 384000;
constexpr double kMaxExtraSeconds = 60;
// Room for the resampler's kernel beyond the last captured sample.
constexpr size_t kResamplerTail = 256;

}  // namespace

VirtualCar::VirtualCar(CarDescription car, const ProcessorSimulator& processor, uint64_t seed)
    : car_(std::move(car)), processor_(processor), random_(seed) {
  // The drift is drawn even when drift is off or fixed, so the generator's later draws stay the
  // same either way.
  const double drawn = (2 * Uniform() - 1) * kMaxDriftPpm;
  if (car_.clockDrift) driftPpm_ = car_.clockDriftPpm.value_or(drawn);
}

int VirtualCar::MicrophonePositions() const { return static_cast<int>(car_.microphones.size()); }

// Uniform in [0, 1) and normal from the raw generator: the standard
// distributions may differ between standard libraries, the car must not.
double VirtualCar::Uniform() { return (random_() >> 11) * 0x1.0p-53; }

double VirtualCar::Gaussian() {
  // Box–Muller transform: u lies in (0, 1], which keeps log away from zero.
  const double u = 1.0 - Uniform(), v = Uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2 * kPi * v);
}

ProcessorOutput VirtualCar::LiveOutput(int output) const {
  // Reads slot 0 afresh on every call, so renders follow the latest stored live settings.
  return ProcessorOutput(processor_.ChannelRecord(kLiveSlot, output));
}

std::vector<double> VirtualCar::RenderOutput(int output, const std::vector<std::vector<double>>& inputs96k) const {
  if (output < 0 || output >= kCarOutputs) return {};
  return LiveOutput(output).Render(inputs96k);
}

std::vector<double> VirtualCar::SoundAt(int position, const std::vector<std::vector<double>>& inputs96k) const {
  size_t length = 0;
  for (const std::vector<double>& in : inputs96k) length = std::max(length, in.size());
  std::vector<double> sound(length, 0.0);
  const Point3& microphone = car_.microphones[position];
  for (int o = 0; o < kCarOutputs; ++o) {
    if (!car_.speakers[o]) continue;
    const ProcessorOutput output = LiveOutput(o);
    // Outputs with no speaker, or silent for these inputs, are skipped before any rendering.
    if (output.IsSilentFor(inputs96k)) continue;
    std::vector<double> y = output.Render(inputs96k);
    SpeakerModel(*car_.speakers[o]).Process(y);
    AddArrivals(y, ArrivalsOf(car_.speakers[o]->position, microphone, car_.reflections), kProcessorRate, sound);
  }
  return sound;
}

std::vector<float> VirtualCar::Play(const std::vector<float>& left, const std::vector<float>& right, int rate,
                                    int position, double extraSeconds) {
  if (rate < kMinRate || rate > kMaxRate || position < 0 || position >= MicrophonePositions() ||
      !(extraSeconds >= 0 && extraSeconds <= kMaxExtraSeconds)) {
    return {};
  }
  // The latency is zero when disabled, the configured milliseconds when given, and otherwise a
  // random draw up to kMaxStartLatency. It is rounded to whole processor samples, and the rounded
  // time is kept in lastLatency_.
  const double latency = !car_.startLatency    ? 0.0
                         : car_.startLatencyMs ? *car_.startLatencyMs / 1000
                                               : Uniform() * kMaxStartLatency;
  const size_t latency96 = static_cast<size_t>(std::lround(latency * kProcessorRate));
  lastLatency_ = static_cast<double>(latency96) / kProcessorRate;

  const size_t frames = std::max(left.size(), right.size());
  // With 48000 frames at 48 kHz and 0.5 s extra, this gives 72000 capture frames and, at 96 kHz, a
  // timeline of 144000 + 256.
  const size_t captureFrames = frames + static_cast<size_t>(std::lround(extraSeconds * rate));
  const double toProcessor = static_cast<double>(kProcessorRate) / rate;
  const size_t timeline = static_cast<size_t>(std::ceil(captureFrames * toProcessor)) + kResamplerTail;

  // The playback's clock runs fast by the drift: its samples reach the
  // processor at rate * (1 + drift).
  const double playbackRate = rate * (1 + driftPpm_ * 1e-6);
  // At +10 ppm and 48 kHz the playback rate is 48000.48 Hz, giving a ratio just under 2.
  const double playbackRatio = kProcessorRate / playbackRate;
  std::vector<std::vector<double>> inputs(kRightInput + 1);
  const std::vector<float>* channels[] = {&left, &right};
  for (int c = 0; c < 2; ++c) {
    // A shorter channel is zero-padded to the longer one's length.
    std::vector<float> played = *channels[c];
    played.resize(frames, 0.0f);
    const std::vector<float> at96 = Resample(played, playbackRate, kProcessorRate,
                                             static_cast<size_t>(std::ceil(frames * playbackRatio)) + kResamplerTail);
    std::vector<double>& row = inputs[kLeftInput + c];
    row.assign(timeline, 0.0);
    // Samples are shifted by the latency, and any that would land past the timeline are dropped.
    for (size_t n = 0; n < at96.size() && latency96 + n < timeline; ++n) row[latency96 + n] = at96[n];
  }

  const std::vector<double> sound = SoundAt(position, inputs);
  std::vector<float> capture =
      Resample(std::vector<float>(sound.begin(), sound.end()), kProcessorRate, rate, captureFrames);
  const double noise = std::pow(10.0, car_.noiseDb / 20);
  // Fresh Gaussian noise is added to each sample at 10^(noiseDb/20), so −60 dB gives 0.001, and
  // the result is clipped to ±1.
  for (float& x : capture) x = static_cast<float>(std::clamp(x + noise * Gaussian(), -1.0, 1.0));
  return capture;
}

std::complex<double> VirtualCar::ResponseAtMicrophone(int input, int position, double frequency) const {
  if (input < 0 || input >= kRoutingRows || position < 0 || position >= MicrophonePositions()) return 0.0;
  std::complex<double> sum = 0.0;
  for (int o = 0; o < kCarOutputs; ++o) {
    if (!car_.speakers[o]) continue;
    const std::complex<double> processor = LiveOutput(o).GainAt(input, frequency);
    // Outputs this input does not reach are skipped before their arrivals are computed.
    if (processor == 0.0) continue;
    const std::vector<Arrival> arrivals =
        ArrivalsOf(car_.speakers[o]->position, car_.microphones[position], car_.reflections);
    // Mirrors SoundAt in the frequency domain, without latency, drift or noise.
    sum += processor * SpeakerModel(*car_.speakers[o]).GainAt(frequency) * ArrivalsGainAt(arrivals, frequency);
  }
  return sum;
}

double VirtualCar::DirectArrival(int output, int position) const {
  if (output < 0 || output >= kCarOutputs || !car_.speakers[output] || position < 0 ||
      position >= MicrophonePositions()) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Straight-line travel time plus the output's own delay. The result is NaN for bad indices or an
  // output with no speaker.
  return Distance(car_.speakers[output]->position, car_.microphones[position]) / kSpeedOfSound +
         LiveOutput(output).DelaySeconds();
}

}  // namespace sim
