#pragma once
// An exclusive advisory lock (flock) on a device node, held for as long as
// the device is open: the open "without sharing" among our programs, since
// hidraw itself lets any number of processes open one node.

#include <memory>
#include <string>

class DeviceLock {
 public:
  enum class Outcome { kLocked, kHeldElsewhere, kFailed };

  // Takes the lock on path; *lock holds it on kLocked.
  static Outcome Take(const std::string& path, std::unique_ptr<DeviceLock>* lock);
  // Whether any open of path (in this or another process) holds the lock.
  static bool IsHeld(const std::string& path);

  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  explicit DeviceLock(int fd) : fd_(fd) {}
  int fd_;
};
