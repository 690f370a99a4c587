#pragma once
// HidBackend that reaches the in-process processor simulator.

#include <memory>

#include "tuner/device/HidBackend.h"
#include "tuner/sim/ProcessorSimulator.h"

class SimHidBackend : public HidBackend {
 public:
  static constexpr const char* kPath = "sim:processor";

  // With a state file, an open also locks a lock file beside it (its name
  // plus ".lock") the way a real device node is locked, so that two programs
  // never run one saved processor.
  explicit SimHidBackend(std::shared_ptr<ProcessorSimulator> simulator, std::string stateFile = {});
  // The lock file of a state file (empty for none).
  static std::string LockFileFor(const std::string& stateFile);
  std::vector<HidDeviceInfo> Enumerate() override;
  std::unique_ptr<HidDevice> Open(const std::string& path) override;
  std::string LastError() const override { return lastError_; }
  bool LastOpenFoundInUse() const override { return inUse_; }
  bool IsHeld(const std::string& path) override;

  ProcessorSimulator& Simulator() { return *simulator_; }
  // Whether an open has succeeded: a run that never had the processor has
  // nothing of its own to save.
  bool WasOpened() const { return opened_; }

 private:
  std::shared_ptr<ProcessorSimulator> simulator_;
  std::string lockFile_;
  std::string lastError_;
  bool inUse_ = false;
  bool opened_ = false;
};
