#pragma once
// An output channel as the acoustic sum sees it: its 33 filters, its gain
// (code 60 is 0 dB, one code a dB), polarity, delay and mute.

#include <memory>
#include <vector>

#include "tuner/filters/AcousticSum.h"

class CKTV_Data;
class CKTV_OutData;

namespace acoustics {

constexpr int kUnityGainCode = 60;

filters::ChannelPath PathOf(const CKTV_OutData& out);

// Level and phase of the complex sum of channels (0..9) of model; the
// caller holds the link lock.
struct SumCurves {
  filters::Response db, degrees;
};
SumCurves SumOf(const CKTV_Data& model, const std::vector<int>& channels);

// The channels of model as one picture of curves and a sum needs them:
// each channel's response is evaluated once, at its first use, however many
// curves and sums take it. The caller holds the link lock while it lives.
class ChannelResponses {
 public:
  explicit ChannelResponses(const CKTV_Data& model);
  ~ChannelResponses();

  // Phase of the channel's filters with its polarity and delay.
  void Phase(int channel, filters::Response& degrees);
  SumCurves SumOf(const std::vector<int>& channels);

 private:
  struct Evaluated;
  const Evaluated& Of(int channel);

  const CKTV_Data& model_;
  std::vector<std::unique_ptr<Evaluated>> evaluated_;  // by channel
};

}  // namespace acoustics
