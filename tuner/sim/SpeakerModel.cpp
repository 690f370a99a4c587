/*
 * Models a speaker as a high-pass biquad, an optional low-pass biquad and a linear gain. The same
 * sections serve both sample processing and single-frequency gains.
 */
#include "tuner/sim/SpeakerModel.h"

#include <cmath>

#include "tuner/sim/ProcessorOutput.h"

namespace sim {

namespace {

constexpr double kButterworthQ = 0.70710678118654752;
// Roll-offs this close to the processor's Nyquist frequency are left out.
constexpr double kHighestCorner = 0.45 * kProcessorRate;

double AngleOf(double hz) { return 2 * kPi * hz / kProcessorRate; }

filters::BiquadSection RollOff(double hz, bool highPass) {
  const double w0 = AngleOf(hz), cs = std::cos(w0);
  const double alpha = std::sin(w0) / (2 * kButterworthQ);
  const double a0 = 1 + alpha;
  // The high-pass numerator is (1+cos)/2, −(1+cos), (1+cos)/2, and the low-pass one is (1−cos)/2,
  // 1−cos, (1−cos)/2, all over a0. At 24 kHz, w0 = π/2, so a low-pass gets 0.5, 1, 0.5 over a0 ≈
  // 1.707.
  const double b1 = highPass ? -(1 + cs) : 1 - cs;
  const double b0 = std::abs(b1) / 2;
  return {b0 / a0, b1 / a0, b0 / a0, -2 * cs / a0, (1 - alpha) / a0};
}

}  // namespace

SpeakerModel::SpeakerModel(const CarSpeaker& speaker) : level_(std::pow(10.0, speaker.sensitivityDb / 20)) {
  sections_.push_back(RollOff(speaker.highPassHz, true));
  // The high-pass is always kept; a low-pass at or above 0.45 of the rate is dropped.
  if (speaker.lowPassHz < kHighestCorner) sections_.push_back(RollOff(speaker.lowPassHz, false));
  for (const filters::BiquadSection& s : sections_) cascade_.Add(s);
}

void SpeakerModel::Process(std::vector<double>& signal) const {
  cascade_.Process(signal);
  for (double& x : signal) x *= level_;
}

std::complex<double> SpeakerModel::GainAt(double hz) const {
  const double w = AngleOf(hz), c = std::cos(w), s = std::sin(w);
  std::complex<double> h = level_;
  for (const filters::BiquadSection& q : sections_) h *= filters::SectionGain(q, c, s);
  return h;
}

}  // namespace sim
