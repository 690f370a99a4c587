// The processor misbehaving in every phase of a session, through the real
// pump, transport and simulator, with the view's side and a device watcher
// run by the test thread. Each case must reach its designed end in time:
// recovered, or the link closed with its message; the model keeps its
// settings, a preset file is the old one or a whole new one, and the
// processor never holds a torn record.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "tests/tuner/link/SimulatorFixture.h"
#include "tests/tuner/presets/PresetFixtures.h"
#include "tuner/link/DeviceWatcher.h"
#include "tuner/link/FirmwareUpdate.h"
#include "tuner/model/Bytes.h"

using namespace std::chrono_literals;
using namespace layout;
using Bytes = std::vector<uint8_t>;

namespace {

enum class End { kRecovered, kLinkLost, kOldFirmware, kHang };
constexpr End R = End::kRecovered, L = End::kLinkLost, O = End::kOldFirmware;

std::ostream& operator<<(std::ostream& os, End e) {
  static const char* const names[] = {"recovered", "link lost", "old firmware", "no end in time"};
  return os << names[static_cast<int>(e)];
}

enum Phase { kIdentify, kReadBack, kEdit, kStoreSlot, kLoadSlot, kBackUp, kFirmware, kPhaseCount };
const char* const kPhaseNames[kPhaseCount] = {"Identify",  "ReadBack", "Edit",    "StoreSlot",
                                              "LoadSlot",  "BackUp",   "Firmware"};
// The command, counted from the one the fault is armed after, on which the
// processor is pulled out: always inside the phase.
const int kUnplugAt[kPhaseCount] = {1, 4, 1, 4, 4, 10, 2};

struct FaultRow {
  const char* name;
  void (*arm)(SimulatorFaults& f, Phase phase);
  End ends[kPhaseCount];
};

// The designed end of each fault in each phase. A reply that fails its
// checksum is dropped and the read times out; a command asked for ten times,
// or a firmware packet refused twice, fails the link; an empty data reply
// means old firmware, but the update gets no data replies at all.
const FaultRow kFaults[] = {
    // name                   arm                                                    Id Rb Ed St Ld Bu Fw
    {"Silent", [](SimulatorFaults& f, Phase) { f.silent = true; }, {L, L, L, L, L, L, L}},
    {"Slow", [](SimulatorFaults& f, Phase) { f.replyDelayMs = 15; }, {R, R, R, R, R, R, R}},
    {"Unplugged", [](SimulatorFaults& f, Phase p) { f.unplugAfterCommands = kUnplugAt[p]; }, {L, L, L, L, L, L, L}},
    {"BadChecksum", [](SimulatorFaults& f, Phase) { f.corruptChecksums = 1; }, {L, L, L, L, L, L, L}},
    {"ResendRequests", [](SimulatorFaults& f, Phase) { f.resendRequests = 2; }, {R, R, R, R, R, R, L}},
    {"EndlessResendRequests", [](SimulatorFaults& f, Phase) { f.resendRequests = 1 << 30; }, {L, L, L, L, L, L, L}},
    {"EmptyReplies", [](SimulatorFaults& f, Phase) { f.emptyDataReplies = true; }, {O, O, O, O, O, O, R}},
    {"TwoFramesInOneReport", [](SimulatorFaults& f, Phase) { f.doubledReplies = true; }, {R, R, R, R, R, R, R}},
    {"SplitInTheSyncBytes", [](SimulatorFaults& f, Phase) { f.splitReplies = 2; }, {R, R, R, R, R, R, R}},
    {"SplitInTheLength", [](SimulatorFaults& f, Phase) { f.splitReplies = 13; }, {R, R, R, R, R, R, R}},
    {"StrayBytesFirst",
     [](SimulatorFaults& f, Phase) { f.strayBytes = {0x00, 0xA2, 0xA2, 0x5A, 0xFF, 0x13}; },
     {R, R, R, R, R, R, R}},
};
constexpr int kFaultCount = sizeof kFaults / sizeof kFaults[0];

// Link messages of the watcher, as the view receives them.
constexpr int kDeviceArrived = 0x7F00, kDeviceRemoved = 0x7F01;

constexpr int kStoredSlot = 4, kLoadedSlot = 2;
constexpr int kEditedChannel = 2, kEditedDelay = 1006;  // 0x03EE: a frame start on the wire
constexpr int kMarkedChannel = 3, kMarkedDelay = 77;

LinkTimings ShortTimeouts() {
  LinkTimings t;
  t.pumpPauseMs = 2;
  t.readTimeoutMs = 500;
  t.stepLimitMs = 1000;
  t.disconnectPauseMs = 0;
  return t;
}

// A channel record nobody would mistake for another, with a byte that looks
// like a frame start (0xEE) in its delay.
Bytes Pattern(int seed) {
  Bytes r(kChannelRecordSize);
  FillFactoryChannelRecord(r.data(), seed % kChannelCount);
  bytes::PutI16(&r[kGain], seed % 61);
  bytes::PutI16(&r[kDelay], 0xEE + seed);
  bytes::PutI16(&r[kBandGain], 500 + seed);
  r[kPhase] = seed % 2;
  r.resize(kDeviceChannelSize);
  return r;
}

class FaultMatrix : public SimulatorLink, public ::testing::WithParamInterface<std::tuple<int, int>> {
 protected:
  FaultMatrix() : SimulatorLink(ShortTimeouts()) {}

  void SetUp() override {
    g_bChinese = 0;
    for (int slot = 0; slot <= presets::kSlotCount; ++slot) {
      for (int ch = 0; ch < kChannelCount; ++ch) sim->SetChannelRecord(slot, ch, Pattern(slot * 10 + ch));
    }
    sim->SetSlotName(kStoredSlot, "Before");
    LinkGuard hold(engine.Lock());
    model.Out(kMarkedChannel).SetDelay(kMarkedDelay, false);
  }

  const FaultRow& Fault() const { return kFaults[std::get<0>(GetParam())]; }
  Phase ThePhase() const { return static_cast<Phase>(std::get<1>(GetParam())); }
  End Designed() const { return Fault().ends[ThePhase()]; }

  SimulatorFaults Armed() const {
    SimulatorFaults f = sim->Faults();
    Fault().arm(f, ThePhase());
    return f;
  }
  // The fault strikes from the command after the first one that matches.
  void ArmAfter(std::function<bool(const protocol::Command&)> match) {
    const SimulatorFaults armed = Armed();
    sim->SetCommandObserver([this, match, armed](const protocol::Command& c) {
      if (armed_ || !match(c)) return;
      armed_ = true;
      sim->SetFaults(armed);
    });
  }

  void StartWatcher() {
    auto post = [this](bool arrived, const std::string&) {
      events.Post(arrived ? kDeviceArrived : kDeviceRemoved, 0, 0);
    };
    watcher_ = std::make_unique<DeviceWatcher>(backend, post, 20);
  }

  // The view's side: handles the link's and the watcher's messages until
  // reached() holds or the link has ended.
  End Drive(const std::function<bool()>& reached, std::chrono::milliseconds timeout = 15s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (ended_ != End::kRecovered) return ended_;
      if (reached()) return End::kRecovered;
      if (auto e = events.WaitNext(10ms)) Handle(*e);
    }
    return End::kHang;
  }

  // A few more exchanges, so that a fault that follows the phase's last
  // reply (a poll answered with no data, a stale copy) shows too.
  End Settle() {
    const int from = sim->CommandsHandled();
    return Drive([&] { return sim->CommandsHandled() >= from + 3; });
  }

  // A phase driven to its end, then settled when it got there.
  End DriveAndSettle(const std::function<bool()>& reached) {
    const End end = Drive(reached);
    return end == End::kRecovered ? Settle() : end;
  }

  void Handle(const LinkEvent& e) {
    LinkOutcome outcome = LinkOutcome::kNone;
    switch (e.msg) {
      case kDeviceArrived: link.OnDeviceArrival(SimHidBackend::kPath); break;
      case kDeviceRemoved:
        if (link.OnDeviceRemoval(SimHidBackend::kPath)) outcome = LinkOutcome::kLinkLost;
        break;
      case WM_LINK_SLOTS_READ: written_ = ops.OnSlotsRead().ok; break;
      case WM_LINK_BATCH_DONE: batchDone_ = true; [[fallthrough]];
      default: outcome = HandleLinkEvent(link, e);
    }
    if (outcome == LinkOutcome::kReadBackDone) readBack_ = true;
    if (outcome == LinkOutcome::kUpdateDone) updated_ = true;
    if (outcome == LinkOutcome::kLinkLost) ended_ = End::kLinkLost;
    if (outcome == LinkOutcome::kOldFirmware) ended_ = End::kOldFirmware;
    if (outcome == LinkOutcome::kLinkLost || outcome == LinkOutcome::kOldFirmware) {
      ++messages_;
      ops.CancelBackUp();
    }
  }

  // Handles what still arrives for a while: a closed link stays closed.
  void Linger(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      if (auto e = events.WaitNext(10ms)) Handle(*e);
    }
  }

  Bytes LiveRecord(int ch) {
    LinkGuard hold(engine.Lock());
    const uint8_t* r = model.Image().ChannelRecord(0, ch);
    return {r, r + kDeviceChannelSize};
  }
  // The live channels as the model would send or save them.
  std::vector<Bytes> LiveSettings() {
    {
      LinkGuard hold(engine.Lock());
      model.PackAll();
    }
    std::vector<Bytes> all;
    for (int ch = 0; ch < kChannelCount; ++ch) all.push_back(LiveRecord(ch));
    return all;
  }
  int ModelDelay(int ch) {
    LinkGuard hold(engine.Lock());
    return model.Out(ch).Delay();
  }
  // The live image and the channels hold what the processor has in slot
  // (0: its live settings).
  void ExpectLiveHolds(int slot) {
    for (int ch = 0; ch < kChannelCount; ++ch) {
      EXPECT_TRUE(LiveRecord(ch) == sim->ChannelRecord(slot, ch)) << "CH" << ch + 1;
    }
    EXPECT_EQ(ModelDelay(kMarkedChannel), bytes::GetI16(sim->ChannelRecord(slot, kMarkedChannel).data() + kDelay));
  }

  // Connected and read back before the fault is armed.
  bool Connected() {
    const bool ok = link.ConnectFirst() && Drive([&] { return readBack_; }) == R;
    batchDone_ = false;
    return ok;
  }

  // The phases: each runs with the fault armed and checks what its end left.
  End Identify() { return ConnectWith(true); }
  End ReadBack() { return ConnectWith(false); }
  End ConnectWith(bool armAtOnce);
  End Edit();
  End StoreSlot();
  End LoadSlot();
  // The end of a read from the processor (the read-back, a recall), begun
  // with the processor's memory and the marked channel's delay as given: the
  // processor is never changed, and the slot's settings apply whole or not at all.
  End ReadingEnds(const Bytes& memory, int slot, int delayBefore, const char* phase);
  End BackUp();
  End Firmware();
  End RunPhase() {
    static End (FaultMatrix::*const runs[kPhaseCount])() = {
        &FaultMatrix::Identify, &FaultMatrix::ReadBack, &FaultMatrix::Edit,    &FaultMatrix::StoreSlot,
        &FaultMatrix::LoadSlot, &FaultMatrix::BackUp,   &FaultMatrix::Firmware};
    return (this->*runs[ThePhase()])();
  }

  void ExpectLinkClosed() {
    EXPECT_FALSE(link.IsConnected());
    EXPECT_FALSE(link.Transport().IsPumpRunning());
    EXPECT_FALSE(link.IsBatchRunning());
    EXPECT_EQ(g_bConnected, 0);
    LinkGuard hold(engine.Lock());
    EXPECT_EQ(engine.Count(), 0);
  }

  // Nothing of the fault stays behind: once the processor is mended (and
  // plugged in again), connecting reads it back as ever.
  void ExpectReconnects() {
    watcher_.reset();
    sim->SetCommandObserver(nullptr);
    sim->SetFaults({});
    sim->Replug();
    ended_ = R;
    readBack_ = false;
    ASSERT_TRUE(link.ConnectFirst());
    EXPECT_EQ(Drive([&] { return readBack_; }), R) << "connecting again";
  }

  std::string Scratch(const std::string& name) {
    if (folder_.empty()) {
      folder_ = std::filesystem::path(testing::TempDir()) /
                ("faults-" + std::to_string(::getpid()) + "-" + std::to_string(std::get<0>(GetParam())) + "-" +
                 std::to_string(std::get<1>(GetParam())));
      std::filesystem::remove_all(folder_);
      std::filesystem::create_directories(folder_);
    }
    return (folder_ / name).string();
  }
  ~FaultMatrix() override {
    watcher_.reset();
    update_.reset();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  presets::SlotOperations ops{engine, [this] { return link.IsConnected(); }};
  std::unique_ptr<firmware::FirmwareUpdate> update_;
  std::unique_ptr<DeviceWatcher> watcher_;
  std::atomic<bool> armed_{false};
  End ended_ = End::kRecovered;
  int messages_ = 0;  // "unable to connect" or "update the firmware" shown
  bool readBack_ = false, batchDone_ = false, updated_ = false, written_ = false;
  std::filesystem::path folder_;
};

End FaultMatrix::ConnectWith(bool armAtOnce) {
  if (armAtOnce) sim->SetFaults(Armed());
  else ArmAfter([](const protocol::Command& c) { return c.item == protocol::kItemIdentification; });
  StartWatcher();
  const Bytes memory = sim->State();
  if (!link.ConnectFirst()) return End::kHang;
  return ReadingEnds(memory, 0, kMarkedDelay, "read-back");
}

End FaultMatrix::ReadingEnds(const Bytes& memory, int slot, int delayBefore, const char* phase) {
  const End end = DriveAndSettle([&] { return readBack_; });
  EXPECT_TRUE(sim->State() == memory) << "reading changed the processor";
  if (end == R) {
    ExpectLiveHolds(slot);
  } else {
    EXPECT_EQ(ModelDelay(kMarkedChannel), delayBefore) << "settings applied from a " << phase << " that failed";
  }
  return end;
}

End FaultMatrix::Edit() {
  if (!Connected()) return End::kHang;
  StartWatcher();
  auto simDelay = [&] { return bytes::GetI16(sim->OutputElement(kEditedChannel, kElemChannel).data() + 4); };
  const int before = simDelay();
  {
    LinkGuard hold(engine.Lock());
    sim->SetFaults(Armed());
    model.Out(kEditedChannel).SetDelay(kEditedDelay, EditsAreMarked());
  }
  const End end = DriveAndSettle([&] { return simDelay() == kEditedDelay; });
  EXPECT_EQ(ModelDelay(kEditedChannel), kEditedDelay) << "the edit is kept in the model";
  if (end == R) {
    EXPECT_EQ(simDelay(), kEditedDelay);
  } else {
    EXPECT_TRUE(simDelay() == before || simDelay() == kEditedDelay) << simDelay();
  }
  return end;
}

End FaultMatrix::StoreSlot() {
  if (!Connected()) return End::kHang;
  StartWatcher();
  const std::vector<Bytes> live = LiveSettings();
  std::vector<Bytes> old;
  for (int ch = 0; ch < kChannelCount; ++ch) old.push_back(sim->ChannelRecord(kStoredSlot, ch));
  ArmAfter([](const protocol::Command& c) { return c.item == protocol::kItemSlotName; });
  EXPECT_TRUE(ops.SaveSlot(kStoredSlot, "Faulty").ok);
  const End end = DriveAndSettle([&] { return batchDone_; });
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const Bytes now = sim->ChannelRecord(kStoredSlot, ch);
    if (end == R) {
      EXPECT_TRUE(now == live[ch]) << "CH" << ch + 1;
    } else {
      EXPECT_TRUE(now == live[ch] || now == old[ch]) << "torn record, CH" << ch + 1;
    }
  }
  const std::string name = sim->SlotName(kStoredSlot);
  EXPECT_TRUE(name == "Faulty" || (end != R && name == "Before")) << name;
  EXPECT_TRUE(LiveSettings() == live) << "the live settings are kept";
  return end;
}

End FaultMatrix::LoadSlot() {
  if (!Connected()) return End::kHang;
  StartWatcher();
  readBack_ = false;
  const int before = ModelDelay(kMarkedChannel);
  const Bytes memory = sim->State();
  ArmAfter([](const protocol::Command& c) { return c.operation == protocol::kRead && c.slot == kLoadedSlot; });
  EXPECT_TRUE(ops.LoadSlot(kLoadedSlot).ok);
  return ReadingEnds(memory, kLoadedSlot, before, "recall");
}

End FaultMatrix::BackUp() {
  if (!Connected()) return End::kHang;
  StartWatcher();
  CKTV_Data earlier;
  const Bytes oldFile = presets::Encode(presets::PresetFormat::kAll, earlier);
  const std::string path = Scratch("all.dspa");
  WriteBytes(path, oldFile);
  const std::vector<Bytes> live = LiveSettings();
  const Bytes memory = sim->State();
  ArmAfter([](const protocol::Command& c) { return c.operation == protocol::kRead && c.type == protocol::kOutput; });
  EXPECT_TRUE(ops.BackUpAllSlots(path).queued);
  const End end = DriveAndSettle([&] { return written_; });
  EXPECT_TRUE(sim->State() == memory) << "reading changed the processor";
  const Bytes file = ReadBytes(path);
  if (end == R) {
    EXPECT_EQ(file.size(), presets::kAllFileSize);
    for (int slot = 1; slot <= presets::kSlotCount && file.size() == presets::kAllFileSize; ++slot) {
      for (int ch = 0; ch < kChannelCount; ++ch) {
        const size_t at = presets::kAllStoredRecords + (slot - 1) * kPresetRecordSize + kChannelRecords +
                          ch * kChannelRecordSize;
        EXPECT_TRUE(Bytes(file.begin() + at, file.begin() + at + kDeviceChannelSize) == sim->ChannelRecord(slot, ch))
            << "slot " << slot << " CH" << ch + 1;
      }
    }
  } else {
    EXPECT_TRUE(file == oldFile) << "the earlier file is kept whole";
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "nothing left beside it";
  EXPECT_TRUE(LiveSettings() == live) << "the live settings are kept";
  return end;
}

End FaultMatrix::Firmware() {
  SimulatorFaults quick;
  quick.restartMs = 100;
  quick.loader.slowStageMs = 50;
  sim->SetFaults(quick);
  firmware::UpdateTimings timings;
  timings.restartWaitMs = 400;
  timings.searchMs = 300;
  update_ = std::make_unique<firmware::FirmwareUpdate>(link, timings);
  const Bytes settings = sim->State();
  Bytes image(200);
  std::iota(image.begin(), image.end(), 0xE0);
  const std::string path = Scratch("image.dsp");
  WriteBytes(path, image);
  ArmAfter([](const protocol::Command& c) { return c.item == firmware::kStageStart; });
  StartWatcher();
  EXPECT_TRUE(update_->Load(path));
  if (!update_->SearchAndOpen(nullptr)) return End::kHang;
  const End end = Drive([&] { return updated_; }, 30s);
  EXPECT_FALSE(update_->IsRunning());
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(sim->CompletedUpdates(), end == R ? 1 : 0);
  if (end == R) {
    image.resize(240, 0xFF);
    EXPECT_TRUE(sim->LoadedDspImage() == image);
  }
  const Bytes after = sim->State();
  EXPECT_TRUE(std::equal(settings.begin(), settings.end(), after.begin())) << "the settings survive an update";
  return end;
}

TEST_P(FaultMatrix, EndsInItsDesignedState) {
  const End end = RunPhase();
  EXPECT_EQ(end, Designed());
  if (end == L || end == O) {
    Linger(100ms);  // the watcher's removal, a failure posted late
    ExpectLinkClosed();
    EXPECT_EQ(messages_, 1) << "the user is told once";
    ExpectReconnects();
  }
  if (end == R && ThePhase() != kFirmware) {
    EXPECT_TRUE(link.IsConnected());
  }
}

INSTANTIATE_TEST_SUITE_P(, FaultMatrix,
                         ::testing::Combine(::testing::Range(0, kFaultCount), ::testing::Range(0, int(kPhaseCount))),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                           return std::string(kFaults[std::get<0>(info.param)].name) + "_" +
                                  kPhaseNames[std::get<1>(info.param)];
                         });

}  // namespace
