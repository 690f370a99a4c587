/*
 * Runs a blocking report write on its own thread so that a caller can wait for it with a time-out;
 * one report is in flight at a time.
 */
#include "tuner/link/ReportWriter.h"

#include <algorithm>
#include <chrono>

ReportWriter::ReportWriter(std::function<bool(const uint8_t*)> write)
    : write_(std::move(write)), thread_(&ReportWriter::Run, this) {}

ReportWriter::~ReportWriter() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool ReportWriter::Write(const uint8_t* report, int timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  // A write that timed out may still be running; every new Write returns false until it finishes.
  if (queued_ || running_) return false;  // the last one has not finished
  std::copy(report, report + report_.size(), report_.begin());
  queued_ = true;
  succeeded_ = false;
  changed_.notify_all();
  const bool done = changed_.wait_for(hold, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                      [this] { return !queued_ && !running_; });
  return done && succeeded_;
}

void ReportWriter::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    changed_.wait(hold, [this] { return queued_ || stopping_; });
    // Stopping exits only when nothing is queued, so a report already queued is still written.
    if (!queued_) return;
    queued_ = false;
    running_ = true;
    // The report is copied and the mutex released during write_, so that Write can time out
    // meanwhile.
    const std::array<uint8_t, protocol::kReportSize> report = report_;
    hold.unlock();
    const bool ok = write_(report.data());
    hold.lock();
    running_ = false;
    succeeded_ = ok;
    changed_.notify_all();
  }
}
