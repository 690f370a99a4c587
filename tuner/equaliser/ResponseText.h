#pragma once
// Frequency-response text as measurement programs export it: one point a
// line, frequency in Hz and level in dB (a phase after them is ignored),
// separated by blanks, tabs, commas or semicolons (with semicolons a
// comma is a decimal comma); lines starting with "*"
// or "#" are comments. Pure text, no files.

#include <string>
#include <string_view>
#include <vector>

#include "tuner/filters/FrequencyGrid.h"

namespace eq {

struct ResponsePoint {
  double hz;
  double db;
};

struct ResponseText {
  std::vector<ResponsePoint> points;  // ascending frequency, one per frequency
  std::string error;                  // empty when the text is a response
  bool Ok() const { return error.empty(); }
};

// A header line before the first point (a column title) is allowed; any
// other line that is not a point is an error naming its line.
ResponseText ParseResponseText(std::string_view text);

// The level at every grid point, interpolated over the logarithm of the
// frequency and held at the end values beyond the measured range.
filters::Response ResponseOnGrid(const std::vector<ResponsePoint>& points);

}  // namespace eq
