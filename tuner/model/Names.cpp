#include "tuner/model/Names.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <utility>

#include "tuner/model/Notifier.h"

namespace names {

namespace {

constexpr const char* kGbk = "GBK";
constexpr const char* kUtf8 = "UTF-8";
constexpr size_t kCharOf32 = 4;
// A character outside GBK, when only its width matters.
constexpr size_t kWideChar = 2;

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [*in, *in + *left) as fits into *room bytes at *out;
  // false with errno on the first byte it cannot take.
  bool Convert(const char** in, size_t* left, char** out, size_t* room) {
    char* src = const_cast<char*>(*in);
    const size_t r = iconv(cd_, &src, left, out, room);
    *in = src;
    return r != static_cast<size_t>(-1);
  }

  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t cd_;
};

// Opening a converter loads the code page's module, which costs far more than
// converting a name: each thread keeps one converter per direction, reset
// before each use.
Converter& Open(const char* to, const char* from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> open;
  std::unique_ptr<Converter>& converter = open[{to, from}];
  if (!converter) converter = std::make_unique<Converter>(to, from);
  if (converter->Usable()) converter->Reset();
  return *converter;
}

// Calls fn(offset, size, valid) for each character of data in the encoding
// from, as iconv delimits them; a byte that starts no character is reported
// alone and invalid.
template <class Fn>
void ForEachChar(const char* from, const char* data, size_t n, Fn fn) {
  Converter& toUtf32 = Open("UTF-32LE", from);
  const char* in = data;
  size_t left = n;
  while (left > 0) {
    char one[kCharOf32];
    char* out = one;
    size_t room = sizeof one;  // room for exactly one character
    const char* start = in;
    const bool done = toUtf32.Usable() && toUtf32.Convert(&in, &left, &out, &room);
    if (out != one) {
      fn(static_cast<size_t>(start - data), static_cast<size_t>(in - start), true);
    } else if (!done) {
      fn(static_cast<size_t>(start - data), 1, false);
      ++in;
      --left;
      if (toUtf32.Usable()) toUtf32.Reset();
    }
  }
}

void ShowRefused(const std::string& character) {
  const std::string zh = "名称中的字符“" + character + "”无法存入处理器!";
  const std::string en = "The name holds a character the processor cannot store: \"" + character + "\"";
  ShowMessage(zh.c_str(), en.c_str());
}

}  // namespace

std::string ToText(const uint8_t* gbk, size_t n) {
  Converter& toUtf8 = Open(kUtf8, kGbk);
  std::string text;
  const char* in = reinterpret_cast<const char*>(gbk);
  size_t left = n;
  while (left > 0) {
    char chunk[64];
    char* out = chunk;
    size_t room = sizeof chunk;
    const bool done = toUtf8.Usable() && toUtf8.Convert(&in, &left, &out, &room);
    const int error = errno;
    text.append(chunk, static_cast<size_t>(out - chunk));
    if (done || (toUtf8.Usable() && error == E2BIG)) continue;
    text += kReplacement;  // EILSEQ, or a character cut off at the end
    ++in;
    --left;
    if (toUtf8.Usable()) toUtf8.Reset();
  }
  return text;
}

std::string ToText(const std::string& gbk) { return ToText(reinterpret_cast<const uint8_t*>(gbk.data()), gbk.size()); }

size_t WholeCharsWithin(const std::string& gbk, size_t maxBytes) {
  size_t fits = 0;
  ForEachChar(kGbk, gbk.data(), gbk.size(), [&](size_t offset, size_t size, bool) {
    if (offset == fits && offset + size <= maxBytes) fits = offset + size;
  });
  return fits;
}

Encoded ToGbk(const std::string& text) {
  Encoded result;
  Converter& toGbk = Open(kGbk, kUtf8);
  ForEachChar(kUtf8, text.data(), text.size(), [&](size_t offset, size_t size, bool valid) {
    if (!result.ok()) return;
    if (!valid) {
      result.refused = kReplacement;
      return;
    }
    const char* in = text.data() + offset;
    size_t left = size;
    char bytes[8];
    char* out = bytes;
    size_t room = sizeof bytes;
    if (toGbk.Usable() && toGbk.Convert(&in, &left, &out, &room) && left == 0) {
      result.bytes.append(bytes, static_cast<size_t>(out - bytes));
    } else {
      result.refused = text.substr(offset, size);
      toGbk.Reset();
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
  ForEachChar(kUtf8, text.data(), text.size(), [&](size_t offset, size_t size, bool valid) {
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
