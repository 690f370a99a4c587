#include <windows.h>

#include "tuner/model/CodePage.h"

namespace names::codepage {

namespace {

constexpr UINT kGbkPage = 936;

UINT PageOf(Encoding encoding) { return encoding == Encoding::kGbk ? kGbkPage : CP_UTF8; }

// Bytes of the character a UTF-8 lead byte starts (0: not a lead byte).
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// The UTF-16 form of one whole character; empty when the bytes are no
// character of the code page.
std::wstring Widen(UINT page, const char* ch, size_t n) {
  wchar_t wide[4];
  const int count = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, ch, static_cast<int>(n), wide, 4);
  return count > 0 ? std::wstring(wide, count) : std::wstring();
}

}  // namespace

size_t NextChar(Encoding encoding, const char* data, size_t n, bool* valid) {
  const auto lead = static_cast<unsigned char>(data[0]);
  size_t size = 1;
  if (encoding == Encoding::kUtf8) {
    size = Utf8Length(lead);
  } else if (IsDBCSLeadByteEx(kGbkPage, lead)) {
    size = 2;
  }
  *valid = size > 0 && size <= n && !Widen(PageOf(encoding), data, size).empty();
  return *valid ? size : 1;
}

bool ConvertChar(Encoding from, Encoding to, const char* ch, size_t n, std::string* out) {
  const std::wstring wide = Widen(PageOf(from), ch, n);
  if (wide.empty()) return false;
  char bytes[8];
  BOOL usedDefault = FALSE;
  // Best-fit mappings (a look-alike in place of a character the code page
  // lacks) would store another name than the one typed.
  const int count = WideCharToMultiByte(PageOf(to), to == Encoding::kGbk ? WC_NO_BEST_FIT_CHARS : 0, wide.data(),
                                        static_cast<int>(wide.size()), bytes, sizeof bytes, nullptr,
                                        to == Encoding::kGbk ? &usedDefault : nullptr);
  if (count <= 0 || usedDefault) return false;
  out->append(bytes, static_cast<size_t>(count));
  return true;
}

}  // namespace names::codepage
