#pragma once
// Bounded writes: a blocking write function run on a thread of its own, so
// that the caller (the pump, holding the link lock) waits at most its
// time-out for a device that does not take the report. A write that did not
// finish in time keeps its own copy of the report and ends on its own; until
// it has, every later write fails at once.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "tuner/protocol/Frame.h"

class ReportWriter {
 public:
  // write sends one whole report and returns whether the device took it.
  explicit ReportWriter(std::function<bool(const uint8_t* report)> write);
  // Waits for a write still running (the system bounds it).
  ~ReportWriter();
  ReportWriter(const ReportWriter&) = delete;
  ReportWriter& operator=(const ReportWriter&) = delete;

  // True when the report was written within timeoutMs.
  bool Write(const uint8_t* report, int timeoutMs);

 private:
  void Run();

  std::function<bool(const uint8_t*)> write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::array<uint8_t, protocol::kReportSize> report_{};
  bool queued_ = false;   // a report waits for the thread
  bool running_ = false;  // the thread is writing it
  bool succeeded_ = false;
  bool stopping_ = false;
  std::thread thread_;
};
