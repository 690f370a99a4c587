/*
 * Checks that DeviceWatcher reports only changes in the processor's presence, polled by hand
 * against the simulated backend, and that destroying a SystemDeviceWatcher returns within two
 * seconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "tuner/link/DeviceWatcher.h"
#include "tuner/link/HidapiBackend.h"
#include "tuner/link/SystemDeviceWatcher.h"
#include "tuner/sim/SimHidBackend.h"

TEST(DeviceWatcher, ReportsArrivalAndRemovalOfTheProcessor) {
  auto sim = std::make_shared<ProcessorSimulator>();
  SimHidBackend backend(sim);
  std::mutex mutex;
  std::vector<std::pair<bool, std::string>> changes;
  DeviceWatcher watcher(backend, [&](bool arrived, const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex);
    changes.emplace_back(arrived, path);
  }, 60000);  // the test polls by hand
  // The first poll finds the processor present and reports nothing. Of the two polls made while it
  // is unplugged, only the first reports. So exactly one removal and then one arrival are
  // expected.
  watcher.Poll();
  sim->Unplug();
  watcher.Poll();
  watcher.Poll();
  sim->Replug();
  watcher.Poll();
  std::lock_guard<std::mutex> hold(mutex);
  EXPECT_EQ(changes, (std::vector<std::pair<bool, std::string>>{{false, SimHidBackend::kPath}, {true, SimHidBackend::kPath}}));
}

TEST(SystemDeviceWatcher, StopsPromptlyWhetherOrNotTheSystemSendsEvents) {
  HidapiBackend backend;
  std::unique_ptr<SystemDeviceWatcher> watcher = SystemDeviceWatcher::Start(backend, [](bool, const std::string&) {});
  const auto start = std::chrono::steady_clock::now();
  watcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
