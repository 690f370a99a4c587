#pragma once
// The curves the graph shows, as a table a spreadsheet or a measurement
// program reads: CSV with a header `frequency_hz,CH1_db,...` and one row per
// point of the 241-point frequency grid, each channel's summed response in dB.

#include <string>
#include <vector>

class CKTV_Data;

namespace curves {

// channels: output channels 0..9 in the order of their columns. The caller
// holds the link lock. Decimal points whatever the locale.
std::string CurvesCsv(const CKTV_Data& model, const std::vector<int>& channels);

}  // namespace curves
