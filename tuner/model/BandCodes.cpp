/*
 * Turns a channel's filter objects into plain band codes, and sums the responses of the bands that
 * are not flat on the frequency grid, without the crossovers.
 */
#include "tuner/model/BandCodes.h"

#include <algorithm>

#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/ValueTables.h"

namespace eq {

EqualiserCodes FlatEqualiser() {
  EqualiserCodes bands{};
  for (int b = 0; b < layout::kBandCount; ++b) bands[b].frequency = kFactoryBandHz[b];
  return bands;
}

EqualiserCodes ReadEqualiser(const CKTV_OutData& out) {
  EqualiserCodes bands{};
  for (int b = 0; b < layout::kBandCount; ++b) {
    const CFilter& f = out.Band(b);
    bands[b] = {f.Type(), f.Frequency(), f.GainCode(), f.BandwidthIndex(), f.Slope()};
  }
  return bands;
}

filters::Response EqualiserResponse(const EqualiserCodes& bands) {
  filters::Response sum{}, one{};
  for (const BandCodes& b : bands) {
    // A flat band (code 200, 0 dB) is left out of the sum.
    if (b.IsFlat()) continue;
    filters::FilterDesign d;
    d.type = b.type;
    d.frequency = b.frequency;
    d.gain = b.GainDb();
    // Indices below 4 are raised to 4, as the device reads them back, so index 2 is designed as
    // index 4 (0.09 octave).
    d.bandwidth = values::BandwidthOfIndex(std::max(b.bandwidthIndex, kMinBandwidthIndex));
    d.slope = b.slope;
    filters::ComputeResponse(d, one);
    for (int i = 0; i < filters::kGridPoints; ++i) sum[i] += one[i];
  }
  return sum;
}

}  // namespace eq
