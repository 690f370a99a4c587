// tunerctl set, band and eq mode against the simulator: each value is read
// back from the simulated processor's memory by a later run, and what is
// refused changes nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/tuner/cli/TunerctlRun.h"

TEST(TunerctlValues, EveryChannelAndBandValueReachesTheProcessor) {
  SimulatedProcessor p("values.sim");
  const ProgramRun set = p.Run(
      "set 3 gain -6dB delay 1.25 mute on polarity inverted hp-type butterworth hp-slope 24 hp 80 lp 8000Hz "
      "lp-slope off limiter -10 attack 5 release 8");
  ASSERT_EQ(set.status, 0) << set.out;
  EXPECT_EQ(set.out,
            "CH3: gain -6 dB, delay 1.250 ms, mute on, polarity inverted, hp-type butterworth, hp-slope 24, hp 80 Hz, "
            "lp 8000 Hz, lp-slope off, limiter -10.0 dBu, attack 5 ms, release 8\n");
  nlohmann::json ch = p.Channel(2);
  EXPECT_EQ(ch["gain_code"], 54);
  EXPECT_EQ(ch["delay_code"], 60);
  EXPECT_EQ(ch["sound_on"], 0);
  EXPECT_EQ(ch["phase"], 1);
  EXPECT_EQ(ch["highpass"], (nlohmann::json{{"type", 2}, {"slope", 3}, {"frequency", 80}}));
  EXPECT_EQ(ch["lowpass"]["frequency"], 8000);
  EXPECT_EQ(ch["lowpass"]["slope"], 8);
  EXPECT_EQ(ch["limiter"], (nlohmann::json{{"threshold", 200}, {"attack", 11}, {"release", 3}}));

  // A high-pass raised above the old low-pass, given with its new one, is not cut to the old one.
  ASSERT_EQ(p.Run("set 3 hp 9000 lp 12000").status, 0);
  EXPECT_EQ(p.Channel(2)["highpass"]["frequency"], 9000);

  ASSERT_EQ(p.Run("band 3 5 freq 1000 gain -3.5 q 1.414").status, 0);
  ASSERT_EQ(p.Run("band 3 6 type low-shelf freq 500 slope 12 gain 4").status, 0);
  ch = p.Channel(2);
  EXPECT_EQ(ch["bands"][4]["frequency"], 1000);
  EXPECT_EQ(ch["bands"][4]["gain_db"], -3.5);
  EXPECT_EQ(ch["bands"][4]["q"], 1.414);
  EXPECT_EQ(ch["bands"][5]["type"], 1);
  EXPECT_EQ(ch["bands"][5]["slope"], 1);
  EXPECT_EQ(ch["bands"][5]["frequency"], 500);
  EXPECT_EQ(p.Channel(3)["bands"][4]["gain_db"], 0) << "no link: CH4 keeps its band";
}

TEST(TunerctlValues, OutOfRangeAndMalformedValuesAreRefusedAndChangeNothing) {
  SimulatedProcessor p("values.sim");
  ASSERT_EQ(p.Run("set 3 hp 100 lp 5000").status, 0);
  const nlohmann::json before = p.Dump();
  const struct {
    std::string args;
    int status;
    const char* says;
  } cases[] = {
      {"set 3 gain -70", 1, "CH3 gain -70 dB is out of range: allowed -60 to 0 dB"},
      {"set 3 gain -6 delay 25", 1, "allowed 0.000 to 20.000 ms"},
      {"set 3 attack 0.1", 1, "allowed 0.3 to 100 ms"},
      {"set 3 limiter 7dBu", 1, "allowed -30.0 to 6.0 dBu"},
      {"set 3 hp 6000", 1, "CH3 hp 6000 Hz is out of range: allowed 20 to 5000 Hz (at most the low-pass)"},
      {"set 3 lp 50", 1, "allowed 100 to 20000 Hz (at least the high-pass)"},
      {"band 3 5 gain 25", 1, "CH3 band 5 gain 25 dB is out of range: allowed -20.0 to 20.0 dB"},
      {"band 3 5 q 100", 1, "allowed 0.404 to 16.027"},
      {"band 3 5 type low-shelf freq 5000", 1, "allowed 20 to 2000 Hz (a low shelf)"},
      {"band 3 25 type low-shelf", 1, "cannot be a low shelf (at most 2000 Hz): give its freq too"},
      {"band 3 5 slope 12", 1, "a slope is a shelf's"},
      {"band 3 5 bypass off", 1, "no gain to return to"},
      {"set 3 gain", 2, "expected KEY VALUE pairs"},
      {"set 3 gain loud", 2, "gain takes a number (dB): loud"},
      {"set 3 gain -6Hz", 2, "gain takes a number (dB)"},
      {"set 3 gain -1" + std::string(400, '0'), 2, "gain takes a number (dB)"},  // beyond a double
      {"set 3 volume 3", 2, "unknown key volume"},
      {"set 3 delay 1 delay 2", 2, "delay is given twice"},
      {"set 3 mute maybe", 2, "mute takes on|off: maybe"},
      {"band 3 5 type notch", 2, "peaking|low-shelf|high-shelf"},
      {"set 11 gain -6", 2, "CH"},
      {"band 3 32 gain 1", 2, "B"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = p.Run(c.args, true);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
  }
  EXPECT_TRUE(p.Dump() == before) << "a refused command changed the processor";
}

// The factory table pairs CH1 (FL-Tweeter) with CH2 (FR-Tweeter).
TEST(TunerctlValues, LinkedEditsFollowTheWindowsLinkRule) {
  SimulatedProcessor p("values.sim");
  const ProgramRun run = p.Run("set 1 gain -6 delay 1 --linked");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "CH1: gain -6 dB, delay 1.000 ms\nlinked: CH2\n");
  ASSERT_EQ(p.Run("band 1 3 gain 4 --linked").status, 0);
  ASSERT_EQ(p.Run("band 1 4 gain 2").status, 0);
  const nlohmann::json d = p.Dump();
  EXPECT_EQ(d["channels"][1]["gain_code"], 54);
  EXPECT_EQ(d["channels"][1]["delay_code"], 0) << "the delay stays the channel's own";
  EXPECT_EQ(d["channels"][1]["bands"][2]["gain_db"], 4);
  EXPECT_EQ(d["channels"][1]["bands"][3]["gain_db"], 0) << "without --linked only CH1";
}

TEST(TunerctlValues, GraphicModeFixesTheBandsShapeAndBypassIsTold) {
  SimulatedProcessor p("values.sim");
  ASSERT_EQ(p.Run("band 3 5 gain 3").status, 0);
  ASSERT_EQ(p.Run("eq mode 3 geq").status, 0);
  nlohmann::json ch = p.Channel(2);
  EXPECT_EQ(ch["eq_mode"], 1);
  EXPECT_EQ(ch["bands"][4]["gain_db"], 0) << "the mode change resets the bands";
  const ProgramRun shape = p.Run("band 3 5 freq 1000", true);
  EXPECT_EQ(shape.status, 1);
  EXPECT_NE(shape.out.find("in GEQ mode"), std::string::npos) << shape.out;
  ASSERT_EQ(p.Run("band 3 5 gain -2").status, 0) << "gains stay free";

  ASSERT_EQ(p.Run("eq mode 3 peq").status, 0);
  ASSERT_EQ(p.Run("band 3 7 gain 5").status, 0);
  const ProgramRun bypass = p.Run("band 3 7 bypass on", true);
  ASSERT_EQ(bypass.status, 0);
  EXPECT_NE(bypass.out.find("keeps its gain of 5.0 dB in no later run"), std::string::npos) << bypass.out;
  ch = p.Channel(2);
  EXPECT_EQ(ch["eq_mode"], 0);
  EXPECT_FALSE(ch["bands"][6]["active"].get<bool>());
}
