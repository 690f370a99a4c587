#pragma once
// An exclusive lock on a device node (or the simulator's state file), held
// for as long as the device is open: the open "without sharing" among our
// programs. On Linux an advisory flock, since hidraw itself lets any number
// of processes open one node; on Windows a named system object per path,
// since a device opened without sharing would vanish from the enumeration of
// a second program instead of showing as in use.

#include <cstdint>
#include <memory>
#include <string>

class DeviceLock {
 public:
  enum class Outcome { kLocked, kHeldElsewhere, kFailed };

  // Takes the lock on path; *lock holds it on kLocked.
  static Outcome Take(const std::string& path, std::unique_ptr<DeviceLock>* lock);
  // Takes the lock on a lock file of our own at path, made when missing. Only
  // a file never replaced can carry the lock: one renamed over would leave
  // the holder locking a file nobody opens any more.
  static Outcome TakeFile(const std::string& path, std::unique_ptr<DeviceLock>* lock);
  // Whether any open of path (in this or another process) holds the lock.
  static bool IsHeld(const std::string& path);

  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  explicit DeviceLock(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_;  // a descriptor, or a Windows handle
};
