#include "tuner/equaliser/FilterText.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "tuner/equaliser/CurveMatch.h"
#include "tuner/equaliser/TextLines.h"
#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"
#include "tuner/model/ValueTables.h"

namespace eq {
namespace {

struct KindName {
  const char* name;
  int type;
};
// The kinds the processor's bands can be; "Modal" is a peaking filter too.
constexpr KindName kKinds[] = {{"PK", filters::kPeaking},   {"PEQ", filters::kPeaking},  {"MODAL", filters::kPeaking},
                               {"LS", filters::kLowShelf},  {"LSC", filters::kLowShelf}, {"HS", filters::kHighShelf},
                               {"HSC", filters::kHighShelf}};
constexpr const char* kWrittenKinds[] = {"PK", "LSC", "HSC"};  // by type

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

std::string Trimmed(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = line.find_last_not_of(" \t\r");
  return std::string(line.substr(first, last - first + 1));
}

// The value after a keyword: "Fc 125 Hz", "Gain -3 dB", "Q 1.41", "BW Oct 0.5".
std::optional<double> ValueAfter(const std::vector<std::string>& t, size_t i, DecimalMark d) {
  if (i + 1 >= t.size()) return std::nullopt;
  std::optional<double> v = ReadNumber(t[i + 1], d);
  if (v && i + 2 < t.size() && Upper(t[i + 2]) == "KHZ") *v *= 1000;
  return v;
}

// The slope of a shelf written after its kind: "LS 6dB", "LSC 12 dB".
std::optional<double> SlopeAfterKind(const std::vector<std::string>& t, DecimalMark d) {
  if (t.size() < 3) return std::nullopt;
  const std::string word = Upper(t[2]);
  if (word.size() > 2 && word.compare(word.size() - 2, 2, "DB") == 0) return ReadNumber(word.substr(0, word.size() - 2), d);
  if (t.size() > 3 && Upper(t[3]) == "DB") return ReadNumber(t[2], d);
  return std::nullopt;
}

// The part after "Filter [N]:"; reason empty when it is a filter the processor has.
std::optional<TextFilter> ParseFilter(const std::vector<std::string>& t, DecimalMark d, std::string& reason) {
  if (t.empty() || Upper(t[0]) != "ON") {
    reason = tr2("已关闭", "off");
    return std::nullopt;
  }
  if (t.size() < 2) {
    reason = tr2("无滤波器类型", "no filter kind");
    return std::nullopt;
  }
  const std::string kind = Upper(t[1]);
  const auto known = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindName& k) { return kind == k.name; });
  if (known == std::end(kKinds)) {
    reason = tr2("处理器没有此类滤波器: ", "a kind the processor does not have: ") + t[1];
    return std::nullopt;
  }
  TextFilter f;
  f.type = known->type;
  if (f.type != filters::kPeaking) f.slopeDbPerOctave = SlopeAfterKind(t, d);
  std::optional<double> fc, gain;
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string key = Upper(t[i]);
    if (key == "FC") fc = ValueAfter(t, i, d);
    else if (key == "GAIN") gain = ValueAfter(t, i, d);
    else if (key == "Q") f.q = ValueAfter(t, i, d);
    else if (key == "BW" && i + 1 < t.size() && Upper(t[i + 1]) == "OCT") f.bandwidthOctaves = ValueAfter(t, i + 1, d);
  }
  if (!fc || *fc <= 0) {
    reason = tr2("无频率", "no frequency");
    return std::nullopt;
  }
  if (!gain) {
    reason = tr2("无增益", "no gain");
    return std::nullopt;
  }
  if (f.type == filters::kPeaking && !f.q && !f.bandwidthOctaves) {
    reason = tr2("无 Q 或带宽", "no Q or bandwidth");
    return std::nullopt;
  }
  if ((f.q && *f.q <= 0) || (f.bandwidthOctaves && *f.bandwidthOctaves <= 0) ||
      (f.slopeDbPerOctave && *f.slopeDbPerOctave <= 0)) {
    reason = tr2("Q、带宽或斜率不大于 0", "Q, bandwidth or slope not above 0");
    return std::nullopt;
  }
  f.frequency = *fc;
  f.gainDb = *gain;
  return f;
}

// "Filter [N]: REST" and "Preamp: REST": the number (maybe empty) and the rest.
bool SplitHead(const std::string& line, const char* word, std::string& number, std::string& rest) {
  const size_t n = std::char_traits<char>::length(word);
  if (line.size() < n || Upper(line.substr(0, n)) != word) return false;
  size_t i = line.find_first_not_of(" \t", n);
  const size_t digits = i == std::string::npos ? i : line.find_first_not_of("0123456789", i);
  if (digits == std::string::npos) return false;
  number = line.substr(i, digits - i);
  i = line.find_first_not_of(" \t", digits);
  if (i == std::string::npos || line[i] != ':') return false;
  rest = line.substr(i + 1);
  return true;
}

std::optional<double> Preamp(const std::string& rest, DecimalMark d) {
  const std::vector<std::string> t = Tokens(rest);
  if (t.empty() || t.size() > 2 || (t.size() == 2 && Upper(t[1]) != "DB")) return std::nullopt;
  return ReadNumber(t[0], d);
}

// "20 -3.5; 21 -3.4; ...": reason empty when every pair is a point and the
// frequencies increase.
std::vector<ResponsePoint> GraphicPoints(const std::string& rest, DecimalMark d, std::string& reason) {
  std::vector<ResponsePoint> points;
  std::istringstream pairs(rest);
  for (std::string pair; std::getline(pairs, pair, ';');) {
    const std::vector<std::string> t = Tokens(pair);
    if (t.empty()) continue;
    const std::optional<double> hz = ReadNumber(t[0], d);
    const std::optional<double> db = t.size() == 2 ? ReadNumber(t[1], d) : std::nullopt;
    const std::string which = tr2("第 ", "point ") + std::to_string(points.size() + 1) + tr2(" 点 (", " (") + Trimmed(pair) + ")";
    if (!hz || !db || *hz <= 0) {
      reason = which + tr2(" 不是频率和增益", " is not a frequency and a gain");
      return {};
    }
    if (!points.empty() && *hz <= points.back().hz) {
      reason = which + tr2(": 频率不递增", ": the frequency does not increase");
      return {};
    }
    points.push_back({*hz, *db, std::nullopt});
  }
  if (points.size() < 2) reason = tr2("少于两个点", "fewer than two points");
  return points;
}

// The decimal mark of the whole text, told by all its numbers: "Fc 1.000 Hz"
// is 1000 Hz in a text whose gains are "-3,5".
DecimalMark DecimalMarkOfText(std::string_view text) {
  std::vector<std::string> numbers;
  ForEachLine(text, [&](int, std::string_view line) {
    std::string words(line);
    std::replace(words.begin(), words.end(), ';', ' ');
    for (const std::string& t : Tokens(words)) {
      if (StartsLikeANumber(t)) numbers.push_back(t);
    }
  });
  return DecimalMarkOfAll(numbers, DecimalMark::kPoint);
}

}  // namespace

FilterText ParseFilterText(std::string_view text) {
  FilterText parsed;
  const DecimalMark decimal = DecimalMarkOfText(text);
  ForEachLine(text, [&](int lineNumber, std::string_view whole) {
    const std::string line = Trimmed(whole);
    if (line.empty() || line[0] == '#') return;
    std::string number, rest;
    if (SplitHead(line, "FILTER", number, rest)) {
      std::string reason;
      std::optional<TextFilter> f = ParseFilter(Tokens(rest), decimal, reason);
      if (!f) {
        parsed.skipped.push_back({lineNumber, line, reason});
        return;
      }
      f->name = number.empty() ? "Filter (line " + std::to_string(lineNumber) + ")" : "Filter " + number;
      parsed.filters.push_back(*f);
    } else if (SplitHead(line, "GRAPHICEQ", number, rest) && number.empty()) {
      std::string reason = parsed.graphic ? tr2("第二条 GraphicEQ", "a second GraphicEQ line") : "";
      std::vector<ResponsePoint> points = reason.empty() ? GraphicPoints(rest, decimal, reason) : std::vector<ResponsePoint>{};
      if (!reason.empty()) {
        parsed.skipped.push_back({lineNumber, line, reason});
        return;
      }
      parsed.graphic = GraphicCurve{lineNumber, std::move(points)};
    } else if (SplitHead(line, "PREAMP", number, rest) && number.empty() && Preamp(rest, decimal)) {
      parsed.preampDb = Preamp(rest, decimal);
    } else {
      parsed.skipped.push_back({lineNumber, line, tr2("未知行", "unknown line")});
    }
  });
  return parsed;
}

const char* WrittenKind(int type) { return kWrittenKinds[std::clamp(type, 0, 2)]; }

std::string FormatFilterText(const EqualiserCodes& bands) {
  std::string text = "Preamp: 0 dB\n";
  for (int b = 0; b < layout::kBandCount; ++b) {
    const BandCodes& band = bands[b];
    if (band.IsFlat() || band.type < filters::kPeaking || band.type > filters::kHighShelf) continue;
    const cookbook::Line line = NearestLine(band).line;
    text += "Filter " + std::to_string(b + 1) + ": ON " + WrittenKind(band.type) + " Fc " + FormatShort(line.hz, 1) +
            " Hz Gain " + FormatFixed(line.gainDb, 1) + " dB Q " + FormatFixed(line.q, 3) + "\n";
  }
  return text;
}

}  // namespace eq
