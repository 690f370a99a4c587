#pragma once
// An output channel as the acoustic sum sees it: its 33 filters, its gain
// (code 60 is 0 dB, one code a dB), polarity, delay and mute.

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

}  // namespace acoustics
