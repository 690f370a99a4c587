#include "tuner/device/DeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

DeviceLock::Outcome DeviceLock::Take(const std::string& path, std::unique_ptr<DeviceLock>* lock) {
  // A reading open is enough to hold the lock; the device is opened on its own.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Outcome::kFailed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Outcome::kHeldElsewhere : Outcome::kFailed;
  }
  lock->reset(new DeviceLock(fd));
  return Outcome::kLocked;
}

DeviceLock::Outcome DeviceLock::TakeFile(const std::string& path, std::unique_ptr<DeviceLock>* lock) {
  const int made = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (made >= 0) ::close(made);
  return Take(path, lock);
}

bool DeviceLock::IsHeld(const std::string& path) {
  std::unique_ptr<DeviceLock> probe;
  return Take(path, &probe) == Outcome::kHeldElsewhere;
}

DeviceLock::~DeviceLock() { ::close(static_cast<int>(handle_)); }
