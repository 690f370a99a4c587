#pragma once
// The lines of a text as other programs write it: a UTF-8 byte-order mark
// (some Windows editors and exporters start every file with one) is not
// part of the first line, and CR LF ends a line as LF does.

#include <algorithm>
#include <string_view>

namespace eq {

inline std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
  return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? text.substr(kUtf8Bom.size()) : text;
}

// Calls each(lineNumber, line) for every line, numbered from 1, without its end.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  text = WithoutByteOrderMark(text);
  int number = 0;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    each(++number, line);
  }
}

}  // namespace eq
