/*
 * Keeps the set of paths of devices that match the processor's USB identity and reports its
 * difference from the previous enumeration, one listener call per arrival or removal.
 */
#include "tuner/link/DevicePresence.h"

#include <utility>
#include <vector>

DevicePresence::DevicePresence(HidBackend& backend, Listener listener)
    : backend_(backend), listener_(std::move(listener)), present_(Matching()) {}

std::set<std::string> DevicePresence::Matching() {
  std::set<std::string> found;
  for (const HidDeviceInfo& d : backend_.Enumerate()) {
    if (usb_id::Matches(d)) found.insert(d.path);
  }
  return found;
}

void DevicePresence::Update() {
  std::set<std::string> now = Matching();
  std::vector<std::pair<bool, std::string>> changes;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    for (const std::string& p : present_) {
      if (!now.count(p)) changes.emplace_back(false, p);
    }
    for (const std::string& p : now) {
      if (!present_.count(p)) changes.emplace_back(true, p);
    }
    present_ = std::move(now);
  }
  // The listener is called outside the mutex, and present_ was already replaced under it, so a
  // concurrent Update never reports the same change twice.
  for (const auto& [arrived, path] : changes) listener_(arrived, path);
}
