/*
 * Watches the hidraw subsystem through a libudev netlink monitor on a thread of its own, and
 * passes arrivals and removals of processor nodes to the listener. Start sets up the monitor and a
 * wake eventfd, fills the set of present paths from the backend's enumeration, and only then
 * starts Run. Run waits on both descriptors and hands each device event to Handle. The destructor
 * signals the eventfd and joins the thread before it releases the udev objects.
 */
#include "tuner/link/UdevWatcher.h"

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Parses a hexadecimal sysfs attribute, so the text "1a2b" gives 0x1A2B; a missing attribute gives
// 0.
uint16_t HexAttribute(udev_device* device, const char* name) {
  const char* text = udev_device_get_sysattr_value(device, name);
  return text ? static_cast<uint16_t>(std::strtoul(text, nullptr, 16)) : 0;
}

// The USB identity of a hidraw node, read from its USB device.
bool IsProcessor(udev_device* hidraw) {
  udev_device* usb = udev_device_get_parent_with_subsystem_devtype(hidraw, "usb", "usb_device");
  if (!usb) return false;
  // The identity is built with an empty path and the three ids read from the parent USB device.
  return usb_id::Matches({"", HexAttribute(usb, "idVendor"), HexAttribute(usb, "idProduct"), HexAttribute(usb, "bcdDevice")});
}

}  // namespace

std::unique_ptr<UdevWatcher> UdevWatcher::Start(HidBackend& backend, Listener listener) {
  udev* context = udev_new();
  udev_monitor* monitor = context ? udev_monitor_new_from_netlink(context, "udev") : nullptr;
  const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Any failed step releases what was made so far and gives nullptr, so the caller polls instead.
  if (!monitor || wake < 0 || udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0) {
    if (wake >= 0) ::close(wake);
    if (monitor) udev_monitor_unref(monitor);
    if (context) udev_unref(context);
    return nullptr;
  }
  std::unique_ptr<UdevWatcher> watcher(new UdevWatcher(context, monitor, wake, std::move(listener)));
  // Present before the monitor started: their removal is reported too.
  for (const HidDeviceInfo& d : backend.Enumerate()) {
    if (usb_id::Matches(d)) watcher->present_.insert(d.path);
  }
  // The thread starts only after present_ is filled, so Run never reads the set while Start is
  // still writing it.
  watcher->thread_ = std::thread(&UdevWatcher::Run, watcher.get());
  return watcher;
}

std::unique_ptr<SystemDeviceWatcher> SystemDeviceWatcher::Start(HidBackend& backend, Listener listener) {
  return UdevWatcher::Start(backend, std::move(listener));
}

UdevWatcher::UdevWatcher(udev* context, udev_monitor* monitor, int wake, Listener listener)
    : context_(context), monitor_(monitor), wake_(wake), listener_(std::move(listener)) {}

UdevWatcher::~UdevWatcher() {
  const uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // An eventfd write fails only when its counter is full: the thread is woken already.
  }
  // The join comes before the monitor and the context are released, because Run reads them until
  // it returns.
  if (thread_.joinable()) thread_.join();
  ::close(wake_);
  udev_monitor_unref(monitor_);
  udev_unref(context_);
}

void UdevWatcher::Run() {
  pollfd fds[2] = {{udev_monitor_get_fd(monitor_), POLLIN, 0}, {wake_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) continue;  // interrupted
    // Any event on the eventfd ends the loop, even when a device event is also waiting.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    if (udev_device* device = udev_monitor_receive_device(monitor_)) {
      Handle(device);
      udev_device_unref(device);
    }
  }
}

void UdevWatcher::Handle(udev_device* device) {
  const char* action = udev_device_get_action(device);
  const char* node = udev_device_get_devnode(device);
  if (!action || !node) return;
  const std::string path = node;
  if (std::strcmp(action, "add") == 0 && IsProcessor(device)) {
    present_.insert(path);
    listener_(true, path);
  } else if (std::strcmp(action, "remove") == 0 && present_.erase(path)) {
    listener_(false, path);
  }
}
