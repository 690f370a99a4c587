// tunerctl type, link and routing against the simulator: each change is read
// back from the simulated processor's memory by a later run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

#include "tests/tuner/cli/TunerctlRun.h"

namespace {

std::vector<int> Routing(const nlohmann::json& dump, int ch) {
  return dump["channels"][ch]["routing"].get<std::vector<int>>();
}

}  // namespace

TEST(TunerctlChannelSetup, TypesLinkAndRoutingReachTheProcessor) {
  SimulatedProcessor p("channel-setup.sim");
  ASSERT_EQ(p.Run("type reset empty").status, 0);
  nlohmann::json d = p.Dump();
  EXPECT_EQ(d["speaker_types"], nlohmann::json(std::vector<int>(10, 0)));
  EXPECT_EQ(Routing(d, 4), std::vector<int>(16, 0)) << "Empty silences every channel";

  ASSERT_EQ(p.Run("type set 1 1").status, 0);
  ASSERT_EQ(p.Run("type set 2 7").status, 0);
  d = p.Dump();
  EXPECT_EQ(d["speaker_types"][0], 1);
  EXPECT_EQ(d["channels"][0]["highpass"]["frequency"], 2200);
  EXPECT_EQ(Routing(d, 1), (std::vector<int>{0, 100, 0, 0, 0, 0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 0}));

  const ProgramRun refused = p.Run("type set 3 4", true);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("CH1"), std::string::npos) << refused.out;

  ASSERT_EQ(p.Run("routing set 3 12 64").status, 0);
  EXPECT_EQ(Routing(p.Dump(), 2)[11], 64);
}

TEST(TunerctlChannelSetup, LinkCopiesTheChosenSideAndRefusesWithoutPairs) {
  SimulatedProcessor p("channel-setup.sim");
  ASSERT_EQ(p.Run("type reset empty").status, 0);
  const ProgramRun none = p.Run("link --from left", true);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("No channels can be linked!"), std::string::npos);

  ASSERT_EQ(p.Run("type set 1 1").status, 0);
  ASSERT_EQ(p.Run("type set 2 7").status, 0);
  ASSERT_EQ(p.Run("routing set 1 5 30").status, 0);
  const std::vector<int> rightMix = Routing(p.Dump(), 1);
  const ProgramRun linked = p.Run("link --from left");
  ASSERT_EQ(linked.status, 0);
  EXPECT_EQ(linked.out, "CH1 -> CH2\n");
  const nlohmann::json d = p.Dump();
  EXPECT_EQ(d["channels"][1]["highpass"], d["channels"][0]["highpass"]);
  EXPECT_EQ(d["channels"][1]["bands"], d["channels"][0]["bands"]);
  EXPECT_EQ(Routing(d, 1), rightMix) << "the right channel keeps its own inputs";
}

TEST(TunerctlChannelSetup, WrongUsage) {
  for (const char* args : {"type set 11 1", "type set 1 25", "routing set 1 17 5", "routing set 1 1 101",
                           "link --from up", "type reset all"}) {
    EXPECT_EQ(Tunerctl(std::string("--simulator ") + args).status, 2) << args;
  }
}
