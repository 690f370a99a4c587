#include "tuner/equaliser/ResponseText.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tuner/equaliser/TextLines.h"
#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"

namespace eq {
namespace {

constexpr int kFewestPoints = 2;

std::string LineError(int line, const std::string& what) {
  return tr2("第 ", "line ") + std::to_string(line) + tr2(" 行: ", ": ") + what;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Fields of a line as the common exports separate them: tabs or semicolons
// when there are any (then commas and points belong to the numbers), else
// blanks (a comma that ends a field goes with the blank), else commas.
// Quoted fields keep their separators.
std::vector<std::string> Fields(std::string_view line) {
  bool quoted = false, strong = false, blank = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    strong |= c == '\t' || c == ';';
    blank |= IsBlank(c) && i > 0 && !IsBlank(line[i - 1]) && line.find_first_not_of(" \t,", i) != std::string_view::npos;
  }
  const auto separates = [&](char c) {
    if (strong) return c == '\t' || c == ';';
    return blank ? IsBlank(c) : c == ',';
  };
  std::vector<std::string> fields;
  std::string field;
  quoted = false;
  const auto finish = [&] {
    const size_t first = field.find_first_not_of(" \t");
    const size_t last = field.find_last_not_of(blank && !strong ? " \t," : " \t");
    if (first != std::string::npos && last != std::string::npos && first <= last) fields.push_back(field.substr(first, last - first + 1));
    field.clear();
  };
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && separates(c)) {
      finish();
    } else {
      field += c;
    }
  }
  finish();
  return fields;
}

struct Row {
  int line;
  std::vector<std::string> fields;
};

// The decimal mark of the whole text, told by its numbers; when none tells,
// a decimal comma with semicolons and a point otherwise.
DecimalMark DecimalOfText(const std::vector<Row>& rows, bool semicolons) {
  std::vector<std::string> numbers;
  for (const Row& r : rows) {
    for (size_t f = 0; f < std::min<size_t>(2, r.fields.size()); ++f) numbers.push_back(r.fields[f]);
  }
  return DecimalMarkOfAll(numbers, semicolons ? DecimalMark::kComma : DecimalMark::kPoint);
}

}  // namespace

ResponseText ParseResponseText(std::string_view text) {
  ResponseText r;
  std::vector<Row> rows;
  bool semicolons = false;
  ForEachLine(text, [&](int number, std::string_view line) {
    std::vector<std::string> fields = Fields(line);
    if (fields.empty() || fields[0][0] == '*' || fields[0][0] == '#') return;
    // Column titles and notes above the first point.
    if (rows.empty() && !StartsLikeANumber(fields[0])) return;
    semicolons |= line.find(';') != std::string_view::npos;
    rows.push_back({number, std::move(fields)});
  });
  const DecimalMark decimal = DecimalOfText(rows, semicolons);
  for (const Row& row : rows) {
    const std::optional<double> hz = ReadNumber(row.fields[0], decimal);
    const std::optional<double> db = row.fields.size() >= 2 ? ReadNumber(row.fields[1], decimal) : std::nullopt;
    if (!hz || !db) {
      r.error = LineError(row.line, tr2("不是频率和电平", "not a frequency and a level"));
      return r;
    }
    if (*hz <= 0) {
      r.error = LineError(row.line, tr2("频率不大于 0 Hz", "frequency not above 0 Hz"));
      return r;
    }
    if (!r.points.empty() && *hz <= r.points.back().hz) {
      r.error = LineError(row.line, FormatFixed(*hz, 2) + tr2(" Hz 不大于上一行的 ", " Hz does not increase from the line before (") +
                                        FormatFixed(r.points.back().hz, 2) + tr2(" Hz", " Hz)"));
      return r;
    }
    const std::optional<double> degrees = row.fields.size() >= 3 ? ReadNumber(row.fields[2], decimal) : std::nullopt;
    r.points.push_back({*hz, *db, degrees});
  }
  if (r.points.size() < kFewestPoints) r.error = tr2("少于两个频率和电平点", "fewer than two points of frequency and level");
  return r;
}

std::string FormatResponseText(const std::vector<ResponsePoint>& points, const std::string& comment) {
  std::string text;
  ForEachLine(comment, [&](int, std::string_view line) { text += "* " + std::string(line) + "\n"; });
  for (const ResponsePoint& p : points) {
    text += FormatFixed(p.hz, 3) + " " + FormatFixed(p.db, 3);
    if (p.degrees) text += " " + FormatFixed(*p.degrees, 2);
    text += "\n";
  }
  return text;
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
