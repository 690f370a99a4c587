/*
 * Presents the simulator as a HID backend with one fixed path, listed only while the simulator is
 * plugged. An open refuses when the simulator or the state file's lock file is already held;
 * otherwise it claims both and returns a device bound to the simulator generation read at that
 * moment. The device forwards reads and writes only while that generation is current, so a replug
 * leaves older handles dead. Destroying the device closes the simulator's open slot.
 */
#include "tuner/sim/SimHidBackend.h"

#include <filesystem>
#include <system_error>

#include "tuner/device/DeviceLock.h"

namespace {

class SimDevice : public HidDevice {
 public:
  SimDevice(std::shared_ptr<ProcessorSimulator> sim, uint64_t generation, std::unique_ptr<DeviceLock> lock)
      : sim_(std::move(sim)), generation_(generation), lock_(std::move(lock)) {}
  ~SimDevice() override { sim_->Close(generation_); }

  bool Write(const uint8_t* report, int timeoutMs) override {
    return Alive() && sim_->ReceiveReport(report, timeoutMs);
  }

  // Returns 1 for a report, 0 for a timeout on a live handle, and -1 once unplugged or outlived by
  // a replug. This is checked again after the wait, so an unplug during it is reported.
  int Read(uint8_t* report, int timeoutMs) override {
    if (!Alive()) return -1;
    if (sim_->TakeReport(report, timeoutMs)) return 1;
    return Alive() ? 0 : -1;
  }

 private:
  bool Alive() const { return sim_->IsPlugged() && sim_->Generation() == generation_; }

  std::shared_ptr<ProcessorSimulator> sim_;
  uint64_t generation_;
  std::unique_ptr<DeviceLock> lock_;
};

}  // namespace

// Beside the file the state path leads to, so that every spelling of one
// state shares one lock; a state is replaced on each save, its lock file never.
std::string SimHidBackend::LockFileFor(const std::string& stateFile) {
  // If resolution fails, the path is used as spelled; otherwise a relative "car.state" becomes its
  // absolute form plus ".lock".
  if (stateFile.empty()) return {};
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::u8path(stateFile), error);
  return (error ? stateFile : resolved.u8string()) + ".lock";
}

SimHidBackend::SimHidBackend(std::shared_ptr<ProcessorSimulator> simulator, std::string stateFile)
    : simulator_(std::move(simulator)), lockFile_(LockFileFor(stateFile)) {}

std::vector<HidDeviceInfo> SimHidBackend::Enumerate() {
  if (!simulator_->IsPlugged()) return {};
  return {{kPath, usb_id::kVendor, usb_id::kProduct, usb_id::kVersion}};
}

std::unique_ptr<HidDevice> SimHidBackend::Open(const std::string& path) {
  const uint64_t generation = simulator_->Generation();
  std::unique_ptr<DeviceLock> lock;
  // The lock file is only tried when nothing already holds the processor. On success the lock
  // moves into the handle and lives as long as that handle does.
  inUse_ = IsHeld(path) ||
           (path == kPath && !lockFile_.empty() && DeviceLock::TakeFile(lockFile_, &lock) == DeviceLock::Outcome::kHeldElsewhere);
  if (path != kPath || inUse_ || !simulator_->TryOpen(generation)) {
    lastError_ = "cannot open " + path + (inUse_ ? ": in use by another program" : ": no such device");
    return nullptr;
  }
  opened_ = true;
  return std::make_unique<SimDevice>(simulator_, generation, std::move(lock));
}

bool SimHidBackend::IsHeld(const std::string& path) {
  return path == kPath && (simulator_->IsOpen() || (!lockFile_.empty() && DeviceLock::IsHeld(lockFile_)));
}
