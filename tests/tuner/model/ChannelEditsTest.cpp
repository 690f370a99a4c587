// Every user edit through the one edit service: link rule, the panel's CH6
// and CH10 exceptions, clamps, send marks and the report of what changed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"

using edits::ChannelEdits;
using edits::Surface;

namespace {

// A channel counts as marked for sending when any of its own pending flags, or any of its filters'
// pending flags, is set.
bool AnyMark(const CKTV_OutData& out) {
  for (int f = 0; f < CKTV_OutData::kPendCount; ++f) {
    if (out.IsPending(static_cast<CKTV_OutData::PendingFlag>(f))) return true;
  }
  for (int i = 0; i < out.Filters().Count(); ++i) {
    if (out.Filters().Filter(i).IsPending()) return true;
  }
  return false;
}

// Channels as a string of ten digits, CH1 first: "1" where the predicate holds.
std::string Channels(const std::function<bool(int)>& holds) {
  // Links at CH3 to CH5 give "0011100000".
  std::string s;
  for (int ch = 0; ch < layout::kChannelCount; ++ch) s += holds(ch) ? '1' : '0';
  return s;
}

// Each case builds fresh data with the links and setup applied, runs one edit, then checks that
// edit's value on every channel, the send marks, the report, its control bits and the single
// filter it names.
struct Case {
  const char* name;
  // Group numbers behave as channel indices here: putting indices 2 and 4 in group 3 links them
  // with index 3, as the expected values show.
  std::vector<std::pair<int, int>> links;  // (channel, group)
  bool connected;
  std::function<void(ChannelEdits&)> edit;
  std::function<int(const CKTV_OutData&)> value;  // the value the edit changes
  std::vector<int> expected;                      // that value on CH1 ... CH10
  std::string marked;                             // channels marked for sending
  std::string reported;                           // channels in the report
  unsigned controls;
  // The filter index the report names: 31 for the high-pass, the band index for a band and -1 for
  // non-filter controls; it is checked only when the report is not empty.
  int filter;
  // Runs before the ChannelEdits is built, so its changes are neither reported nor announced.
  std::function<void(CKTV_Data&)> setup = {};
};

int Hp(const CKTV_OutData& o) { return o.HighPass().Frequency(); }
int HpSlope(const CKTV_OutData& o) { return o.HighPass().Slope(); }

}  // namespace

// Defaults the expectations rely on: band gain code 200, high-pass 20 Hz, slope 3, gain 60,
// limiter release 5 and band 13 at 316 Hz. Value lambdas that combine two fields pack them into
// one int: 480230 is 480 Hz and code 230, and 600080 is slope 6 over 80 Hz.
TEST(ChannelEdits, EachEditFollowsItsRules) {
  const std::vector<Case> cases = {
      {"band gain, three linked, connected", {{2, 3}, {4, 3}}, true,
       [](ChannelEdits& e) { EXPECT_TRUE(e.SetBandGain(3, 5, 260)); },
       [](const CKTV_OutData& o) { return o.Band(5).GainCode(); },
       {200, 200, 260, 260, 260, 200, 200, 200, 200, 200}, "0011100000", "0011100000", edits::kBand, 5},
      {"band gain, three linked, offline: no marks", {{2, 3}, {4, 3}}, false,
       [](ChannelEdits& e) { e.SetBandGain(3, 5, 260); },
       [](const CKTV_OutData& o) { return o.Band(5).GainCode(); },
       {200, 200, 260, 260, 260, 200, 200, 200, 200, 200}, "0000000000", "0011100000", edits::kBand, 5},
      {"an inactive band given the 0 dB it shows changes nothing", {{1, 0}}, true,
       [](ChannelEdits& e) { EXPECT_FALSE(e.SetBandGain(0, 7, 200)); },
       [](const CKTV_OutData& o) { return o.Band(7).GainCode(); },
       std::vector<int>(10, 200), "0000000000", "0000000000", 0, -2},
      {"graph drag of a linked band", {{1, 0}}, true,
       [](ChannelEdits& e) { e.DragBand(0, 12, 480, 230); },
       [](const CKTV_OutData& o) { return o.Band(12).Frequency() * 1000 + o.Band(12).GainCode(); },
       {480230, 480230, 316200, 316200, 316200, 316200, 316200, 316200, 316200, 316200}, "1100000000",
       "1100000000", edits::kBand, 12},
      {"form high-pass: whole group, CH10 included", {{9, 0}}, true,
       [](ChannelEdits& e) { EXPECT_EQ(e.SetCrossoverFrequency(Surface::kForm, 0, true, 150), 150); }, Hp,
       {150, 20, 20, 20, 20, 20, 20, 20, 20, 150}, "1000000001", "1000000001", edits::kCrossover, 31},
      {"panel high-pass: CH10 takes no copy", {{9, 0}, {1, 0}}, true,
       [](ChannelEdits& e) { e.SetCrossoverFrequency(Surface::kPanel, 0, true, 150); }, Hp,
       {150, 150, 20, 20, 20, 20, 20, 20, 20, 20}, "1100000000", "1100000000", edits::kCrossover, 31},
      {"panel high-pass of CH6: at most 100 Hz, kept to itself", {{4, 5}}, true,
       [](ChannelEdits& e) { EXPECT_EQ(e.SetCrossoverFrequency(Surface::kPanel, 5, true, 150), 100); }, Hp,
       {20, 20, 20, 20, 20, 100, 20, 20, 20, 20}, "0000010000", "0000010000", edits::kCrossover, 31},
      {"form high-pass of CH6: the plain link rule", {{4, 5}}, true,
       [](ChannelEdits& e) { EXPECT_EQ(e.SetCrossoverFrequency(Surface::kForm, 5, true, 150), 150); }, Hp,
       {20, 20, 20, 20, 150, 150, 20, 20, 20, 20}, "0000110000", "0000110000", edits::kCrossover, 31},
      {"high-pass never above the low-pass", {}, false,
       [](ChannelEdits& e) { EXPECT_EQ(e.SetCrossoverFrequency(Surface::kForm, 2, true, 30000), 20000); }, Hp,
       {20, 20, 20000, 20, 20, 20, 20, 20, 20, 20}, "0000000000", "0010000000", edits::kCrossover, 31},
      {"panel slope copies the slope alone", {{1, 0}}, true,
       [](ChannelEdits& e) { EXPECT_TRUE(e.SetCrossoverSlope(Surface::kPanel, 0, true, 6)); },
       [](const CKTV_OutData& o) { return HpSlope(o) * 100000 + Hp(o); },
       {600020, 600080, 300020, 300020, 300020, 300020, 300020, 300020, 300020, 300020}, "1100000000",
       "1100000000", edits::kCrossover, 31, [](CKTV_Data& d) { d.Out(1).HighPass().SetFrequency(80, false); }},
      {"gain: the link group takes it", {{1, 0}, {5, 0}}, true, [](ChannelEdits& e) { e.SetGain(0, 42); },
       [](const CKTV_OutData& o) { return o.Gain(); }, {42, 42, 60, 60, 60, 42, 60, 60, 60, 60}, "1100010000",
       "1100010000", edits::kGain, -1},
      {"phase stays the channel's own, its block goes out on the group", {{1, 0}}, true,
       [](ChannelEdits& e) { e.SetPhase(0, 1); }, [](const CKTV_OutData& o) { return o.Phase(); },
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1100000000", "1100000000", edits::kPhase, -1},
      {"delay is not linked", {{1, 0}}, true, [](ChannelEdits& e) { e.SetDelay(0, 300); },
       [](const CKTV_OutData& o) { return o.Delay(); }, {300, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1000000000",
       "1000000000", edits::kDelay, -1},
      {"limiter: the whole limiter to the group", {{1, 0}}, true,
       [](ChannelEdits& e) { e.SetLimiterRelease(1, 2); },
       [](const CKTV_OutData& o) { return o.LimiterRelease(); }, {2, 2, 5, 5, 5, 5, 5, 5, 5, 5}, "1100000000",
       "1100000000", edits::kLimiter, -1},
      {"routing level is the channel's own", {{1, 0}}, true,
       [](ChannelEdits& e) { e.SetRoutingLevel(1, 15, 50); },
       [](const CKTV_OutData& o) { return o.RoutingLevel(15); }, {0, 50, 0, 0, 0, 0, 0, 0, 0, 0}, "0100000000",
       "0100000000", edits::kRouting, -1},
  };
  // A fresh CKTV_Data per case keeps the edits of one case out of the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKTV_Data data;
    for (const auto& [ch, group] : c.links) data.Groups().SetGroup(ch, group);
    if (c.setup) c.setup(data);
    ChannelEdits e(data, c.connected);
    std::vector<int> before;
    // Records every channel the service announces before it changes that channel.
    e.SetBeforeChange([&](int ch) { before.push_back(ch); });
    c.edit(e);
    std::vector<int> values;
    for (int ch = 0; ch < layout::kChannelCount; ++ch) values.push_back(c.value(data.Out(ch)));
    EXPECT_EQ(values, c.expected);
    EXPECT_EQ(Channels([&](int ch) { return AnyMark(data.Out(ch)); }), c.marked);
    EXPECT_EQ(Channels([&](int ch) { return e.Report().Changed(ch); }), c.reported);
    EXPECT_EQ(e.Report().controls, c.controls);
    // Where nothing changed the filter field is not compared, so the -2 in the inactive-band case
    // is never checked.
    if (!e.Report().Empty()) EXPECT_EQ(e.Report().filter, c.filter);
    // Each changed channel was announced once, before its first change.
    EXPECT_EQ(Channels([&](int ch) { return std::count(before.begin(), before.end(), ch) == 1; }), c.reported);
  }
}

// The crossover type 7 is stored directly, as a device record could hold it; with it in place both
// slope and type edits are refused from either surface.
TEST(ChannelEdits, SlopeOnlyUnderADefinedCrossoverType) {
  CKTV_Data data;
  data.Out(0).HighPass().SetCrossoverType(7, false);  // as a device record may carry it
  for (Surface from : {Surface::kForm, Surface::kPanel}) {
    // A new service per surface, so each report starts empty.
    ChannelEdits e(data, true);
    EXPECT_FALSE(e.SetCrossoverSlope(from, 0, true, 1));
    EXPECT_TRUE(e.Report().Empty());
    EXPECT_FALSE(e.SetCrossoverType(from, 0, true, 3));
  }
  // The slope keeps its default of 3 because both refused edits left it untouched.
  EXPECT_EQ(data.Out(0).HighPass().Slope(), 3);
}

// Edits on the same service gather into one report: the same band twice still names band 4, while
// a second filter turns the filter field to -1 and the control bits OR together.
TEST(ChannelEdits, OneActionReportsEveryFilterItTouched) {
  CKTV_Data data;
  ChannelEdits e(data, false);
  e.SetBandGain(2, 4, 260);
  e.SetBandGain(2, 4, 270);
  EXPECT_EQ(e.Report().filter, 4);
  e.SetCrossoverFrequency(Surface::kForm, 2, false, 5000);
  EXPECT_EQ(e.Report().filter, -1);
  EXPECT_EQ(e.Report().controls, edits::kBand | edits::kCrossover);
}

TEST(ChannelEdits, EqModeChangeResetsTheBandsOfTheWholeGroup) {
  CKTV_Data data;
  // Links index 4 with index 3, so the mode change on index 3 reaches both, while index 2 stays
  // outside the group.
  data.Groups().SetGroup(4, 3);
  for (int ch : {2, 3, 4}) {
    data.Out(ch).Band(5).SetGainCode(260, false);
    data.Out(ch).Band(5).SetFrequency(77, false);
  }
  ChannelEdits e(data, true);
  // The reset band takes 63 Hz as both set and applied frequency, is switched off and gets
  // bandwidth 0.2 and graphic mode 1, and each channel in the group is marked as a whole.
  e.ChangeEqMode(3, 1);
  for (int ch : {3, 4}) {
    const CFilter& band = data.Out(ch).Band(5);
    EXPECT_EQ(data.Out(ch).EqMode(), 1);
    EXPECT_EQ(band.GraphicMode(), 1);
    EXPECT_EQ(band.Frequency(), 63);
    EXPECT_EQ(band.AppliedFrequency(), 63);
    EXPECT_TRUE(band.IsOff());
    EXPECT_DOUBLE_EQ(band.Bandwidth(), 0.2);
    EXPECT_TRUE(data.Out(ch).IsPending(CKTV_OutData::kPendChannel));
  }
  EXPECT_EQ(data.Out(2).Band(5).Frequency(), 77);
  EXPECT_EQ(data.Out(2).EqMode(), 0);
  EXPECT_TRUE(e.Report().Has(edits::kEqMode | edits::kAllBands));
}
