#include <windows.h>

#include "tuner/files/DataFile.h"
#include "tuner/files/SystemFiles.h"
#include "tuner/files/WindowsText.h"

namespace datafile {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (valid()) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

}  // namespace

std::optional<std::vector<uint8_t>> ReadRegular(const std::string& path, size_t maxBytes) {
  // A folder does not open without backup semantics; pipes and devices are
  // refused by their type, so nothing here can wait for a writer.
  const Handle file(CreateFileW(wintext::Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size)) {
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(std::min<uint64_t>(maxBytes, static_cast<uint64_t>(size.QuadPart)));
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!ReadFile(file.get(), bytes.data() + done, chunk, &n, nullptr)) return std::nullopt;
    if (n == 0) break;  // shrunk while being read
    done += n;
  }
  bytes.resize(done);
  return bytes;
}

// Mode and owner are POSIX notions; a new file here inherits the folder's
// access rules as the replaced one did.
bool os::WriteNew(const std::string& path, const std::vector<uint8_t>& bytes, const std::string& /*like*/) {
  const Handle file(CreateFileW(wintext::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD n = 0;
    if (!WriteFile(file.get(), bytes.data() + done, chunk, &n, nullptr) || n == 0) return false;
    done += n;
  }
  return FlushFileBuffers(file.get()) != 0;
}

bool os::MoveOver(const std::string& from, const std::string& to) {
  return MoveFileExW(wintext::Wide(from).c_str(), wintext::Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace datafile
