#pragma once
// The USB HID transport: finds and opens the processor, records which device
// paths are in use, and runs the pump thread that writes the head command
// report by report and reads reports until its reply is complete.
//
// The pump holds the link lock for each whole exchange. StopPump must not be
// called while the caller holds the link lock.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tuner/link/CKTVCommand.h"
#include "tuner/device/HidBackend.h"
#include "tuner/link/PumpEvents.h"
#include "tuner/settings/SettingsStore.h"

// Waits and pauses of the link, in milliseconds.
struct LinkTimings {
  int eventWaitMs = 3000;
  int pumpPauseMs = 10;
  int writeTimeoutMs = 20;
  int readTimeoutMs = 2000;
  int stepLimitMs = 3000;
  int disconnectPauseMs = 500;
};

class UsbTransport {
 public:
  static constexpr const char* kClaimKey = "Software\\KDR517.exe\\USB";

  UsbTransport(CKTVCommand& engine, HidBackend& backend, SettingsStore* claims, LinkTimings timings = {});
  ~UsbTransport();
  UsbTransport(const UsbTransport&) = delete;
  UsbTransport& operator=(const UsbTransport&) = delete;

  bool OpenFirstDevice();
  bool OpenDevicePath(const std::string& path);
  // Closes the handle and releases the path's claim. The pump must be stopped.
  void CloseDevice();

  void StartPump();
  void StopPump(bool wait);
  bool IsPumpRunning() const { return pump_.joinable(); }

  // Firmware update mode: the pump runs updateStep (which returns false once
  // the update has finished) instead of data exchanges.
  void SetUpdateStep(std::function<bool()> updateStep) { updateStep_ = std::move(updateStep); }
  void EnterUpdateMode();
  void LeaveUpdateMode();
  bool InUpdateMode() const { return updateMode_; }

  // One exchange; called by the pump with the link lock held.
  void DataStep();

  // The pieces of an exchange, for the firmware update's own step (which
  // runs without holding the link lock across its long waits; these take it
  // only around the queue and the parser).
  // Writes the head command report by report, each allowed reportTimeoutMs,
  // after dropping input reports that were waiting before it went out.
  // False when nothing was written (no head, device closed or failed).
  bool WriteHead(int reportTimeoutMs);
  // Reads reports until one completes a reply (true). Waits at most
  // readTimeoutMs for each report and gives up stepLimitMs after the step's
  // start; a time-out or a failed device posts WM_LINK_FAILURE.
  bool ReadReply(int readTimeoutMs, int stepLimitMs);
  void MarkStepStart();
  // Closes the handle and opens the first matching device again (a device
  // that restarted and enumerated anew).
  bool ReopenFirstDevice();
  // Sleeps up to ms; false when the pump was told to stop meanwhile.
  bool PumpPause(int ms);
  void PostFailure();

  bool IsDeviceOpen() const { return deviceOpen_; }
  void SetDeviceOpen(bool open) { deviceOpen_ = open; }
  std::string DevicePath() const;
  // Whether another running program has recorded path as in use; a record
  // whose owner no longer holds the device is stale and is removed.
  bool IsClaimed(const std::string& path);
  // After a failed open: whether another program holds the processor.
  bool LastOpenFoundInUse() const { return backend_.LastOpenFoundInUse(); }
  // The last OpenFirstDevice found no device of the processor's identity.
  bool LastOpenFoundNone() const { return foundNone_; }
  const LinkTimings& Timings() const { return timings_; }

 private:
  void PumpLoop();
  int WriteStep();
  // 1 report, 0 time-out, -1 device failure; gives up early when the device
  // is closed.
  int ReadReport(uint8_t* report, int timeoutMs);
  void DiscardStaleInput();
  void Claim(const std::string& path);
  void Adopt(std::unique_ptr<HidDevice> device, const std::string& path);

  CKTVCommand& engine_;
  HidBackend& backend_;
  SettingsStore* claims_;
  LinkTimings timings_;

  mutable std::mutex pathMutex_;
  std::string devicePath_;
  std::unique_ptr<HidDevice> device_;  // used by the pump only while it runs
  std::atomic<bool> deviceOpen_{false};
  bool writeFailed_ = false;  // a write to this device did not finish in time
  bool foundNone_ = false;

  std::thread pump_;
  std::atomic<bool> alive_{false};
  std::atomic<bool> updateMode_{false};
  PumpEvents events_;
  std::function<bool()> updateStep_;
  std::chrono::steady_clock::time_point stepStart_;
  std::array<uint8_t, 65> output_{};
  std::array<uint8_t, 65> input_{};
};
