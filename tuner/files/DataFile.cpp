#include "tuner/files/DataFile.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "tuner/files/SystemFiles.h"

namespace datafile {

namespace {

std::string TemporaryPathBeside(const std::string& path) {
  std::random_device random;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
  return path + suffix;
}

}  // namespace

bool Replace(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Paths are UTF-8 everywhere; only u8path reads them so on Windows too.
  namespace fs = std::filesystem;
  std::error_code error;
  std::string target = path;
  if (fs::is_symlink(fs::u8path(path), error)) {
    // Written where the link leads, so the link stays; a link that leads
    // nowhere (or in a circle) names no file to replace.
    const fs::path resolved = fs::canonical(fs::u8path(path), error);
    if (error) return false;
    target = resolved.u8string();
  }
  const fs::file_status status = fs::status(fs::u8path(target), error);
  if (fs::exists(status) && !fs::is_regular_file(status)) return false;
  const std::string temporary = TemporaryPathBeside(target);
  if (os::WriteNew(temporary, bytes, target) && os::MoveOver(temporary, target)) return true;
  fs::remove(fs::u8path(temporary), error);
  return false;
}

}  // namespace datafile
