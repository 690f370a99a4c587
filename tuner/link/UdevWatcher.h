#pragma once
// Notices processors being plugged in and pulled out from the system's own
// events (a libudev monitor on the hidraw subsystem), so that a quick replug
// on a reused node is seen as a removal and an arrival. Only nodes of the
// processor's USB identity are reported: arrivals by their USB ids, removals
// of nodes that arrived (or were present at start).

#include <memory>
#include <set>
#include <string>
#include <thread>

#include "tuner/link/SystemDeviceWatcher.h"

struct udev;
struct udev_monitor;
struct udev_device;

class UdevWatcher : public SystemDeviceWatcher {
 public:
  // Nullptr when the system offers no device events (the caller polls then).
  static std::unique_ptr<UdevWatcher> Start(HidBackend& backend, Listener listener);
  ~UdevWatcher() override;
  UdevWatcher(const UdevWatcher&) = delete;
  UdevWatcher& operator=(const UdevWatcher&) = delete;

 private:
  UdevWatcher(udev* context, udev_monitor* monitor, int wake, Listener listener);
  void Run();
  void Handle(udev_device* device);

  udev* context_;
  udev_monitor* monitor_;
  int wake_;  // eventfd that ends the thread
  Listener listener_;
  std::set<std::string> present_;
  std::thread thread_;
};
