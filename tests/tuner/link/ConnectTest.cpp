/*
 * Tests a link to a simulated processor: connecting and reading back, identity checks, faults
 * injected after connecting, edits sent out later, unplugging and replugging, claim records in
 * settings stores, the lock on the device node, and the real hidapi backend with no device
 * attached. Most tests call ConnectAndReadBack first and only then change the simulator with
 * SetFaults, so the fault lands on a link that is already live. Messages the link posts are
 * collected in `seen`, and the outcomes in `outcomes`.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/tuner/link/ClaimRules.h"
#include "tests/tuner/link/SimulatorFixture.h"
#include "tuner/link/ChannelTransfer.h"
#include "tuner/device/DeviceLock.h"
#include "tuner/settings/FileSettingsStore.h"
#include "tuner/link/HidapiBackend.h"
#include "tuner/model/Bytes.h"
#include "tuner/model/Globals.h"

using namespace std::chrono_literals;

namespace {
// Both ends are included, so Range(1, 18) gives 1, 2, …, 18; if from is greater than to, the
// result is empty.
std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}
}  // namespace

// The simulator's record is changed before connecting, so the values can only reach the model
// through the read-back. The checks at the end find them as model.Out(3).Band(4) at 5.0 dB and a
// delay of 240.
TEST_F(SimulatorLink, ConnectReadsTheWholeLiveSettingsBack) {
  std::vector<uint8_t> record = sim->ChannelRecord(0, 3);
  bytes::PutI16(record.data() + 8 * 4 + 2, 650);  // band 5 at +5 dB
  bytes::PutI16(record.data() + 252, 240);          // 5 ms delay
  sim->SetChannelRecord(0, 3, record);
  sim->SetSlotName(2, "Concert");
  // The first status value comes back as MasterVolume 44.
  sim->SetStatus(44, 1, 2);

  ASSERT_TRUE(ConnectAndReadBack());
  // Identification first, six names among the batch, the batch done before the live settings.
  EXPECT_EQ(seen.front(), WM_LINK_IDENTITY);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_LINK_NAME), 6);
  ASSERT_GE(seen.size(), 2u);
  // The batch-done message must be second to last: exactly one message follows it.
  EXPECT_EQ(seen[seen.size() - 2], WM_LINK_BATCH_DONE);
  EXPECT_EQ(events.TakeProgress(), Range(1, 18));
  EXPECT_EQ(link.ProgressRange(), 18);
  EXPECT_EQ(g_bConnected, 1);
  EXPECT_FALSE(link.IsBatchRunning());

  // The model is read under the engine's lock: ten channel records of 296 bytes each, then the
  // 32-byte system head, are compared byte for byte with the simulator.
  LinkGuard hold(engine.Lock());
  for (int ch = 0; ch < 10; ++ch) {
    const uint8_t* mine = model.Image().ChannelRecord(0, ch);
    EXPECT_EQ(std::vector<uint8_t>(mine, mine + 296), sim->ChannelRecord(0, ch)) << ch;
  }
  EXPECT_EQ(sim->SystemHead(), std::vector<uint8_t>(model.Image().Data(), model.Image().Data() + 32));
  EXPECT_DOUBLE_EQ(model.Out(3).Band(4).Gain(), 5.0);
  EXPECT_EQ(model.Out(3).Delay(), 240);
  EXPECT_EQ(model.PresetName(2), "Concert");
  EXPECT_EQ(model.MasterVolume(), 44);
}

// From the test's name, the first fifteen characters decide. "DSD-770-31EQ-V3" is fifteen
// characters, so V3.9 matches and differs only after them. V4.0 differs at the fifteenth
// character, and XSD differs at the first.
TEST_F(SimulatorLink, IdentificationComparesFifteenCharacters) {
  struct Case {
    const char* identity;
    bool accepted;
  } cases[] = {{"DSD-770-31EQ-V3.9", true}, {"DSD-770-31EQ-V4.0", false}, {"XSD-770-31EQ-V3.0", false}};
  for (const Case& c : cases) {
    sim->SetIdentity(c.identity);
    seen.clear();
    ASSERT_TRUE(link.ConnectFirst());
    ASSERT_TRUE(RunUntil(WM_LINK_IDENTITY));
    if (c.accepted) {
      EXPECT_TRUE(RunUntil(WM_LINK_LIVE_OUTPUTS)) << c.identity;
      link.Disconnect();
    } else {
      EXPECT_FALSE(link.IsConnected()) << c.identity;
      EXPECT_EQ(outcomes.back(), LinkOutcome::kWrongDevice);
      // A rejected device sends no names within 200 ms.
      EXPECT_FALSE(RunUntil(WM_LINK_NAME, 200ms));  // nothing more arrives
      LinkGuard hold(engine.Lock());
      // After a rejection, the model's 18-byte identification field is still all spaces.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(model.Image().Identification()), 18), std::string(18, ' '));
    }
  }
}

// Silence starts only after a complete read-back. The failure must take between 1.9 s and 4 s.
// Afterwards the pump has stopped and the engine's count is back to zero.
TEST_F(SimulatorLink, SilentDeviceIsDetectedWithinAboutTwoSeconds) {
  ASSERT_TRUE(ConnectAndReadBack());
  sim->SetFaults({.silent = true});
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(RunUntil(WM_LINK_FAILURE));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, 4000ms);  // the 2 s read time-out, with room for a loaded machine
  EXPECT_GE(took, 1900ms);
  EXPECT_EQ(outcomes.back(), LinkOutcome::kLinkLost);
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(link.Transport().IsPumpRunning());
  EXPECT_EQ(engine.Count(), 0);
}

// An empty data reply is reported as old firmware rather than as a lost link, and no connection
// remains.
TEST_F(SimulatorLink, EmptyDataReplyMeansOldFirmware) {
  sim->SetFaults({.emptyDataReplies = true});
  ASSERT_TRUE(link.ConnectFirst());
  ASSERT_TRUE(RunUntil(WM_LINK_OLD_FIRMWARE));
  EXPECT_EQ(outcomes.back(), LinkOutcome::kOldFirmware);
  EXPECT_FALSE(link.IsConnected());
  EXPECT_STREQ(OldFirmwareText(), "Please Update the Firmware!");
}

// The edits are marked under the engine lock. The pump sends them later, and WaitFor polls the
// simulator's element bytes until it sees them: 660 in band 9's element and a delay of 96 in
// element 31.
TEST_F(SimulatorLink, EditsReachTheDeviceOnLaterPumpTurns) {
  ASSERT_TRUE(ConnectAndReadBack());
  {
    LinkGuard hold(engine.Lock());
    model.Out(1).Band(9).SetGainCode(260, EditsAreMarked());  // +6 dB
    model.Out(1).SetDelay(96, EditsAreMarked());
  }
  EXPECT_TRUE(WaitFor([&] { return bytes::GetI16(sim->OutputElement(1, 9).data() + 2) == 660; }));
  EXPECT_TRUE(WaitFor([&] { return bytes::GetI16(sim->OutputElement(1, 31).data() + 4) == 96; }));
}

// The first frequency is set without marking and the second with it. The device should then
// receive doubling steps from 200 Hz up to 12,800 Hz, with the last value written twice. The
// observer runs outside the test thread, so the mutex guards the list.
TEST_F(SimulatorLink, FrequencyWalkArrivesOneOctavePerCommand) {
  ASSERT_TRUE(ConnectAndReadBack());
  std::mutex mutex;
  std::vector<int> frequencies;
  sim->SetCommandObserver([&](const protocol::Command& c) {
    if (c.operation == protocol::kWrite && c.type == protocol::kOutput && c.item == 0 && c.element == 7) {
      std::lock_guard<std::mutex> hold(mutex);
      frequencies.push_back(bytes::GetI16(c.payload.data()));
    }
  });
  {
    LinkGuard hold(engine.Lock());
    model.Out(0).Band(7).SetFrequency(100, false);
    model.Out(0).Band(7).SetFrequency(12800, EditsAreMarked());
  }
  const std::vector<int> expected = {200, 400, 800, 1600, 3200, 6400, 12800, 12800};
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> hold(mutex);
    return frequencies.size() >= expected.size();
  }));
  // Settled: the simulator has taken the walk's last step and nothing is left
  // that could send another, so any surplus step is already in the list.
  EXPECT_TRUE(WaitFor([&] {
    LinkGuard hold(engine.Lock());
    return transfer::Settled(model, engine);
  }));
  // The lock is held for the comparison so that no late write can be appended while it runs.
  std::lock_guard<std::mutex> hold(mutex);
  EXPECT_EQ(frequencies, expected);
}

// A change made at the device arrives without a request from the program, as a WM_LINK_STATUS_A
// message.
TEST_F(SimulatorLink, StatusChangedAtTheDeviceIsReported) {
  ASSERT_TRUE(ConnectAndReadBack());
  sim->SetStatus(30, 1, 0);
  ASSERT_TRUE(RunUntil(WM_LINK_STATUS_A));
  LinkGuard hold(engine.Lock());
  EXPECT_EQ(model.MasterVolume(), 30);
}

// Three resend requests still let the read-back reach its eighteenth step.
TEST_F(SimulatorLink, ResendRequestsAreAnsweredBySendingAgain) {
  sim->SetFaults({.resendRequests = 3});
  ASSERT_TRUE(ConnectAndReadBack());
  EXPECT_EQ(events.TakeProgress().back(), 18);
}

// The 20 ms delay per reply keeps the batch running, so the unplug lands after the first name and
// before the batch ends. The removal must stop the batch and the pump and clear g_bConnected.
// After a replug with the faults cleared, an arrival reconnects as far as the live outputs.
TEST_F(SimulatorLink, UnplugDuringReadBackEndsTheLinkCleanly) {
  sim->SetFaults({.replyDelayMs = 20});
  ASSERT_TRUE(link.ConnectFirst());
  ASSERT_TRUE(RunUntil(WM_LINK_NAME));
  sim->Unplug();
  EXPECT_TRUE(link.OnDeviceRemoval(SimHidBackend::kPath));  // as the device watcher reports it
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(link.IsBatchRunning());
  EXPECT_FALSE(link.Transport().IsPumpRunning());
  EXPECT_EQ(g_bConnected, 0);
  EXPECT_FALSE(link.ConnectFirst());  // nothing to open while unplugged

  sim->Replug();
  sim->SetFaults({});
  EXPECT_TRUE(link.OnDeviceArrival(SimHidBackend::kPath));
  ASSERT_TRUE(RunUntil(WM_LINK_LIVE_OUTPUTS));
}

TEST_F(SimulatorLink, ReconnectingRunsTheProgressFromTheStartAgain) {
  ASSERT_TRUE(ConnectAndReadBack());
  link.Disconnect();
  // Discards the first run's progress, so the next check sees only the second run's steps.
  events.TakeProgress();
  ASSERT_TRUE(ConnectAndReadBack());
  EXPECT_EQ(events.TakeProgress(), Range(1, 18));
  EXPECT_EQ(link.BatchCounter(), 18);
}

// ConnectPath writes a claim for the path under kClaimKey, and Disconnect removes it.
TEST_F(SimulatorLink, ClaimedPathsAreLeftToTheirInstance) {
  ASSERT_TRUE(link.ConnectPath(SimHidBackend::kPath));
  EXPECT_TRUE(claims.ReadValue(UsbTransport::kClaimKey, SimHidBackend::kPath, nullptr));
  ASSERT_TRUE(RunUntil(WM_LINK_LIVE_OUTPUTS));
  link.Disconnect();
  EXPECT_FALSE(claims.ReadValue(UsbTransport::kClaimKey, SimHidBackend::kPath, nullptr));
}

// The same claim rules are run against an in-memory store and a file store. The file name carries
// the process id so that runs on one machine use different files, and the file is deleted
// afterwards.
TEST(ClaimedArrival, EverySettingsStoreRefusesALiveClaimAndClearsAStaleOne) {
  MemorySettings memory;
  ExpectClaimRules(memory);
  const std::string file = testing::TempDir() + "/tuner-claims-" + std::to_string(::getpid());
  FileSettingsStore stored(file);
  ExpectClaimRules(stored);
  std::remove(file.c_str());
}

// A second Connection on the same backend and claim store is refused while the first holds the
// device, and it reports "in use". Once the first disconnects, the same object connects and no
// longer reports "in use".
TEST_F(SimulatorLink, ASecondOpenerOfTheProcessorFailsAsDesigned) {
  ASSERT_TRUE(ConnectAndReadBack());
  CKTV_Data otherModel;
  CKTVCommand otherEngine(otherModel);
  Connection other(otherEngine, backend, &claims, FastTimings());
  EXPECT_FALSE(other.ConnectFirst());
  EXPECT_TRUE(other.Transport().LastOpenFoundInUse());
  EXPECT_STREQ(ConnectFailureText(other.Transport()), InUseText());
  EXPECT_FALSE(other.ConnectPath(SimHidBackend::kPath));
  EXPECT_TRUE(link.IsConnected()) << "the first keeps its link";
  link.Disconnect();
  EXPECT_TRUE(other.ConnectFirst());
  EXPECT_FALSE(other.Transport().LastOpenFoundInUse());
  other.Shutdown();
}

TEST(DeviceLock, OneHolderPerNodeUntilItLetsGo) {
  const std::string node = testing::TempDir() + "/tuner-node-" + std::to_string(::getpid());
  // Writes one byte so that the node exists as a file the lock can be taken on.
  std::ofstream(node).put('x');
  std::unique_ptr<DeviceLock> first, second;
  EXPECT_FALSE(DeviceLock::IsHeld(node));
  ASSERT_EQ(DeviceLock::Take(node, &first), DeviceLock::Outcome::kLocked);
  EXPECT_EQ(DeviceLock::Take(node, &second), DeviceLock::Outcome::kHeldElsewhere);
  EXPECT_TRUE(DeviceLock::IsHeld(node));

  // The real backend takes the lock before it opens the device.
  HidapiBackend backend;
  EXPECT_EQ(backend.Open(node), nullptr);
  EXPECT_TRUE(backend.LastOpenFoundInUse());
  EXPECT_NE(backend.LastError().find("in use by another program"), std::string::npos);
  EXPECT_TRUE(backend.IsHeld(node));

  // Releasing the first holder frees the node. A Take on a path that does not exist ends in
  // kFailed, not kHeldElsewhere.
  first.reset();
  EXPECT_FALSE(DeviceLock::IsHeld(node));
  EXPECT_EQ(DeviceLock::Take(node + ".none", &second), DeviceLock::Outcome::kFailed);
  std::remove(node.c_str());
}

// Skips when a real processor is found. The two failure texts differ: nothing found on USB, versus
// a path that was given but could not be opened.
TEST(HidapiBackend, NoDeviceGivesAnEmptyListAndAClearError) {
  HidapiBackend backend;
  // A processor plugged into this machine would rightly be found and opened.
  for (const HidDeviceInfo& d : backend.Enumerate())
    if (usb_id::Matches(d)) GTEST_SKIP() << "a processor is plugged in at " << d.path;
  EXPECT_EQ(backend.Open("/dev/hidraw-none"), nullptr);
  EXPECT_NE(backend.LastError(), "");
  CKTV_Data model;
  CKTVCommand engine(model);
  UsbTransport transport(engine, backend, nullptr);
  EXPECT_FALSE(transport.OpenFirstDevice());
  EXPECT_FALSE(transport.IsDeviceOpen());
  EXPECT_STREQ(ConnectFailureText(transport), "no processor found on USB");
  EXPECT_FALSE(transport.OpenDevicePath("/dev/hidraw-none"));
  EXPECT_STREQ(ConnectFailureText(transport), "unable to connect") << "a device that was there but would not open";
}

// A device that stops taking reports must end the link with kLinkLost within 5 s.
TEST_F(SimulatorLink, ADeviceThatStopsTakingReportsEndsTheStepAsAFailedWrite) {
  ASSERT_TRUE(ConnectAndReadBack());
  sim->SetFaults({.stalledWrites = true});
  ASSERT_TRUE(RunUntil(WM_LINK_FAILURE, std::chrono::seconds(5)));
  EXPECT_EQ(outcomes.back(), LinkOutcome::kLinkLost);
  EXPECT_FALSE(link.IsConnected());
}

// A 50 ms delay on each reply still lets all eighteen steps finish.
TEST_F(SimulatorLink, SlowRepliesAreWaitedFor) {
  sim->SetFaults({.replyDelayMs = 50});
  ASSERT_TRUE(ConnectAndReadBack());
  EXPECT_EQ(events.TakeProgress().back(), 18);
}

// One reply with a bad checksum is dropped rather than used. The link then times out, and exactly
// one failure message is posted.
TEST_F(SimulatorLink, CorruptReplyIsDroppedAndTheLinkTimesOut) {
  ASSERT_TRUE(ConnectAndReadBack());
  sim->SetFaults({.corruptChecksums = 1});
  ASSERT_TRUE(RunUntil(WM_LINK_FAILURE));
  EXPECT_EQ(outcomes.back(), LinkOutcome::kLinkLost);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_LINK_FAILURE), 1);
}
