#pragma once
// The processors present as last enumerated: each Update() reports those that
// came and went since the one before. Only devices with the processor's USB
// identity count: frames are never written to a foreign HID device. Safe to
// update from more than one thread; each change is reported once.

#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "tuner/device/HidBackend.h"

class DevicePresence {
 public:
  using Listener = std::function<void(bool arrived, const std::string& path)>;

  // Enumerates once: the devices present now are not reported as arrivals.
  DevicePresence(HidBackend& backend, Listener listener);
  void Update();

 private:
  std::set<std::string> Matching();

  HidBackend& backend_;
  Listener listener_;
  std::mutex mutex_;
  std::set<std::string> present_;
};
