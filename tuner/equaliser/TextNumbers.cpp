#include "tuner/equaliser/TextNumbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace eq {
namespace {

// Spaces that separate thousands: no-break (UTF-8 and Latin-1), thin and
// narrow no-break.
constexpr std::array<std::string_view, 4> kGroupSpaces = {"\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\xAF", "\xA0"};
// Beyond this a fixed-point text is longer than any message line.
constexpr double kLargestFixed = 1e15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit); }

// The token with every space that separates thousands taken out; false when
// such a space stands anywhere but between two digits.
bool WithoutGroupSpaces(std::string_view token, std::string& out) {
  out.clear();
  for (size_t i = 0; i < token.size();) {
    const auto space = std::find_if(kGroupSpaces.begin(), kGroupSpaces.end(),
                                    [&](std::string_view s) { return token.substr(i, s.size()) == s; });
    if (space == kGroupSpaces.end()) {
      out += token[i++];
      continue;
    }
    const size_t after = i + space->size();
    if (out.empty() || !IsDigit(out.back()) || after >= token.size() || !IsDigit(token[after])) return false;
    i = after;
  }
  return true;
}

// "1,000,000": one to three digits, then groups of exactly three.
bool GroupedByThousands(std::string_view whole, char group) {
  size_t from = 0;
  for (size_t part = 0;; ++part) {
    const size_t end = std::min(whole.find(group, from), whole.size());
    const std::string_view digits = whole.substr(from, end - from);
    if (!AllDigits(digits) || digits.size() > 3 || (part > 0 && digits.size() != 3)) return false;
    if (end == whole.size()) return true;
    from = end + 1;
  }
}

std::optional<double> FromChars(std::string s) {
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  double v = 0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string General(double v) {
  char buffer[32];
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

// Length of the UTF-8 sequence at text[i], 0 when it is not one.
size_t Utf8Length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  }
  // C1 controls (U+0080 ... U+009F) act on terminals as the bytes below 0x20 do.
  if (c == 0xC2 && byte(i + 1) < 0xA0) return 0;
  return n;
}

}  // namespace

DecimalMark DecimalMarkOf(std::string_view n) {
  const size_t comma = n.rfind(','), point = n.rfind('.');
  if (comma != std::string_view::npos && point != std::string_view::npos) {
    return comma > point ? DecimalMark::kComma : DecimalMark::kPoint;
  }
  const size_t mark = comma != std::string_view::npos ? comma : point;
  if (mark == std::string_view::npos) return DecimalMark::kUnknown;
  const char c = n[mark];
  if (n.find(c) != mark) return c == ',' ? DecimalMark::kPoint : DecimalMark::kComma;  // repeated: thousands
  const size_t digits = std::min(n.find_first_not_of("0123456789", mark + 1), n.size());
  if (digits - mark - 1 == 3) return DecimalMark::kUnknown;
  return c == ',' ? DecimalMark::kComma : DecimalMark::kPoint;
}

DecimalMark DecimalMarkOfAll(const std::vector<std::string>& numbers, DecimalMark fallback) {
  int commas = 0, points = 0;
  for (const std::string& n : numbers) {
    const DecimalMark d = DecimalMarkOf(n);
    commas += d == DecimalMark::kComma;
    points += d == DecimalMark::kPoint;
  }
  if (commas == points) return fallback;
  return commas > points ? DecimalMark::kComma : DecimalMark::kPoint;
}

std::optional<double> ReadNumber(std::string_view token, DecimalMark decimal) {
  std::string n;
  if (!WithoutGroupSpaces(token, n)) return std::nullopt;
  if (const DecimalMark own = DecimalMarkOf(n); own != DecimalMark::kUnknown) decimal = own;
  const char mark = decimal == DecimalMark::kComma ? ',' : '.';
  const char group = decimal == DecimalMark::kComma ? '.' : ',';
  const size_t sign = n.find_first_not_of("+-");
  if (sign == std::string::npos || sign > 1) return std::nullopt;
  const size_t whole = std::min(n.find(mark), n.size());
  if (n.find(group, whole) != std::string::npos) return std::nullopt;
  const std::string_view digits = std::string_view(n).substr(sign, whole - sign);
  if (digits.find(group) != std::string_view::npos && !GroupedByThousands(digits, group)) return std::nullopt;
  n.erase(std::remove(n.begin(), n.end(), group), n.end());
  std::replace(n.begin(), n.end(), ',', '.');
  return FromChars(n);
}

bool StartsLikeANumber(std::string_view token) {
  const size_t i = token.find_first_not_of("+-");
  return i != std::string_view::npos && i <= 1 && (IsDigit(token[i]) || token[i] == '.' || token[i] == ',');
}

std::string FormatFixed(double v, int decimals) {
  if (v == 0) v = 0;  // no "-0.0"
  char buffer[64];
  const bool exponent = std::isfinite(v) && std::abs(v) >= kLargestFixed;
  if (exponent) return General(v);
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("?");
}

std::string FormatRead(double v, int decimals) {
  if (v != 0 && std::abs(v) < 0.5 * std::pow(10.0, -decimals)) return General(v);
  return FormatShort(v, decimals);
}

std::string FormatShort(double v, int decimals) {
  std::string text = FormatFixed(v, decimals);
  if (text.find('.') == std::string::npos || text.find('e') != std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string EscapedText(std::string_view text) {
  static constexpr std::array<std::pair<char, char>, 7> kNamed = {
      {{'\a', 'a'}, {'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\v', 'v'}, {'\f', 'f'}, {'\r', 'r'}}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += text[i++];
      continue;
    }
    if (const size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
      out += text.substr(i, n);
      i += n;
      continue;
    }
    const auto named = std::find_if(kNamed.begin(), kNamed.end(), [&](const auto& k) { return k.first == text[i]; });
    if (named != kNamed.end()) {
      out += '\\';
      out += named->second;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
    ++i;
  }
  return out;
}

}  // namespace eq
