// tunerctl curve, sum and align against the simulator.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tuner/cli/TunerctlRun.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// The factory table has CH1 FL-Tweeter and CH5 FL-Woofer.
TEST(TunerctlAcoustics, AlignSetsTheNearerSpeakersDelay) {
  SimulatedProcessor p("align.sim");
  const ProgramRun run = p.Run("align --distance FL-Tweeter=100 --distance fl-woofer=130");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "CH1 FL-Tweeter: 100 cm, delay 0.875 ms (code 42)\n"
            "CH5 FL-Woofer: 130 cm, delay 0.000 ms (code 0)\n");
  EXPECT_EQ(p.Channel(0)["delay_code"], 42);
  EXPECT_EQ(p.Channel(4)["delay_code"], 0);

  // Colder air: the same distances ask for more.
  ASSERT_EQ(p.Run("align --distance CH1=100 --distance CH5=130 --temperature -10").status, 0);
  EXPECT_EQ(p.Channel(0)["delay_code"], 44);
}

TEST(TunerctlAcoustics, AlignRefusesWhatItCannotPlace) {
  SimulatedProcessor p("align.sim");
  const struct {
    const char* args;
    int status;
    const char* says;
  } cases[] = {
      {"align --distance C-Tweeter=100", 1, "no channel is at position C-Tweeter"},
      {"align --distance CH1=100 --distance FL-Tweeter=90", 1, "CH1 has two distances"},
      {"align --distance CH1=-5", 2, "POSITION=CM"},
      {"align --distance CH1", 2, "POSITION=CM"},
      {"align --distance CH1=12cm", 2, "POSITION=CM"},
      {"align --distance CH1=100 --temperature 70", 2, "--temperature"},
      {"sum 1 1", 2, "each channel once"},
      {"sum 1 11", 2, "CH"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = p.Run(c.args, true);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
  }
  EXPECT_EQ(p.Channel(0)["delay_code"], 0) << "nothing refused is set";
}

// One channel at 0 dB gain sums to its own curve; the delay shows as phase.
TEST(TunerctlAcoustics, CurveAndSumAgree) {
  SimulatedProcessor p("curve.sim");
  ASSERT_EQ(p.Run("align --distance CH1=100 --distance CH5=130").status, 0);
  const std::vector<std::string> curve = Lines(p.Run("curve 1 --phase --csv").out);
  ASSERT_EQ(curve.size(), 242u);
  EXPECT_EQ(curve[0], "frequency_hz,CH1_db,CH1_deg");
  // 0.875 ms at 1 kHz: -315 degrees, shown as +45.
  EXPECT_EQ(curve[137], "1000.0,0.00,45.00");

  const nlohmann::json sum = nlohmann::json::parse(p.Run("sum 1 --json").out);
  EXPECT_EQ(sum["channels"], nlohmann::json({1}));
  ASSERT_EQ(sum["db"].size(), 241u);
  EXPECT_EQ(sum["frequency_hz"][136], 1000.0);
  EXPECT_EQ(sum["degrees"][136], 45.0);
  EXPECT_EQ(sum["db"][136], 0.0);

  // Two equal speakers half a period apart at some frequency cancel there,
  // and the text and CSV forms carry the same numbers as the JSON.
  const nlohmann::json pair = nlohmann::json::parse(p.Run("sum 1 5 --json").out);
  const std::vector<std::string> csv = Lines(p.Run("sum 1 5 --csv").out);
  ASSERT_EQ(csv.size(), 242u);
  EXPECT_EQ(csv[0], "frequency_hz,sum_db,sum_deg");
  char row[64];
  std::snprintf(row, sizeof row, "%.1f,%.2f,%.2f", pair["frequency_hz"][50].get<double>(),
                pair["db"][50].get<double>(), pair["degrees"][50].get<double>());
  EXPECT_EQ(csv[51], row);
  EXPECT_EQ(Lines(p.Run("curve 1").out).size(), 242u);
}
