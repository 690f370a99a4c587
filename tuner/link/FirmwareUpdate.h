#pragma once
// The firmware update of the processor or its hand controller: loading the
// image, connecting for the update, the pump's update steps (one stage packet
// per exchange with the stage's own read time-out, the restart after stage
// 176), the status line and progress it reports, and the factory reset that
// the same dialog offers.
//
// The owner (the update dialog, tunerctl) runs on its own thread: it loads,
// connects (TryOpen until it succeeds or the search time is over), and then
// handles the link's notifications: WM_LINK_UPDATE_STATUS (StatusText),
// WM_LINK_UPDATE_PROGRESS, WM_LINK_UPDATE_DONE and WM_LINK_FAILURE through
// HandleLinkEvent. The update steps run on the pump thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tuner/link/Connection.h"
#include "tuner/protocol/FirmwarePackets.h"

namespace firmware {

enum class UpdateStatus : int {
  kSearching,    // looking for the device to update
  kReady,        // the processor restarted into its loader
  kProgramming,  // data packets go out
  kTransfer,     // the controller's memory was cleaned
  kCleaning,     // waiting while the controller cleans its memory
  kUpdated,      // the DSP image was accepted
  kControllerStart,
  kControllerEnd,
  kUnableToConnect,
};

// The status line's text in the current language; nullptr where the line
// keeps what it shows.
const char* StatusText(UpdateStatus status);
const char* CompletedText();        // shown when the update is done
const char* BusyText();             // browsing, closing or reset refused during an update
const char* FactoryResetQuestion();  // asked before a factory reset

// Restore factory settings (item 137), after the user agreed: refused with
// BusyText during an update, with "The device is not connected" without a
// link. True when it was queued (its reply ends with WM_LINK_BATCH_DONE).
bool RestoreFactorySettings(Connection& link);

// Read time-out of the reply to a stage packet.
int StageTimeoutMs(int stage);

struct UpdateTimings {
  int reportWriteMs = 5;
  int idleMs = 50;            // nothing to send yet
  int stepLimitMs = 10000;    // no complete reply so long after the step start
  int restartWaitMs = 3000;   // after stage 176, before the device is opened again
  int searchMs = 10000;       // connecting for the update
  int searchRetryMs = 50;
};

class FirmwareUpdate {
 public:
  explicit FirmwareUpdate(Connection& link, UpdateTimings timings = {});
  ~FirmwareUpdate();
  FirmwareUpdate(const FirmwareUpdate&) = delete;
  FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

  // LoadImage: reads the file and shows the design's messages. On failure
  // nothing of an earlier load remains.
  bool Load(const std::string& path);
  int ProgressRange() const { return progressRange_; }

  // Connecting for the update, after Load: PrepareConnect closes a link that
  // is connected; TryOpen is one attempt to open the device (the pump then
  // starts in update mode); GiveUp ends a search that found nothing.
  // SearchAndOpen does all three, calling searching() once when the first
  // attempt failed (blocking: for tunerctl and tests).
  void PrepareConnect();
  bool TryOpen();
  void GiveUp();
  bool SearchAndOpen(const std::function<void()>& searching);

  bool IsRunning() const { return link_.IsUpdating(); }
  bool IsDone() const { return done_; }
  const UpdateTimings& Timings() const { return timings_; }

  // Every packet written (stage, payload), on the pump thread.
  using PacketObserver = std::function<void(int stage, const std::vector<uint8_t>& payload)>;
  void SetPacketObserver(PacketObserver observer) { observer_ = std::move(observer); }

  // The pump's update step; false once the update ended (done or failed).
  bool UpdateStep();

 private:
  void NextPackets();
  void OnStageReply(const CSendData& head, int replyCode);
  void Post(int msg, intptr_t wParam);
  bool Fail();

  Connection& link_;
  CKTVCommand& engine_;
  UpdateTimings timings_;
  PacketSequence sequence_;  // under the link lock
  bool hasImage_ = false;
  int progressRange_ = 0;
  std::optional<uint8_t> lastDspChecksum_;
  int progress_ = 0;          // under the link lock
  bool programmingShown_ = false;  // under the link lock
  std::atomic<bool> done_{false};
  std::atomic<bool> failed_{false};
  PacketObserver observer_;
};

}  // namespace firmware
