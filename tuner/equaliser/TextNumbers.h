#pragma once
// Numbers in the text files of the equaliser, independent of the locale:
// a decimal comma is taken as a point when the number has no point.

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace eq {

inline std::optional<double> ParseNumber(std::string_view token) {
  std::string s(token);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.find('.') == std::string::npos) {
    const size_t comma = s.find(',');
    if (comma != std::string::npos) s[comma] = '.';
  }
  double v = 0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, v);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Fixed-point text with the given number of decimals.
inline std::string FormatFixed(double v, int decimals) {
  char buffer[64];
  if (v == 0) v = 0;  // no "-0.0"
  const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

// Fixed-point text with at most the given decimals, trailing zeros dropped.
inline std::string FormatShort(double v, int decimals) {
  std::string text = FormatFixed(v, decimals);
  if (text.find('.') == std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace eq
