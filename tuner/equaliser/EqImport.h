#pragma once
// Filters read from a text mapped onto the processor's 31 bands: sorted by
// frequency to bands 1, 2, ..., each to the codes whose curve comes closest
// to the line's cookbook curve (a peaking line to a peaking band, a shelf to
// a shelf of either slope), after frequency and gain are brought within the
// processor's range; the bands left over become flat at their factory
// frequencies.

#include <string>
#include <vector>

#include "tuner/equaliser/FilterText.h"
#include "tuner/model/BandCodes.h"

namespace eq {

struct MappedFilter {
  std::string name;  // as the text names it
  int band;          // 0..30
  BandCodes codes;
  double rmsDb;  // between the band's curve and the line's
};

struct EqImport {
  bool refused = false;
  std::string error;  // why it was refused
  EqualiserCodes bands = FlatEqualiser();
  std::vector<MappedFilter> mapped;  // in band order
  std::vector<std::string> clamped;  // one warning per value brought into range, naming the filter
  std::vector<std::string> unheld;   // one warning per curve the processor cannot hold
};

EqImport MapFilters(const std::vector<TextFilter>& filters);

// Text of one band's codes: "PK 125 Hz -4.5 dB Q 2.871" with the panel's Q,
// "LSC 60 Hz 6.0 dB 12dB/Oct" for a shelf.
std::string DescribeBand(const BandCodes& codes);

}  // namespace eq
