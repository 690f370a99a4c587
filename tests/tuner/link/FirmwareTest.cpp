/*
 * Checks the firmware path from file to processor: PacketSequence splitting an image into staged
 * packets, ParseImage judging names and sizes, the simulator's FirmwareLoader enforcing stage
 * order and checksum, and FirmwareUpdate driving a whole update over the simulated link. In the
 * fixture, the test thread plays the owner, passing each link event to HandleLinkEvent. A packet
 * observer, guarded by a mutex, records each stage and payload written. Simulator faults (restart
 * time, slow stages, refusals, stalls, a processor that never returns) steer each update to its
 * end. The tests then check the stages written, the image the simulator holds, statuses, progress
 * and messages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "tests/tuner/link/SimulatorFixture.h"
#include "tests/tuner/model/ModelFixtures.h"
#include "tuner/protocol/FirmwareImage.h"
#include "tuner/protocol/FirmwarePackets.h"
#include "tuner/link/FirmwareUpdate.h"
#include "tuner/model/Notifier.h"
#include "tuner/sim/FirmwareLoader.h"

using namespace firmware;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

namespace {

// Consecutive byte values from the given start, wrapping past 0xFF, so each position of a short
// image can be recognised in a payload.
Bytes Counting(size_t n, uint8_t from = 1) {
  Bytes b(n);
  std::iota(b.begin(), b.end(), from);
  return b;
}

Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

// Pads with 0xFF, the filler found after a short last data packet both in the sequence's payloads
// and in the loader's stored image.
Bytes Padded(Bytes b, size_t size) {
  b.resize(size, 0xFF);
  return b;
}

// Builds an image directly, with its checksum computed over its bytes, so the packet tests need no
// file.
Image ImageOf(ImageKind kind, const Bytes& bytes) {
  Image image;
  image.kind = kind;
  image.bytes = bytes;
  image.checksum = Checksum(bytes.data(), bytes.size());
  return image;
}

// Every packet of a whole sequence, request by request.
std::vector<std::vector<Packet>> Requests(PacketSequence& seq) {
  std::vector<std::vector<Packet>> all;
  // Each Next() call yields one request's batch of packets. The guard caps the loop at 1000
  // requests, so a sequence that never reports Finished() fails the size checks instead of
  // hanging.
  for (int guard = 0; guard < 1000 && !seq.Finished(); ++guard) all.push_back(seq.Next());
  return all;
}

std::vector<int> Stages(const std::vector<Packet>& packets) {
  std::vector<int> s;
  for (const Packet& p : packets) s.push_back(p.stage);
  return s;
}

}  // namespace

// 100 bytes make two full 48-byte packets and a 4-byte rest. The three stage-178 packets spread
// over three requests, with stages 176 and 177 riding with the first and 179 with the last.
TEST(FirmwarePackets, HundredByteDspImage) {
  const Bytes image = Counting(100);
  PacketSequence seq;
  seq.Load(ImageOf(ImageKind::kDsp, image), 0x5C);
  const auto requests = Requests(seq);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_TRUE(requests[0].empty());  // the first request after a load queues nothing
  EXPECT_EQ(Stages(requests[1]), (std::vector<int>{176, 177, 178}));
  EXPECT_EQ(Stages(requests[2]), (std::vector<int>{178}));
  EXPECT_EQ(Stages(requests[3]), (std::vector<int>{178, 179}));

  // Stage 176 carries 16 zero bytes, and stage 177 carries four copies of the image's first byte.
  EXPECT_EQ(requests[1][0].payload, Bytes(16, 0));
  EXPECT_EQ(requests[1][1].payload, Bytes(4, image[0]));
  EXPECT_EQ(requests[1][2].payload, Slice(image, 0, 48));
  EXPECT_EQ(requests[2][0].payload, Slice(image, 48, 48));
  // The 4-byte rest is padded to 48 with 0xFF. Stage 179 carries the value passed as Load's second
  // argument. Once finished, Next() yields nothing more.
  EXPECT_EQ(requests[3][0].payload, Padded(Slice(image, 96, 4), 48));
  EXPECT_EQ(requests[3][1].payload, Bytes{0x5C});
  EXPECT_TRUE(seq.Next().empty());
}

TEST(FirmwarePackets, ChecksumSkipsTheFirstFourBytes) {
  Bytes image(64, 0);
  image[0] = 0xAB, image[1] = 0x01, image[3] = 0x77;
  // The first four bytes are set here, yet only bytes from index 4 on change the result, each
  // XORed into it, as the second expectation shows for bytes 4 and 63.
  EXPECT_EQ(Checksum(image.data(), image.size()), 0x12);
  image[4] = 0x03;
  image[63] = 0x30;
  EXPECT_EQ(Checksum(image.data(), image.size()), 0x12 ^ 0x03 ^ 0x30);
}

// Controller images use stages 224 to 227, and both opening packets carry 16 zeros instead of a
// copy of the first byte.
TEST(FirmwarePackets, ControllerImageCarriesItsAddressUnderTheLastBytes) {
  const Bytes image = Counting(100);
  PacketSequence seq;
  seq.Load(ImageOf(ImageKind::kController, image), 0x21);
  const auto requests = Requests(seq);
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(Stages(requests[1]), (std::vector<int>{224, 225, 226}));
  EXPECT_EQ(Stages(requests[3]), (std::vector<int>{226, 227}));
  EXPECT_EQ(requests[1][0].payload, Bytes(16, 0));
  EXPECT_EQ(requests[1][1].payload, Bytes(16, 0));
  EXPECT_EQ(requests[2][0].payload, Slice(image, 48, 48));
  // Four bytes left: they cover the address (88) completely.
  EXPECT_EQ(requests[3][0].payload, Padded(Slice(image, 96, 4), 48));
  EXPECT_EQ(requests[3][1].payload, Bytes{0x21});

  // Six full packets (address 6 x 44 = 0x108) and one byte left: the address
  // shows in the bytes the image leaves.
  const Bytes longer = Counting(6 * 48 + 1);
  seq.Load(ImageOf(ImageKind::kController, longer), 0);
  const auto more = Requests(seq);
  const Packet& last = more.back().front();
  ASSERT_EQ(last.stage, 226);
  // The address lies little-endian in the last packet's first four bytes, under any image bytes
  // left there. 289 bytes leave one byte, so 0x108 shows as 01 00 00 after it, its low byte
  // hidden.
  Bytes expected(48, 0xFF);
  expected[0] = longer.back();
  expected[1] = 0x01, expected[2] = 0x00, expected[3] = 0x00;
  EXPECT_EQ(last.payload, expected);
}

// 96 bytes fill exactly two packets, so no padded packet is sent and 179 follows the second 178 in
// the same request, three requests in all.
TEST(FirmwarePackets, ExactMultipleOfFortyEightNeedsNoPadding) {
  const Bytes image = Counting(96);
  PacketSequence seq;
  seq.Load(ImageOf(ImageKind::kDsp, image), 0);
  const auto requests = Requests(seq);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Stages(requests[2]), (std::vector<int>{178, 179}));
  EXPECT_EQ(requests[2][0].payload, Slice(image, 48, 48));
}

TEST(FirmwareImage, ExtensionsAndSizes) {
  // Extensions match only lowercase .dsp or .contr on the last path component, an empty file is a
  // file error, and only .contr sets the warning. progressRange is the data packet count (size
  // divided by 48, rounded up) plus 3: 1000 bytes give 21 + 3.
  struct Case {
    const char* name;
    size_t size;
    LoadError error;
    ImageKind kind;
    size_t imageSize;
    int progressRange;
    bool warning;
  } cases[] = {
      {"dir/x.dsp", 100, LoadError::kNone, ImageKind::kDsp, 100, 3 + 3, false},
      {"C:\\DataFile\\hand.contr", 1000, LoadError::kNone, ImageKind::kController, 1000, 21 + 3, true},
      {"x.DSP", 100, LoadError::kType, ImageKind::kDsp, 0, 0, false},
      {"x.Contr", 100, LoadError::kType, ImageKind::kDsp, 0, 0, false},
      {"x.bin", 100, LoadError::kType, ImageKind::kDsp, 0, 0, false},
      {"x.dsp.txt", 100, LoadError::kType, ImageKind::kDsp, 0, 0, false},
      {"a.dsp/firmware", 100, LoadError::kType, ImageKind::kDsp, 0, 0, false},
      {"empty.dsp", 0, LoadError::kFile, ImageKind::kDsp, 0, 0, false},
      {"limit.dsp", 262147, LoadError::kNone, ImageKind::kDsp, 262147, 5462 + 3, false},
      // Combined files: the head is the DSP image, whatever the extension.
      {"combined.bin", 262148, LoadError::kFile, ImageKind::kDsp, 0, 0, false},
      {"combined.bin", 262152, LoadError::kFile, ImageKind::kDsp, 0, 0, false},
      {"combined.bin", 262153, LoadError::kNone, ImageKind::kDsp, 1, 1 + 3, false},
      {"combined.contr", 400000, LoadError::kNone, ImageKind::kDsp, 400000 - 262152, 2872 + 3, false},
  };
  // Above 262147 bytes a file is read as combined. Up to 262152 bytes it is a file error; beyond
  // that the image is the file's first size − 262152 bytes, always DSP. For example, 400000 gives
  // 137848 bytes, which is 2872 packets.
  for (const Case& c : cases) {
    const Bytes file = Counting(c.size, 7);
    const LoadResult r = ParseImage(c.name, file.data(), file.size());
    EXPECT_EQ(r.error, c.error) << c.name << " " << c.size;
    // A failed parse carries no image to check, so the remaining expectations are skipped for it.
    if (c.error != LoadError::kNone) continue;
    EXPECT_EQ(r.image.kind, c.kind) << c.name;
    EXPECT_EQ(r.image.bytes, Slice(file, 0, c.imageSize)) << c.name;
    EXPECT_EQ(r.image.progressRange, c.progressRange) << c.name;
    EXPECT_EQ(r.image.checksum, Checksum(file.data(), c.imageSize)) << c.name;
    EXPECT_EQ(r.controllerWarning, c.warning) << c.name;
  }
}

// The loader answers kResend to any stage taken out of order. The results of the two 178 takes are
// not checked; only the final image shows them.
TEST(FirmwareLoaderSim, ChecksOrderAndChecksum) {
  LoaderFaults faults;
  FirmwareLoader loader;
  using V = FirmwareLoader::Verdict;
  EXPECT_EQ(loader.Take(177, Bytes(4, 1), faults).verdict, V::kResend);  // not after 176
  // Stage 176 is answered with restart set.
  EXPECT_TRUE(loader.Take(176, Bytes(16, 0), faults).restart);
  EXPECT_EQ(loader.Take(178, Bytes(48, 1), faults).verdict, V::kResend);  // 177 first
  // Stage 177 is accepted after the configured slow-stage delay.
  EXPECT_EQ(loader.Take(177, Bytes(4, 1), faults).delayMs, faults.slowStageMs);
  Bytes image = Counting(50);
  loader.Take(178, Slice(image, 0, 48), faults);
  loader.Take(178, Padded(Slice(image, 48, 2), 48), faults);
  const uint8_t good = Checksum(image.data(), image.size());
  // A 179 byte that differs from the image's checksum is refused; the right one acknowledges and
  // finishes the update.
  EXPECT_EQ(loader.Take(179, {static_cast<uint8_t>(good ^ 0x40)}, faults).verdict, V::kResend);
  const FirmwareLoader::Answer done = loader.Take(179, {good}, faults);
  EXPECT_EQ(done.verdict, V::kAck);
  EXPECT_TRUE(done.finished);
  // The loader keeps each padded packet whole, so 50 bytes are held as 96.
  EXPECT_EQ(loader.DspImage(), Padded(image, 96));
  EXPECT_EQ(loader.CompletedUpdates(), 1);
}

// An update against the simulator, the owner's side run by the test thread.
class FirmwareUpdateTest : public SimulatorLink {
 protected:
  // The simulated restart and the slow stage each take 100 ms, within the 400 ms restart wait set
  // by Fast().
  FirmwareUpdateTest() {
    SimulatorFaults faults;
    faults.restartMs = 100;
    faults.loader.slowStageMs = 100;
    sim->SetFaults(faults);
    // written is shared with whatever thread calls the observer, so both this lambda and
    // WrittenStages take writtenMutex.
    update.SetPacketObserver([this](int stage, const Bytes& payload) {
      std::lock_guard<std::mutex> hold(writtenMutex);
      written.push_back({stage, payload});
    });
  }
  ~FirmwareUpdateTest() override {
    for (const std::string& f : files) std::remove(f.c_str());
  }

  static UpdateTimings Fast() {
    UpdateTimings t;
    t.restartWaitMs = 400;
    t.searchMs = 300;
    return t;
  }

  // Names carry the process id so concurrent runs don't collide, and each path is kept for the
  // destructor to delete.
  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("fw-" + std::to_string(::getpid()) + "-" + name)).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    files.push_back(path);
    return path;
  }

  // Loads, connects and runs the update until it is done or failed.
  LinkOutcome Run(const Bytes& image, const char* name = "image.dsp") {
    // A failed load returns kNone and a failed search returns kLinkLost. Otherwise events are
    // pumped for up to 20 s, each noted in seen, statuses or progress before HandleLinkEvent
    // handles it.
    if (!update.Load(WriteFile(name, image))) return LinkOutcome::kNone;
    if (!update.SearchAndOpen(nullptr)) return LinkOutcome::kLinkLost;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      auto e = events.WaitNext(100ms);
      if (!e) continue;
      seen.push_back(e->msg);
      if (e->msg == WM_LINK_UPDATE_STATUS) statuses.push_back(static_cast<UpdateStatus>(e->wParam));
      if (e->msg == WM_LINK_UPDATE_PROGRESS) progress = static_cast<int>(e->wParam);
      const LinkOutcome o = HandleLinkEvent(link, *e);
      // Only success or a lost link ends the run early; running out of time returns kNone.
      if (o == LinkOutcome::kUpdateDone || o == LinkOutcome::kLinkLost) return o;
    }
    return LinkOutcome::kNone;
  }

  std::vector<int> WrittenStages() {
    std::lock_guard<std::mutex> hold(writtenMutex);
    std::vector<int> s;
    for (const auto& w : written) s.push_back(w.first);
    return s;
  }

  FirmwareUpdate update{link, Fast()};
  std::vector<std::string> files;
  std::mutex writtenMutex;
  std::vector<std::pair<int, Bytes>> written;
  std::vector<UpdateStatus> statuses;
  int progress = 0;
};

TEST_F(FirmwareUpdateTest, DspUpdateEndsWithTheImageInTheSimulator) {
  g_bChinese = 0;
  const Bytes image = Counting(100, 3);
  ASSERT_EQ(Run(image), LinkOutcome::kUpdateDone);
  // 100 bytes are three data packets, so 178 is written three times and the simulator holds them
  // whole, 144 bytes.
  EXPECT_EQ(WrittenStages(), (std::vector<int>{176, 177, 178, 178, 178, 179}));
  EXPECT_EQ(sim->LoadedDspImage(), Padded(image, 144));
  EXPECT_EQ(sim->CompletedUpdates(), 1);
  EXPECT_EQ(sim->FirmwareNote(), "firmware updated 1 time");
  EXPECT_EQ(sim->Identity(), ProcessorSimulator::kDefaultIdentity);
  EXPECT_EQ(statuses, (std::vector<UpdateStatus>{UpdateStatus::kReady, UpdateStatus::kProgramming,
                                                 UpdateStatus::kUpdated}));
  EXPECT_STREQ(StatusText(statuses.back()), "Update successfully!");
  EXPECT_STREQ(CompletedText(), "Update successfully!");
  // Six packets written give six progress steps.
  EXPECT_EQ(progress, 6);
  EXPECT_FALSE(link.IsConnected());
  EXPECT_FALSE(update.IsRunning());
  EXPECT_TRUE(update.IsDone());
}

// The progress range is one step per packet, so the bar ends full whatever
// the image's size (a range of size / 48 + 6 stopped at 75 % for 100 bytes).
TEST_F(FirmwareUpdateTest, ProgressEndsFullForEverySize) {
  // The same update object runs every size in turn. written and progress are reset first, so each
  // size is judged on its own run. The sizes 1, 47, 48 and 49 straddle one packet's edge.
  for (size_t size : {1, 47, 48, 49, 100, 2400, 262147}) {
    {
      std::lock_guard<std::mutex> hold(writtenMutex);
      written.clear();
    }
    progress = 0;
    ASSERT_EQ(Run(Counting(size)), LinkOutcome::kUpdateDone) << size;
    EXPECT_EQ(progress, update.ProgressRange()) << size;
    EXPECT_EQ(static_cast<int>(WrittenStages().size()), update.ProgressRange()) << size;
  }
}

// 130 bytes are three controller packets, stored as 144. g_bChinese set to 1 switches the texts
// and is reset so the later check sees English.
TEST_F(FirmwareUpdateTest, ControllerUpdateRunsItsOwnStages) {
  g_bChinese = 1;
  const Bytes image = Counting(130);
  ASSERT_EQ(Run(image, "hand.contr"), LinkOutcome::kUpdateDone);
  EXPECT_EQ(WrittenStages(), (std::vector<int>{224, 225, 226, 226, 226, 227}));
  EXPECT_EQ(sim->LoadedControllerImage().size(), 144u);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), UpdateStatus::kCleaning);  // while 225 is in flight
  EXPECT_STREQ(StatusText(statuses.back()), "DSP更新完成!");
  g_bChinese = 0;
  EXPECT_EQ(StatusText(UpdateStatus::kTransfer), nullptr);  // English keeps its line
}

// After stage 176 the simulator unplugs while restarting. The link must treat that removal as part
// of the update: OnDeviceRemoval returns false, and the update reaches WM_LINK_UPDATE_DONE with no
// WM_LINK_FAILURE.
TEST_F(FirmwareUpdateTest, RemovalAfterStage176IsIgnoredAndTheDeviceComesBack) {
  ASSERT_TRUE(update.Load(WriteFile("a.dsp", Counting(60))));
  ASSERT_TRUE(update.SearchAndOpen(nullptr));
  ASSERT_TRUE(WaitFor([&] { return !sim->IsPlugged(); }));
  EXPECT_FALSE(link.OnDeviceRemoval(SimHidBackend::kPath));
  EXPECT_TRUE(update.IsRunning());
  seen.clear();
  EXPECT_TRUE(RunUntil(WM_LINK_UPDATE_DONE));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), WM_LINK_FAILURE), 0);
}

// With neverReturn set, the processor stays away after stage 176, so nothing more is written and
// the update ends as a lost link.
TEST_F(FirmwareUpdateTest, ProcessorThatNeverComesBackFails) {
  auto faults = sim->Faults();
  faults.neverReturn = true;
  sim->SetFaults(faults);
  EXPECT_EQ(Run(Counting(60)), LinkOutcome::kLinkLost);
  EXPECT_EQ(WrittenStages(), (std::vector<int>{176}));
  g_bChinese = 0;
  EXPECT_STREQ(UnableToConnectText(), "unable to connect");
  EXPECT_FALSE(update.IsRunning());
}

// 60 bytes are two data packets; refusing stage 178 once adds a third 178 write, the repeat.
TEST_F(FirmwareUpdateTest, RefusedPacketIsWrittenOnceMore) {
  auto faults = sim->Faults();
  faults.loader.refuseStage = 178;
  faults.loader.refuseTimes = 1;
  sim->SetFaults(faults);
  ASSERT_EQ(Run(Counting(60)), LinkOutcome::kUpdateDone);
  EXPECT_EQ(WrittenStages(), (std::vector<int>{176, 177, 178, 178, 178, 179}));
  EXPECT_EQ(progress, 5);  // a refused packet does not count
}

// Stage 177 is refused every time; the update writes it twice and then gives up, so the loader
// never completes.
TEST_F(FirmwareUpdateTest, PacketRefusedTwiceFailsTheUpdate) {
  auto faults = sim->Faults();
  faults.loader.refuseStage = 177;
  faults.loader.refuseTimes = 100;
  sim->SetFaults(faults);
  EXPECT_EQ(Run(Counting(60)), LinkOutcome::kLinkLost);
  EXPECT_EQ(WrittenStages(), (std::vector<int>{176, 177, 177}));
  EXPECT_EQ(sim->CompletedUpdates(), 0);
}

// A stall on 179 means no answer at all, so the update fails only once 179's read times out.
TEST_F(FirmwareUpdateTest, StalledStageTimesOut) {
  auto faults = sim->Faults();
  faults.loader.stallStage = 179;
  sim->SetFaults(faults);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(Counting(60)), LinkOutcome::kLinkLost);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2000ms);  // 179's read time-out
  EXPECT_EQ(WrittenStages().back(), 179);
}

// With the simulator unplugged, the search finds nothing: the searching callback runs once, and
// nothing is left running or connected.
TEST_F(FirmwareUpdateTest, NoDeviceWithinTheSearchTime) {
  sim->Unplug();
  ASSERT_TRUE(update.Load(WriteFile("a.dsp", Counting(60))));
  int searching = 0;
  EXPECT_FALSE(update.SearchAndOpen([&] { ++searching; }));
  EXPECT_EQ(searching, 1);
  EXPECT_FALSE(update.IsRunning());
  EXPECT_FALSE(link.IsConnected());
}

// Each load shows one message. A missing file is a file error and an uppercase extension a type
// error, while a .contr file loads but warns about the hand controller.
TEST_F(FirmwareUpdateTest, BadFilesAreRefusedWithTheirMessages) {
  RecordingNotifier recorder;
  g_bChinese = 0;
  EXPECT_FALSE(update.Load("/nonexistent/x.dsp"));
  EXPECT_FALSE(update.Load(WriteFile("upper.DSP", Counting(10))));
  EXPECT_TRUE(update.Load(WriteFile("hand.contr", Counting(10))));
  ASSERT_EQ(recorder.shown.size(), 3u);
  EXPECT_EQ(recorder.shown[0], "Hex File error!");
  EXPECT_EQ(recorder.shown[1], "Wrong type of update file! (.dsp or .contr)");
  EXPECT_NE(recorder.shown[2].find("Before updating the hand controller"), std::string::npos);
  // 10 bytes are one packet, plus the three stages around the data.
  EXPECT_EQ(update.ProgressRange(), 1 + 3);
  g_bChinese = 1;
  EXPECT_FALSE(update.Load(WriteFile("upper.DSP", Counting(10))));
  EXPECT_EQ(recorder.shown.back(), "升级文件类型错误！");
  g_bChinese = 0;
}

// A path naming no regular file is a file error at once, never a wait.
// (FIFOs and device nodes are POSIX's.)
#ifndef _WIN32
TEST_F(FirmwareUpdateTest, FoldersFifosAndDevicesAreFileErrors) {
  // Each path comes from WriteFile so the destructor removes it, then is replaced: by a folder, by
  // a FIFO with no writer (which an open for reading would block on), and by a link to /dev/zero,
  // which never ends.
  RecordingNotifier recorder;
  g_bChinese = 0;
  const std::string folder = WriteFile("folder.dsp", {});
  std::filesystem::remove(folder);
  std::filesystem::create_directory(folder);
  const std::string fifo = WriteFile("fifo.dsp", {});
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = WriteFile("zero.dsp", {});
  std::filesystem::remove(zero);
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& path : {folder, fifo, zero}) EXPECT_FALSE(update.Load(path)) << path;
  EXPECT_EQ(recorder.shown, std::vector<std::string>(3, "Hex File error!"));
  std::filesystem::remove(folder);
}
#endif

// RestoreFactorySettings refuses without a link. Once connected, it runs a batch that clears slot
// names and leaves the default identity.
TEST_F(FirmwareUpdateTest, FactoryResetNeedsALinkAndReachesTheProcessor) {
  sim->SetSlotName(3, "Mine");
  EXPECT_FALSE(RestoreFactorySettings(link));  // not connected
  ASSERT_TRUE(ConnectAndReadBack());
  ASSERT_TRUE(RestoreFactorySettings(link));
  EXPECT_TRUE(RunUntil(WM_LINK_BATCH_DONE));
  EXPECT_EQ(sim->SlotName(3), "");
  EXPECT_EQ(sim->Identity(), ProcessorSimulator::kDefaultIdentity);
}
