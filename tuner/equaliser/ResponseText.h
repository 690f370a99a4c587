#pragma once
// Frequency-response text as measurement programs export it: one point a
// line, frequency in Hz, level in dB and optionally the phase in degrees,
// separated by tabs, semicolons, blanks or commas; thousands separators and
// decimal commas as the program's locale wrote them; lines starting with
// "*" or "#" are comments. Pure text, no files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tuner/filters/FrequencyGrid.h"

namespace eq {

struct ResponsePoint {
  double hz;
  double db;
  std::optional<double> degrees;  // when the line has a third number
};

struct ResponseText {
  std::vector<ResponsePoint> points;  // ascending frequency, one per frequency
  std::string error;                  // empty when the text is a response
  bool Ok() const { return error.empty(); }
};

// Lines before the first point that do not start with a number (titles,
// notes) are skipped; after it, a line that is not a point, or a frequency
// that does not increase, is an error naming its line.
ResponseText ParseResponseText(std::string_view text);

// The text of points, one "frequency magnitude phase" line each (the phase
// where a point has one), after `comment` as "*" lines; decimal points
// whatever the locale.
std::string FormatResponseText(const std::vector<ResponsePoint>& points, const std::string& comment);

// The level at every grid point, interpolated over the logarithm of the
// frequency and held at the end values beyond the measured range.
filters::Response ResponseOnGrid(const std::vector<ResponsePoint>& points);

}  // namespace eq
