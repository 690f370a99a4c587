#pragma once
// Filters read from a text mapped onto the processor's 31 bands: sorted by
// frequency to bands 1, 2, ..., each value to the nearest code the
// processor has (1 Hz, 0.1 dB within +-20 dB, the nearest Q of the Q
// table); the bands left over become flat at their factory frequencies.

#include <string>
#include <vector>

#include "tuner/equaliser/FilterText.h"
#include "tuner/model/BandCodes.h"

namespace eq {

struct MappedFilter {
  std::string name;  // as the text names it
  int band;          // 0..30
  BandCodes codes;
};

struct EqImport {
  bool refused = false;
  std::string error;  // why it was refused
  EqualiserCodes bands = FlatEqualiser();
  std::vector<MappedFilter> mapped;  // in band order
  std::vector<std::string> clamped;  // one warning per value brought into range, naming the filter
};

EqImport MapFilters(const std::vector<TextFilter>& filters);

// Text of one band's codes: "PK 125 Hz -4.5 dB Q 2.871".
std::string DescribeBand(const BandCodes& codes);

}  // namespace eq
