#pragma once
// Notices processors being plugged in and pulled out by enumerating the
// backend periodically (where the system offers no device events, and for
// the simulator).

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tuner/link/DevicePresence.h"

class DeviceWatcher {
 public:
  // Called on the watcher's thread: hand the change over to the thread that
  // owns the Connection.
  using Listener = DevicePresence::Listener;

  DeviceWatcher(HidBackend& backend, Listener listener, int intervalMs = 500);
  ~DeviceWatcher();

  // One comparison with the previous enumeration (also run by the thread).
  void Poll() { presence_.Update(); }

 private:
  void Run();

  DevicePresence presence_;
  int intervalMs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};
