#include "tuner/equaliser/ResponseText.h"

#include <algorithm>
#include <cmath>

#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"

namespace eq {
namespace {

constexpr int kFewestPoints = 2;

// Commas separate fields unless semicolons do (then a comma is a decimal comma).
std::vector<std::string_view> Fields(std::string_view line) {
  const char* separators = line.find(';') == std::string_view::npos ? " \t\r,;" : " \t\r;";
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < line.size()) {
    i = line.find_first_not_of(separators, i);
    if (i == std::string_view::npos) break;
    const size_t end = std::min(line.find_first_of(separators, i), line.size());
    fields.push_back(line.substr(i, end - i));
    i = end;
  }
  return fields;
}

}  // namespace

ResponseText ParseResponseText(std::string_view text) {
  ResponseText r;
  int lineNumber = 0;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    const std::vector<std::string_view> f = Fields(line);
    if (f.empty() || f[0][0] == '*' || f[0][0] == '#') continue;
    const std::optional<double> hz = ParseNumber(f[0]);
    const std::optional<double> db = f.size() >= 2 ? ParseNumber(f[1]) : std::nullopt;
    if (!hz || !db) {
      if (r.points.empty() && !hz) continue;  // a column title
      r.error = tr2("第 ", "line ") + std::to_string(lineNumber) + tr2(" 行: 不是频率和电平", ": not a frequency and a level");
      return r;
    }
    if (*hz <= 0) {
      r.error = tr2("第 ", "line ") + std::to_string(lineNumber) + tr2(" 行: 频率不大于 0 Hz", ": frequency not above 0 Hz");
      return r;
    }
    r.points.push_back({*hz, *db});
  }
  std::stable_sort(r.points.begin(), r.points.end(),
                   [](const ResponsePoint& a, const ResponsePoint& b) { return a.hz < b.hz; });
  r.points.erase(std::unique(r.points.begin(), r.points.end(),
                             [](const ResponsePoint& a, const ResponsePoint& b) { return a.hz == b.hz; }),
                 r.points.end());
  if (r.points.size() < kFewestPoints) r.error = tr2("少于两个频率和电平点", "fewer than two points of frequency and level");
  return r;
}

// A dense measurement is averaged over each grid point's own cell (half way
// to its neighbours, about 1/24 octave), so that one noisy point does not
// stand for the cell; a sparse one is interpolated.
filters::Response ResponseOnGrid(const std::vector<ResponsePoint>& points) {
  filters::Response out{};
  if (points.empty()) return out;
  const auto& F = filters::kGridHz;
  size_t k = 0;
  for (int i = 0; i < filters::kGridPoints; ++i) {
    const double hz = F[i];
    const double low = i > 0 ? std::sqrt(F[i - 1] * hz) : hz;
    const double high = i + 1 < filters::kGridPoints ? std::sqrt(F[i + 1] * hz) : hz;
    while (k + 1 < points.size() && points[k + 1].hz < low) ++k;
    double sum = 0;
    int inCell = 0;
    for (size_t j = k; j < points.size() && points[j].hz <= high; ++j) {
      if (points[j].hz >= low) {
        sum += points[j].db;
        ++inCell;
      }
    }
    if (inCell >= 2) {
      out[i] = sum / inCell;
    } else if (hz <= points.front().hz) {
      out[i] = points.front().db;
    } else if (hz >= points.back().hz) {
      out[i] = points.back().db;
    } else {
      size_t j = k;
      while (points[j + 1].hz < hz) ++j;
      const ResponsePoint& a = points[j];
      const ResponsePoint& b = points[j + 1];
      const double t = std::log(hz / a.hz) / std::log(b.hz / a.hz);
      out[i] = a.db + t * (b.db - a.db);
    }
  }
  return out;
}

}  // namespace eq
