// tunerctl run as a program, against the simulator and against no device.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/tuner/cli/TunerctlRun.h"
#include "tuner/device/DeviceLock.h"
#include "tuner/sim/ProcessorSimulator.h"

TEST(Tunerctl, DumpJsonDescribesTheLiveSettings) {
  const ProgramRun r = Tunerctl("--simulator dump --json");
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["identification"], "DSD-770-31EQ-V3.0");
  EXPECT_EQ(j["system"]["master_volume"], 60);
  EXPECT_EQ(j["speaker_types"].size(), 10u);
  EXPECT_EQ(j["speaker_type_names"][9], "Subwoofer");
  EXPECT_EQ(j["slots"].size(), 6u);
  ASSERT_EQ(j["channels"].size(), 10u);
  const auto& ch = j["channels"][0];
  EXPECT_EQ(ch["gain_code"], 60);
  EXPECT_EQ(ch["lowpass"]["frequency"], 20000);
  EXPECT_EQ(ch["limiter"]["threshold"], 360);
  EXPECT_EQ(ch["routing"].size(), 16u);
  ASSERT_EQ(ch["bands"].size(), 31u);
  EXPECT_EQ(ch["bands"][25]["frequency"], 6299);
  EXPECT_EQ(ch["bands"][25]["gain_code"], 600);
  EXPECT_DOUBLE_EQ(double(ch["bands"][25]["q"]), 4.499);
}

TEST(Tunerctl, StateFileKeepsTheVirtualProcessorBetweenRuns) {
  const std::string state = TempPath("tunerctl-state-");
  {
    ProcessorSimulator sim;
    sim.SetSlotName(4, "Night drive");
    sim.SetStatus(33, 1, 2);
    ASSERT_TRUE(sim.Save(state));
  }
  const ProgramRun r = Tunerctl("--simulator=" + state + " dump --json");
  ASSERT_EQ(r.status, 0);
  const auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["slots"][3], "Night drive");
  EXPECT_EQ(j["system"]["master_volume"], 33);
  EXPECT_EQ(j["system"]["source"], 2);

  std::FILE* f = std::fopen(state.c_str(), "wb");
  std::fputs("not a state", f);
  std::fclose(f);
  const ProgramRun bad = Tunerctl("--simulator=" + state + " dump", true);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.out.find("error for file!"), std::string::npos);
  std::filesystem::remove(state);
  std::filesystem::remove(state + ".lock");
}

TEST(Tunerctl, AProcessorHeldByAnotherProgramIsRefusedAsInUse) {
  const std::string state = TempPath("tunerctl-held-");
  ASSERT_TRUE(ProcessorSimulator().Save(state));
  {
    // This test stands for the other program: it holds the processor's lock.
    std::unique_ptr<DeviceLock> other;
    ASSERT_EQ(DeviceLock::TakeFile(state + ".lock", &other), DeviceLock::Outcome::kLocked);
    const ProgramRun held = Tunerctl("--simulator=" + state + " identify", true);
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(held.out, "the processor is in use by another program\n");
  }
  EXPECT_EQ(Tunerctl("--simulator=" + state + " identify").status, 0);
  std::filesystem::remove(state);
  std::filesystem::remove(state + ".lock");
}

// Whatever the path names, only a regular file holding a state is read: the
// rest is refused at once, and left as it was.
TEST(Tunerctl, StateFileThatIsNoStateIsRefusedAtOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = TempPath("tunerctl-states-");
  fs::create_directories(dir / "folder.sim");
  ASSERT_EQ(mkfifo((dir / "fifo.sim").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.sim");
  std::vector<uint8_t> longer = ProcessorSimulator().State();
  longer.push_back(0);
  std::FILE* f = std::fopen((dir / "long.sim").c_str(), "wb");
  std::fwrite(longer.data(), 1, longer.size(), f);
  std::fclose(f);

  for (const char* name : {"folder.sim", "fifo.sim", "zero.sim", "long.sim"}) {
    SCOPED_TRACE(name);
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun r = Tunerctl("--simulator=" + (dir / name).string() + " dump", true);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("error for file!"), std::string::npos);
  }
  EXPECT_TRUE(fs::is_fifo(dir / "fifo.sim"));
  EXPECT_TRUE(fs::is_symlink(dir / "zero.sim"));
  EXPECT_EQ(fs::file_size(dir / "long.sim"), longer.size());
  fs::remove_all(dir);
}

TEST(Tunerctl, NoDeviceFailsClearlyAndQuickly) {
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun r = Tunerctl("dump", true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("no processor found on USB"), std::string::npos) << r.out;
  const ProgramRun zh = Tunerctl("--chinese identify", true);
  EXPECT_NE(zh.out.find("USB 上未找到处理器"), std::string::npos) << zh.out;
  const ProgramRun devices = Tunerctl("devices", true);
  EXPECT_EQ(devices.status, 1);
  EXPECT_EQ(devices.out, "no processor found on USB\n");
}

TEST(Tunerctl, IdentifyTableAndHelp) {
  EXPECT_EQ(Tunerctl("--simulator identify").out, "DSD-770-31EQ-V3.0\n");
  const ProgramRun table = Tunerctl("--simulator dump");
  EXPECT_EQ(table.status, 0);
  EXPECT_NE(table.out.find("CH10 Subwoofer"), std::string::npos);
  const ProgramRun help = Tunerctl("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"devices", "identify", "dump", "--json", "--simulator", "--chinese"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(Tunerctl("frobnicate").status, 2);
}

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A processor whose CH1 has a shelf of each slope, the steepest high-pass
// and its low-pass switched off.
void WriteSlopesState(const std::string& state) {
  using namespace layout;
  ProcessorSimulator sim;
  std::vector<uint8_t> record = sim.ChannelRecord(0, 0);
  const struct {
    int band, type, slope;
  } shelves[] = {{0, 1, 1}, {1, 2, 0}};
  for (const auto& shelf : shelves) {
    record[shelf.band * kBandRecordSize + kBandType] = static_cast<uint8_t>(shelf.type);
    record[shelf.band * kBandRecordSize + kBandSlope] = static_cast<uint8_t>(shelf.slope);
  }
  constexpr size_t kHighPassSlope = kCrossover + 3, kLowPassSlope = kCrossover + 7;
  record[kHighPassSlope] = 7;
  record[kLowPassSlope] = 8;
  sim.SetChannelRecord(0, 0, record);
  ASSERT_TRUE(sim.Save(state));
}

}  // namespace

// What tunerctl tells a user is complete and said once: help, the dump's
// slopes, a type set to the type a channel has, a name cut to a preset
// name's width, the firmware's result and its bar at a terminal.
TEST(Tunerctl, WhatItPrintsIsCompleteAndSaidOnce) {
  SimulatedProcessor p("tunerctl-said-once.sim");
  WriteSlopesState(p.state);
  const nlohmann::json before = p.Dump();
  const int ownType = before["speaker_types"][9];
  const std::string image = TempPath("said-once-fw") + ".dsp", controller = TempPath("said-once-fw") + ".contr";
  for (const std::string& file : {image, controller}) std::ofstream(file, std::ios::binary) << std::string(300, '\x05');
  enum class Seen { kStdout, kBoth, kTerminal };
  struct Case {
    const char* what;
    std::string args;
    Seen seen;
    std::vector<std::string> present;
    std::vector<std::string> once;  // present exactly once
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"help", "--help", Seen::kStdout, {},
       {"  0  done", "  1  refused", "  2  wrong usage", "0 Empty,", "23 R-Subwoofer", "24 Subwoofer"}, {}},
      {"type help", "type set --help", Seen::kStdout, {}, {"  2  wrong usage", "7 FR-Tweeter"}, {}},
      {"dump", "dump", Seen::kStdout, {"  peaking     -          no\n"},
       {"high-pass 20 Hz Bessel 48 dB/oct, low-pass 20000 Hz Bessel off\n",
        "     1      20    0.0  4.499  low shelf   12 dB/oct  no\n",
        "     2      26    0.0  4.499  high shelf  6 dB/oct   no\n"},
       {"slope 3", "slope 8"}},
      {"type set to its own type", "type set 10 " + std::to_string(ownType), Seen::kBoth, {},
       {"CH10: " + std::to_string(ownType) + " "}, {"not available"}},
      {"name cut", "slot store 4 'Evening drive long'", Seen::kBoth, {},
       {"The name is too long; it was cut to \"Evening drive\""}, {}},
      {"firmware at a terminal", "firmware " + image, Seen::kTerminal, {},
       {"Update successfully!", "Programming......", "] 100%\r\n"}, {}},
      {"controller firmware", "firmware " + controller, Seen::kStdout, {},
       {"Update successfully!", "Programming......"}, {"DSP end of the update!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string args = "--simulator=" + p.state + " " + c.args;
    const ProgramRun r = c.seen == Seen::kTerminal ? TunerctlOnTerminal(args) : Tunerctl(args, c.seen == Seen::kBoth);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const std::string& text : c.present) EXPECT_NE(Count(r.out, text), 0u) << text << " in\n" << r.out;
    for (const std::string& text : c.once) EXPECT_EQ(Count(r.out, text), 1u) << text << " in\n" << r.out;
    for (const std::string& text : c.absent) EXPECT_EQ(Count(r.out, text), 0u) << text << " in\n" << r.out;
  }
  const nlohmann::json after = p.Dump();
  EXPECT_EQ(after["channels"], before["channels"]) << "its own type again changes nothing";
  EXPECT_EQ(after["speaker_types"], before["speaker_types"]);
  EXPECT_EQ(after["slots"][3], "Evening drive") << "stored as it was shown";
  for (const std::string& file : {image, controller}) std::remove(file.c_str());
}
