#pragma once
// A channel's equaliser as the processor's codes, band by band: what an
// import or a fit hands to the edit service and what an export reads.

#include <array>

#include "tuner/filters/FilterResponse.h"
#include "tuner/model/ParamImage.h"

class CKTV_OutData;

namespace eq {

constexpr int kFlatGainCode = 200;  // filter gain code of 0 dB (gain = code / 10 - 20)
constexpr int kMinGainCode = 0, kMaxGainCode = 400;
constexpr int kMinBandHz = 20, kMaxBandHz = 20000;
// Bandwidth indices 0..3 read back as index 4 (0.09 octave): the narrowest that counts.
constexpr int kMinBandwidthIndex = 4, kMaxBandwidthIndex = 295;
constexpr int kFactoryBandwidthIndex = 27;

struct BandCodes {
  int type = filters::kPeaking;  // 0 peaking, 1 low shelf, 2 high shelf
  int frequency = 1000;          // Hz
  int gainCode = kFlatGainCode;  // 0..400; 200 for a band that is off
  int bandwidthIndex = kFactoryBandwidthIndex;
  int slope = 0;  // shelves: 0 = 6, 1 = 12 dB/octave

  bool IsFlat() const { return gainCode == kFlatGainCode; }
  double GainDb() const { return (gainCode - kFlatGainCode) / 10.0; }
  bool operator==(const BandCodes& o) const {
    return type == o.type && frequency == o.frequency && gainCode == o.gainCode &&
           bandwidthIndex == o.bandwidthIndex && slope == o.slope;
  }
  bool operator!=(const BandCodes& o) const { return !(*this == o); }
};

using EqualiserCodes = std::array<BandCodes, layout::kBandCount>;

// Every band flat at its factory frequency and width.
EqualiserCodes FlatEqualiser();
// The bands of a channel; a band switched off or bypassed reads as flat.
EqualiserCodes ReadEqualiser(const CKTV_OutData& out);
// The summed response of the bands alone (crossovers left out).
filters::Response EqualiserResponse(const EqualiserCodes& bands);

}  // namespace eq
