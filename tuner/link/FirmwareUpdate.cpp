/*
 * Drives a firmware update over the link. Load builds the packet sequence from an image, and the
 * connect helpers open the device in update mode. UpdateStep, registered as the transport's step,
 * sends the queue's head packet one exchange at a time. Replies reach OnStageReply through the
 * engine's stage handler, which posts progress, status and completion to the owner. done_ and
 * failed_ end the steps.
 */
#include "tuner/link/FirmwareUpdate.h"

#include <chrono>
#include <thread>

#include "tuner/model/Globals.h"
#include "tuner/model/Notifier.h"
#include "tuner/protocol/Frame.h"

namespace firmware {

namespace {

constexpr int kMaxWrites = 2;  // a packet refused twice fails the update
constexpr const char* kBusyZh = "更新中 请勿关闭!";
constexpr const char* kBusyEn = "Don't close up the update!";

struct StatusTexts {
  UpdateStatus status;
  const char* zh;
  const char* en;  // nullptr: the English line stays as it is
};

// Looked up linearly by status; an entry whose English text is nullptr makes StatusText return
// nullptr in English only.
constexpr StatusTexts kStatusTexts[] = {
    {UpdateStatus::kSearching, "搜索待升级设备", "Search for upgraded devices"},
    {UpdateStatus::kReady, "设备升级准备就绪", "Equipment upgrade ready"},
    {UpdateStatus::kProgramming, "数据传输", "Programming......"},
    {UpdateStatus::kTransfer, "数据传输", nullptr},
    {UpdateStatus::kCleaning, "正在清理......", "Cleaning up......"},
    {UpdateStatus::kUpdated, "更新完成!", "Update successfully!"},
    {UpdateStatus::kControllerStart, "DSP更新开始", "Programming......"},
    {UpdateStatus::kControllerEnd, "DSP更新完成!", "DSP end of the update!"},
    {UpdateStatus::kUnableToConnect, "无法连接设备", "unable to connect"},
};

// What an acknowledged stage packet does to the status line.
struct StageRule {
  int stage;
  std::optional<UpdateStatus> status;
  bool onlyOnce;      // shown only while the programming text is not up yet
  bool programming;   // the programming text is up afterwards
  bool final;         // the last packet of the update
};

// Walked in full for every acknowledged packet. Example: the first kStageData ack posts
// kProgramming and sets programmingShown_; later data acks post nothing because onlyOnce holds; a
// kStageEnd ack clears the flag and ends the update.
const StageRule kStageRules[] = {
    {kStagePrepare, UpdateStatus::kReady, false, false, false},
    {kStageStart, std::nullopt, false, false, false},
    {kStageData, UpdateStatus::kProgramming, true, true, false},
    {kStageEnd, UpdateStatus::kUpdated, false, false, true},
    {kStageControllerClean, UpdateStatus::kTransfer, false, true, false},
    {kStageControllerData, UpdateStatus::kControllerStart, false, true, false},
    {kStageControllerEnd, UpdateStatus::kControllerEnd, false, false, true},
};

struct StageTimeout {
  int stage;
  int ms;
};

constexpr StageTimeout kStageTimeouts[] = {
    {kStagePrepare, 3000},           {kStageStart, 8000},           {kStageData, 2000},
    {kStageEnd, 2000},               {kStageControllerPrepare, 30000}, {kStageControllerClean, 30000},
    {kStageControllerData, 10000},   {kStageControllerEnd, 8000},
};

}  // namespace

const char* StatusText(UpdateStatus status) {
  for (const StatusTexts& t : kStatusTexts) {
    if (t.status != status) continue;
    if (g_bChinese) return t.zh;
    return t.en;
  }
  return nullptr;
}

const char* CompletedText() { return tr2("固件更新完成!", "Update successfully!"); }
const char* BusyText() { return tr2(kBusyZh, kBusyEn); }
const char* FactoryResetQuestion() {
  return tr2("恢复出厂设置后，您的数据会全部丢失，这个过程是不可恢复的！ 选择'是'则清除数据，选择'否'则不进行操作",
             "After restoring the factory settings, all your data will be lost. This process is not recoverable!  "
             "Choose 'YES' to clear the data, and choose 'NO' to do nothing.");
}

int StageTimeoutMs(int stage) {
  for (const StageTimeout& t : kStageTimeouts) {
    if (t.stage == stage) return t.ms;
  }
  // A stage without an entry gets the first entry's time-out, 3000 ms.
  return kStageTimeouts[0].ms;
}

FirmwareUpdate::FirmwareUpdate(Connection& link, UpdateTimings timings)
    : link_(link), engine_(link.Engine()), timings_(timings) {
  // Registers this object as the transport's update step and the engine's stage-reply handler; the
  // destructor removes both, after disconnecting a running update.
  link_.Transport().SetUpdateStep([this] { return UpdateStep(); });
  engine_.SetStageHandler([this](CSendData& head, int code) { OnStageReply(head, code); });
}

FirmwareUpdate::~FirmwareUpdate() {
  if (IsRunning()) link_.Disconnect();
  engine_.SetStageHandler(nullptr);
  link_.Transport().SetUpdateStep(nullptr);
}

bool FirmwareUpdate::Load(const std::string& path) {
  const LoadResult loaded = LoadImageFile(path);
  // The file is read outside the link lock; only the state shared with the pump changes under it.
  LinkGuard hold(engine_.Lock());
  hasImage_ = loaded.error == LoadError::kNone;
  // A failed load empties the sequence and the progress range, so no packet of an earlier image
  // can still go out.
  if (!hasImage_) {
    sequence_.Load(Image{}, 0);
    progressRange_ = 0;
    return false;
  }
  const Image& image = loaded.image;
  if (image.kind == ImageKind::kDsp) lastDspChecksum_ = image.checksum;
  // The controller's end packet carries the checksum of the last DSP image
  // loaded; without one, the controller image's own.
  const uint8_t endChecksum = image.kind == ImageKind::kController && lastDspChecksum_ ? *lastDspChecksum_
                                                                                       : image.checksum;
  sequence_.Load(image, endChecksum);
  progressRange_ = image.progressRange;
  progress_ = 0;
  programmingShown_ = false;
  done_ = false;
  failed_ = false;
  return true;
}

void FirmwareUpdate::PrepareConnect() {
  if (link_.IsConnected()) link_.Disconnect();
}

bool FirmwareUpdate::TryOpen() { return hasImage_ && link_.OpenForUpdate(); }

void FirmwareUpdate::GiveUp() { link_.AbandonUpdate(); }

// The deadline is fixed before the first attempt. searching() runs once, only if that attempt
// fails, and attempts then repeat every searchRetryMs. With the defaults that is at most about 200
// retries in 10 s before GiveUp leaves update mode.
bool FirmwareUpdate::SearchAndOpen(const std::function<void()>& searching) {
  PrepareConnect();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timings_.searchMs);
  if (TryOpen()) return true;
  if (searching) searching();
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timings_.searchRetryMs));
    if (TryOpen()) return true;
  }
  GiveUp();
  return false;
}

// Update mode is checked before the connection. The reset command is marked with closeProgress and
// queued under the link lock.
bool RestoreFactorySettings(Connection& link) {
  if (link.IsUpdating()) {
    ShowMessage(kBusyZh, kBusyEn);
    return false;
  }
  if (!link.IsConnected()) {
    ShowMessage("设备未连接", "The device is not connected");
    return false;
  }
  CKTVCommand& engine = link.Engine();
  LinkGuard hold(engine.Lock());
  std::unique_ptr<CSendData> reset = engine.SystemWrite(protocol::kItemFactoryReset, 0);
  reset->closeProgress = 1;
  engine.Add(std::move(reset));
  return true;
}

void FirmwareUpdate::Post(int msg, intptr_t wParam) { engine_.PostToOwner(msg, wParam, 0); }

void FirmwareUpdate::NextPackets() {
  for (Packet& p : sequence_.Next()) {
    std::unique_ptr<CSendData> command = engine_.StagePacket(p.stage, p.payload);
    // Each packet is numbered one past engine_.Count() at the moment it is queued.
    command->progressIndex = engine_.Count() + 1;
    engine_.Add(std::move(command));
  }
}

void FirmwareUpdate::OnStageReply(const CSendData& head, int replyCode) {
  // A refused packet goes out again; only an accepted one moves the update on.
  if (replyCode != protocol::kAck) return;
  // Progress counts acknowledged packets, so a packet written twice advances it once.
  Post(WM_LINK_UPDATE_PROGRESS, ++progress_);
  for (const StageRule& rule : kStageRules) {
    if (rule.stage != head.stage) continue;
    if (rule.status && !(rule.onlyOnce && programmingShown_)) {
      Post(WM_LINK_UPDATE_STATUS, static_cast<intptr_t>(*rule.status));
    }
    programmingShown_ = rule.programming;
    if (rule.final) {
      done_ = true;
      Post(WM_LINK_UPDATE_DONE, 0);
    }
  }
}

bool FirmwareUpdate::Fail() {
  failed_ = true;
  return false;
}

bool FirmwareUpdate::UpdateStep() {
  if (done_ || failed_) return false;
  UsbTransport& transport = link_.Transport();
  transport.MarkStepStart();
  int stage = 0, writes = 0;
  std::vector<uint8_t> payload;
  {
    LinkGuard hold(engine_.Lock());
    // New packets are queued only when the queue is empty; with still nothing to send, the step
    // pauses idleMs and returns true to be called again.
    if (!engine_.Head()) NextPackets();
    CSendData* head = engine_.Head();
    if (!head) {
      transport.PumpPause(timings_.idleMs);
      return true;
    }
    stage = head->stage;
    // attempts counts the writes of this head. A packet not acknowledged after two writes reaches
    // three here, so the update fails after PostFailure.
    writes = ++head->attempts;
    // The observer's payload leaves out the frame header and the last two bytes. It is copied
    // while the lock is still held, before head can change.
    if (observer_) payload.assign(head->data.begin() + protocol::kHeaderSize, head->data.end() - 2);
  }
  link_.SetLastUpdateStage(stage);
  if (writes > kMaxWrites) {
    transport.PostFailure();
    return Fail();
  }
  if (!transport.WriteHead(timings_.reportWriteMs)) return Fail();
  if (observer_) observer_(stage, payload);
  if (stage == kStageControllerClean) Post(WM_LINK_UPDATE_STATUS, static_cast<intptr_t>(UpdateStatus::kCleaning));
  if (!transport.ReadReply(StageTimeoutMs(stage), timings_.stepLimitMs)) return Fail();
  if (stage == kStagePrepare) {
    // The processor restarts into its loader and enumerates anew.
    if (!transport.PumpPause(timings_.restartWaitMs)) return false;
    // If the re-enumerated device cannot be opened, the owner gets WM_LINK_FAILURE and the update
    // fails.
    if (!transport.ReopenFirstDevice()) {
      engine_.PostToOwner(WM_LINK_FAILURE, 0, 0);
      return Fail();
    }
  }
  // done_ may have been set by OnStageReply for a final stage; false then stops the steps.
  return !done_;
}

}  // namespace firmware
