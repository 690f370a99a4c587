#include <iconv.h>

#include <map>
#include <memory>
#include <utility>

#include "tuner/model/CodePage.h"

namespace names::codepage {

namespace {

constexpr size_t kCharOf32 = 4;

const char* IconvName(Encoding encoding) { return encoding == Encoding::kGbk ? "GBK" : "UTF-8"; }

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
  // false on the first byte it cannot take.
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
Converter* Open(const char* to, const char* from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> open;
  std::unique_ptr<Converter>& converter = open[{to, from}];
  if (!converter) converter = std::make_unique<Converter>(to, from);
  if (!converter->Usable()) return nullptr;
  converter->Reset();
  return converter.get();
}

}  // namespace

size_t NextChar(Encoding encoding, const char* data, size_t n, bool* valid) {
  Converter* toUtf32 = Open("UTF-32LE", IconvName(encoding));
  char one[kCharOf32];
  char* out = one;
  size_t room = sizeof one;  // room for exactly one character
  const char* in = data;
  size_t left = n;
  if (toUtf32) toUtf32->Convert(&in, &left, &out, &room);
  *valid = out != one;
  return *valid ? static_cast<size_t>(in - data) : 1;
}

bool ConvertChar(Encoding from, Encoding to, const char* ch, size_t n, std::string* out) {
  Converter* converter = Open(IconvName(to), IconvName(from));
  char bytes[8];
  char* end = bytes;
  size_t room = sizeof bytes;
  size_t left = n;
  if (!converter || !converter->Convert(&ch, &left, &end, &room) || left != 0) return false;
  out->append(bytes, static_cast<size_t>(end - bytes));
  return true;
}

}  // namespace names::codepage
