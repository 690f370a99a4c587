// tunerctl measure through the simulated processor and the virtual car, and
// measure show on what it wrote.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/tuner/cli/TunerctlRun.h"

namespace {

namespace fs = std::filesystem;

TEST(MeasureCommandsTest, MeasuresThroughTheVirtualCarAndShowsTheResult) {
  const std::string dir = TempPath("measure-cli");
  fs::remove_all(dir);
  const ProgramRun run = Tunerctl("--simulator measure --virtual-car --channels 2,3 --sweep-seconds 1 --out " + dir, true);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("CH3, position 1: sweep"), std::string::npos) << run.out;
  for (const char* file : {"summary.json", "CH2-p1.wav", "CH3-p1.wav", "CH2.txt", "CH3-grid.txt"}) {
    EXPECT_TRUE(fs::exists(fs::path(dir) / file)) << file;
  }
  const ProgramRun json = Tunerctl("measure show " + dir + " --json");
  ASSERT_EQ(json.status, 0);
  const nlohmann::json summary = nlohmann::json::parse(json.out);
  EXPECT_EQ(summary["reference_channel"], 1);
  ASSERT_EQ(summary["channels"].size(), 2u);
  EXPECT_EQ(summary["channels"][1]["channel"], 3);
  EXPECT_GT(summary["channels"][1]["positions"][0]["snr_db"].get<double>(), 40);
  const ProgramRun csv = Tunerctl("measure show " + dir + " --csv");
  EXPECT_EQ(csv.out.rfind("channel,arrival_ms,relative_arrival_ms,position,peak_dbfs,snr_db\nCH2,", 0), 0u) << csv.out;
  fs::remove_all(dir);
}

TEST(MeasureCommandsTest, RefusalsSaveNothing) {
  const std::string dir = TempPath("measure-cli-bad");
  const std::string calibration = TempPath("measure-cli-cal");
  std::ofstream(calibration) << "Sens Factor =-1dB\nthis is no calibration\n";
  const struct {
    std::string args;
    int status;
    const char* message;
  } cases[] = {
      {"--simulator measure --virtual-car --channels 2 --calibration " + calibration + " --out " + dir, 1,
       "not a microphone calibration"},
      {"measure --virtual-car --channels 2 --out " + dir, 2, "add --simulator"},
      {"--simulator measure --virtual-car --out " + dir, 2, "--channels and --out are required"},
      {"--simulator measure --virtual-car --channels 2 --positions 9 --out " + dir, 2, "microphone positions"},
      {"measure show " + dir, 1, "no measurement"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir);
    const ProgramRun run = Tunerctl(c.args, true);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.message), std::string::npos) << c.args << "\n" << run.out;
    EXPECT_FALSE(fs::exists(fs::path(dir) / "summary.json")) << c.args;
  }
  fs::remove(calibration);
}

}  // namespace
