#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "tuner/link/ReportWriter.h"

namespace {

// A device that takes reports only when the test lets it.
struct StalledDevice {
  std::mutex mutex;
  std::condition_variable released;
  bool taking = false;
  std::vector<uint8_t> taken;  // byte 1 of each report

  bool Take(const uint8_t* report) {
    std::unique_lock<std::mutex> hold(mutex);
    released.wait(hold, [this] { return taking; });
    taken.push_back(report[1]);
    return true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> hold(mutex);
      taking = true;
    }
    released.notify_all();
  }
};

TEST(ReportWriter, AWriteTheDeviceDoesNotTakeFailsInItsTimeAndLaterOnesWaitForIt) {
  StalledDevice device;
  ReportWriter writer([&](const uint8_t* r) { return device.Take(r); });
  uint8_t report[protocol::kReportSize] = {0, 7};
  EXPECT_FALSE(writer.Write(report, 20));
  report[1] = 8;
  EXPECT_FALSE(writer.Write(report, 20)) << "the first is still pending";
  report[7] = 9;  // the caller's buffer is free again: the writer keeps a copy

  device.Release();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!writer.Write(report, 1000) && std::chrono::steady_clock::now() < end) {
  }
  EXPECT_EQ(device.taken, (std::vector<uint8_t>{7, 8}));
}

TEST(ReportWriter, AFailedWriteIsReported) {
  ReportWriter writer([](const uint8_t*) { return false; });
  const uint8_t report[protocol::kReportSize] = {};
  EXPECT_FALSE(writer.Write(report, 1000));
}

}  // namespace
