#include "tuner/device/DeviceLock.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>

#include "tuner/files/WindowsText.h"

namespace {

// One name per path, whatever its spelling: the full path in capitals (paths
// are case-blind on Windows), hashed to fit the length a name may have.
std::wstring LockName(const std::string& path) {
  const std::wstring wide = wintext::Wide(path);
  std::wstring canonical(32768, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(canonical.size()), canonical.data(), nullptr);
  canonical.resize(length > 0 && length < canonical.size() ? length : 0);
  if (canonical.empty()) canonical = wide;
  CharUpperBuffW(canonical.data(), static_cast<DWORD>(canonical.size()));
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : canonical) {
    hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Global\\caraudio-tuner-device-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

// Whether path names something that opens (a file or a device), asking for
// no access so that a device in use elsewhere still answers.
bool Exists(const std::string& path) {
  HANDLE probe = CreateFileW(wintext::Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  CloseHandle(probe);
  return true;
}

}  // namespace

DeviceLock::Outcome DeviceLock::Take(const std::string& path, std::unique_ptr<DeviceLock>* lock) {
  if (!Exists(path)) {
    errno = ENOENT;
    return Outcome::kFailed;
  }
  // The object lives while any program holds a handle to it, and goes with
  // the last one, as a lock goes with a program that ends or crashes.
  HANDLE handle = CreateMutexW(nullptr, FALSE, LockName(path).c_str());
  if (!handle) {
    errno = EACCES;
    return Outcome::kFailed;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(handle);
    return Outcome::kHeldElsewhere;
  }
  lock->reset(new DeviceLock(reinterpret_cast<std::intptr_t>(handle)));
  return Outcome::kLocked;
}

DeviceLock::Outcome DeviceLock::TakeFile(const std::string& path, std::unique_ptr<DeviceLock>* lock) {
  HANDLE made = CreateFileW(wintext::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
  return Take(path, lock);
}

bool DeviceLock::IsHeld(const std::string& path) {
  std::unique_ptr<DeviceLock> probe;
  return Take(path, &probe) == Outcome::kHeldElsewhere;
}

DeviceLock::~DeviceLock() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }
