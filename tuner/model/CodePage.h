#pragma once
// The two encodings of names, one character at a time: the system's own
// conversion (iconv on Linux, the code page 936 functions on Windows) behind
// one seam, so the name rules of Names.h are the same everywhere.

#include <cstddef>
#include <string>

namespace names::codepage {

enum class Encoding { kGbk, kUtf8 };

// Size in bytes of the character that data starts with, n > 0; a byte that
// starts no whole character counts alone, with *valid false.
size_t NextChar(Encoding encoding, const char* data, size_t n, bool* valid);

// The one whole character [ch, ch + n) of from, appended to *out in to; false
// (nothing appended) when to has no form of it.
bool ConvertChar(Encoding from, Encoding to, const char* ch, size_t n, std::string* out);

}  // namespace names::codepage
