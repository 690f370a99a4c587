#pragma once
// One output of the processor as its live channel record sets it: the mix of
// its inputs at their routing levels, then its filters, gain, polarity,
// delay and mute, in the time domain at the processor's 96 kHz; and the same
// channel in the frequency domain as the tuner computes it.

#include <array>
#include <complex>
#include <cstdint>
#include <vector>

#include "tuner/filters/AcousticSum.h"
#include "tuner/model/ParamImage.h"

namespace sim {

constexpr int kProcessorRate = 96000;
constexpr double kPi = 3.14159265358979323846;
constexpr int kRoutingRows = static_cast<int>(layout::kRoutingCount);

class ProcessorOutput {
 public:
  // record: the channel's live record (at least its device part).
  explicit ProcessorOutput(const std::vector<uint8_t>& record);

  // Share of input row (0..15) in this output, as a factor of amplitude.
  double InputShare(int row) const;
  // Whether nothing reaches this output from the rows that carry a signal.
  bool IsSilentFor(const std::vector<std::vector<double>>& inputs96k) const;
  double DelaySeconds() const { return path_.delaySeconds; }

  // The output at 96 kHz for inputs at 96 kHz (index = routing row), as long
  // as the longest input; rows beyond the list are silent.
  std::vector<double> Render(const std::vector<std::vector<double>>& inputs96k) const;
  // The tuner's complex gain of the channel at hz from input row `row`.
  std::complex<double> GainAt(int row, double hz) const;

 private:
  filters::ChannelPath path_;
  std::array<uint8_t, layout::kRoutingCount> routing_{};
};

}  // namespace sim
