/*
 * Runs DevicePresence::Update on its own thread every intervalMs until the watcher is destroyed.
 */
#include "tuner/link/DeviceWatcher.h"

#include <chrono>

DeviceWatcher::DeviceWatcher(HidBackend& backend, Listener listener, int intervalMs)
    : presence_(backend, std::move(listener)), intervalMs_(intervalMs) {
  thread_ = std::thread(&DeviceWatcher::Run, this);
}

DeviceWatcher::~DeviceWatcher() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DeviceWatcher::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  // wait_for returns true only once stopping_ is set, which ends the loop; each time-out polls
  // instead, with the mutex released so the destructor can set the flag meanwhile.
  while (!wake_.wait_for(hold, std::chrono::milliseconds(intervalMs_), [this] { return stopping_; })) {
    hold.unlock();
    Poll();
    hold.lock();
  }
}
