#include "tuner/model/Names.h"

#include <utility>

#include "tuner/model/CodePage.h"
#include "tuner/model/Notifier.h"

namespace names {

namespace {

using codepage::Encoding;

// A character outside GBK, when only its width matters.
constexpr size_t kWideChar = 2;

// Calls fn(offset, size, valid) for each character of data in encoding; a
// byte that starts no character is reported alone and invalid.
template <class Fn>
void ForEachChar(Encoding encoding, const char* data, size_t n, Fn fn) {
  for (size_t offset = 0; offset < n;) {
    bool valid = false;
    const size_t size = codepage::NextChar(encoding, data + offset, n - offset, &valid);
    fn(offset, size, valid);
    offset += size;
  }
}

void ShowRefused(const std::string& character) {
  const std::string zh = "名称中的字符“" + character + "”无法存入处理器!";
  const std::string en = "The name holds a character the processor cannot store: \"" + character + "\"";
  ShowMessage(zh.c_str(), en.c_str());
}

}  // namespace

std::string ToText(const uint8_t* gbk, size_t n) {
  const char* data = reinterpret_cast<const char*>(gbk);
  std::string text;
  ForEachChar(Encoding::kGbk, data, n, [&](size_t offset, size_t size, bool valid) {
    if (!valid || !codepage::ConvertChar(Encoding::kGbk, Encoding::kUtf8, data + offset, size, &text)) {
      text += kReplacement;
    }
  });
  return text;
}

std::string ToText(const std::string& gbk) { return ToText(reinterpret_cast<const uint8_t*>(gbk.data()), gbk.size()); }

size_t WholeCharsWithin(const std::string& gbk, size_t maxBytes) {
  size_t fits = 0;
  ForEachChar(Encoding::kGbk, gbk.data(), gbk.size(), [&](size_t offset, size_t size, bool) {
    if (offset == fits && offset + size <= maxBytes) fits = offset + size;
  });
  return fits;
}

Encoded ToGbk(const std::string& text) {
  Encoded result;
  ForEachChar(Encoding::kUtf8, text.data(), text.size(), [&](size_t offset, size_t size, bool valid) {
    if (!result.ok()) return;
    if (!valid) {
      result.refused = kReplacement;
    } else if (!codepage::ConvertChar(Encoding::kUtf8, Encoding::kGbk, text.data() + offset, size, &result.bytes)) {
      result.refused = text.substr(offset, size);
    }
  });
  if (!result.ok()) result.bytes.clear();
  return result;
}

bool NameToGbk(const std::string& text, size_t maxBytes, std::string* bytes) {
  Encoded encoded = ToGbk(text);
  if (!encoded.ok()) {
    ShowRefused(encoded.refused);
    return false;
  }
  encoded.bytes.resize(WholeCharsWithin(encoded.bytes, maxBytes));
  *bytes = std::move(encoded.bytes);
  return true;
}

bool CheckName(const std::string& text) {
  std::string unused;
  return NameToGbk(text, 0, &unused);
}

std::string CutText(const std::string& text, size_t maxBytes) {
  std::string cut;
  size_t width = 0;
  bool full = false;
  ForEachChar(Encoding::kUtf8, text.data(), text.size(), [&](size_t offset, size_t size, bool valid) {
    if (full) return;
    const std::string character = valid ? text.substr(offset, size) : kReplacement;
    const Encoded encoded = ToGbk(character);
    const size_t w = !valid ? 1 : encoded.ok() ? encoded.bytes.size() : kWideChar;
    if (width + w > maxBytes) {
      full = true;
      return;
    }
    width += w;
    cut += character;
  });
  return cut;
}

}  // namespace names
