#pragma once
// Names between Unicode text and the processor's code page. The image, the
// wire and the preset files hold names as GBK bytes; every string outside
// them (model accessors, GUI, tunerctl) is UTF-8. Conversion is the
// system's own (CodePage.h).

#include <cstddef>
#include <cstdint>
#include <string>

namespace names {

// The replacement character, shown for bytes that are not GBK.
constexpr const char* kReplacement = "\xEF\xBF\xBD";

// UTF-8 text of GBK bytes; every byte that does not start a GBK character
// shows as the replacement character. The result is always valid UTF-8.
std::string ToText(const std::string& gbk);
std::string ToText(const uint8_t* gbk, size_t n);

// Length of the longest prefix of gbk made of whole characters that fits in
// maxBytes (a byte that is not GBK counts as one character of its own).
size_t WholeCharsWithin(const std::string& gbk, size_t maxBytes);

// Unicode text as GBK bytes. refused is the first character GBK cannot
// represent (UTF-8), or the replacement character when text is not valid
// UTF-8; bytes is then empty.
struct Encoded {
  std::string bytes;
  std::string refused;
  bool ok() const { return refused.empty(); }
};
Encoded ToGbk(const std::string& text);

// The name rule for every name the user gives: GBK bytes of text cut to at
// most maxBytes at a character boundary; false after telling the user which
// character the processor cannot store (bytes untouched then).
bool NameToGbk(const std::string& text, size_t maxBytes, std::string* bytes);
// Only the check of NameToGbk (with its message): true when every character
// of text has a GBK form.
bool CheckName(const std::string& text);

// text cut to whole characters whose GBK form takes at most maxBytes; a
// character outside GBK stays and counts as wide as a Chinese one.
std::string CutText(const std::string& text, size_t maxBytes);

}  // namespace names
