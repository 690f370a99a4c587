#pragma once
// Notices processors being plugged in and pulled out from the system's own
// device events: a libudev monitor on Linux (UdevWatcher), device
// notifications on Windows. Reports arrive on the watcher's thread.

#include <functional>
#include <memory>
#include <string>

#include "tuner/device/HidBackend.h"

class SystemDeviceWatcher {
 public:
  using Listener = std::function<void(bool arrived, const std::string& path)>;

  // Nullptr when the system offers no device events (the caller polls then).
  static std::unique_ptr<SystemDeviceWatcher> Start(HidBackend& backend, Listener listener);
  virtual ~SystemDeviceWatcher() = default;
};
