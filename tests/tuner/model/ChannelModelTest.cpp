/*
 * Tests the channel model's conversions between its filter objects and the byte image, and the
 * scan that turns marks into device commands. NextPending yields one command per call in a fixed
 * priority until it returns a status poll, and Drain collects them while letting a callback read
 * the image as each one is packed. ConnectedScope sets the connection state for a test, which
 * decides whether a frequency change walks up an octave per command or lands at once. Apply tests
 * write raw fields at byte offsets, apply them to the objects and pack them back to compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/tuner/model/ModelFixtures.h"
#include "tuner/model/Bytes.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/Globals.h"

using namespace layout;

namespace {

// Runs the scan until it polls and returns what it asked for, in order;
// onEach sees the image right after each command was packed.
template <typename Fn>
std::vector<PendingCommand> Drain(CKTV_Data& data, Fn onEach) {
  std::vector<PendingCommand> sent;
  // The 1000-call cap ends a scan that never reaches a poll, instead of hanging the test.
  for (int i = 0; i < 1000; ++i) {
    PendingCommand c = data.NextPending();
    if (c.kind == PendingCommand::kStatusPoll) break;
    onEach(c);
    sent.push_back(c);
  }
  return sent;
}
std::vector<PendingCommand> Drain(CKTV_Data& data) {
  return Drain(data, [](const PendingCommand&) {});
}

// Band frequencies sent, as packed into the image at each command.
std::vector<int> SentBandFrequencies(CKTV_Data& data, int channel, int band) {
  std::vector<int> sent;
  Drain(data, [&](const PendingCommand& c) {
    EXPECT_EQ(c.kind, PendingCommand::kElementWrite);
    EXPECT_EQ(c.channel, channel);
    EXPECT_EQ(c.element, band);
    // Each band takes 8 bytes of the channel record, with its frequency in the first two.
    sent.push_back(bytes::GetI16(data.Image().ChannelRecord(0, channel) + band * 8));
  });
  return sent;
}

}  // namespace

TEST(FrequencyWalk, FarUpwardMoveReachesTheDeviceOneOctavePerCommand) {
  CKTV_Data data;
  ConnectedScope connected(1);
  CFilter& band = data.Out(2).Band(7);
  band.SetFrequency(100, false);
  band.SetFrequency(12800, true);
  // 100 Hz to 12800 Hz takes seven doublings, each one command, and then a final command at the
  // target; a downward move goes out in a single step.
  EXPECT_EQ(SentBandFrequencies(data, 2, 7), (std::vector<int>{200, 400, 800, 1600, 3200, 6400, 12800, 12800}));
  band.SetFrequency(100, true);
  EXPECT_EQ(SentBandFrequencies(data, 2, 7), std::vector<int>{100});
}

TEST(FrequencyWalk, NothingIsMarkedWhileNotConnected) {
  CKTV_Data data;
  ConnectedScope disconnected(0);
  edits::ChannelEdits e(data, EditsAreMarked());
  e.SetBandFrequency(0, 3, 12800);
  e.SetCrossoverFrequency(edits::Surface::kForm, 0, true, 400);
  e.SetGain(0, 30);
  // Offline, the applied frequency is the target at once and nothing is queued.
  EXPECT_EQ(data.Out(0).Band(3).AppliedFrequency(), 12800);
  EXPECT_EQ(data.Out(0).HighPass().AppliedFrequency(), 400);
  EXPECT_TRUE(Drain(data).empty());
}

TEST(CFilter, PacksGainCodes) {
  struct Case {
    int gainCode;  // filter code, 200 = 0 dB
    int packed;
  } cases[] = {{0, 400}, {400, 800}, {235, 635}, {200, 600}};
  for (const Case& c : cases) {
    CFilter band(filters::kPeaking, 1000, 0, true);
    band.SetGainCode(c.gainCode, false);
    uint8_t rec[8];
    band.PackBand(rec);
    EXPECT_EQ(bytes::GetI16(rec + 2), c.packed) << c.gainCode;
  }
}

TEST(CFilter, InactiveBandPacksZeroDecibels) {
  CFilter off(filters::kPeaking, 1000, 0, true);
  off.SetGainCode(300, false);
  off.SetOff(1, false);
  CFilter bypassed(filters::kPeaking, 1000, 0, true);
  bypassed.SetGainCode(300, false);
  bypassed.Bypass(1);
  for (CFilter* f : {&off, &bypassed}) {
    uint8_t rec[8];
    f->PackBand(rec);
    // Off and bypassed bands both pack the 0 dB value 600, yet still report the stored +10 dB,
    // which is code 300.
    EXPECT_EQ(bytes::GetI16(rec + 2), 600);
    EXPECT_DOUBLE_EQ(f->Gain(), 10.0);  // the stored gain is kept
  }
  bypassed.Bypass(0);
  EXPECT_FALSE(bypassed.IsInactive());
  off.SetOff(0, false);
  EXPECT_FALSE(off.IsInactive());
}

TEST(CFilter, SmallBandwidthIndicesReadBackAsNineHundredths) {
  for (int n : {0, 1, 2, 3, 4}) {
    CFilter band(filters::kPeaking, 1000, 0, true);
    band.SetBandwidthIndex(n, false);
    // Indices 0 to 4 all read back as index 4 and a bandwidth of 0.09; from 5 upward the index is
    // kept as given.
    EXPECT_DOUBLE_EQ(band.Bandwidth(), 0.09) << n;
    EXPECT_EQ(band.BandwidthIndex(), 4);
  }
  CFilter band(filters::kPeaking, 1000, 0, true);
  for (int n : {5, 27, 150, 295}) {
    band.SetBandwidthIndex(n, false);
    EXPECT_EQ(band.BandwidthIndex(), n);
  }
}

TEST(CFilter, EverySetterRecomputesTheResponse) {
  CFilter band(filters::kPeaking, 1000, 0, true);
  // A filter is consistent when its cached response equals a fresh evaluation of its current
  // design.
  auto matchesDesign = [](const CFilter& f) {
    filters::Response expected;
    filters::ComputeResponse(f.Design(), expected);
    return expected == f.Response();
  };
  const int peak = filters::NearestGridIndex(2000);
  // Code 320 is 200 plus 120 tenths.
  band.SetGainCode(320, false);  // +12 dB
  EXPECT_TRUE(matchesDesign(band));
  band.SetFrequency(2000, true);
  EXPECT_TRUE(matchesDesign(band));
  EXPECT_NEAR(band.Response()[peak], 12.0, 0.5);
  band.SetBandwidthIndex(100, false);
  EXPECT_TRUE(matchesDesign(band));
  band.SetType(filters::kLowShelf, true);
  EXPECT_TRUE(matchesDesign(band));
  band.SetSlope(1, true);
  EXPECT_TRUE(matchesDesign(band));
  band.SetOff(1, false);
  EXPECT_TRUE(matchesDesign(band));
  // Switched off, the response at the old peak falls to 0 dB.
  EXPECT_DOUBLE_EQ(band.Response()[peak], 0.0);

  CFilter highPass(filters::kHighPass, 20, 32, false);
  highPass.SetFrequency(500, true);
  highPass.SetCrossoverType(filters::kLinkwitzRiley, true);
  EXPECT_TRUE(matchesDesign(highPass));
  // A Linkwitz-Riley high-pass at 500 Hz must be more than 20 dB down at 100 Hz.
  EXPECT_LT(highPass.Response()[filters::NearestGridIndex(100)], -20.0);

  // Records applied in turn, the last one equal to what the band already shows.
  uint8_t shelf[8], peaking[8];
  band.PackBand(shelf);
  CFilter other(filters::kPeaking, 300, 0, true);
  other.SetGainCode(100, false);
  other.PackBand(peaking);
  // Applies a change of type, then the same record twice, then a change back, so that no-op
  // applies must also leave the cache matching the design.
  for (const uint8_t* record : {peaking, shelf, shelf, peaking}) {
    band.ApplyBand(record, false);
    EXPECT_TRUE(matchesDesign(band));
  }
}

TEST(CKTVEQ, ChannelSumAddsAllThirtyThreeFilters) {
  CKTV_Data data;
  CKTV_OutData& out = data.Out(0);
  out.Band(10).SetGainCode(260, false);
  out.Band(20).SetGainCode(150, false);
  out.HighPass().SetFrequency(300, false);
  out.LowPass().SetFrequency(5000, false);
  for (int i : {0, 60, 136, 200, 240}) {
    double sum = 0;
    for (int f = 0; f < 33; ++f) sum += out.Filters().Filter(f).Response()[i];
    // SumAt at a grid point equals the plain sum of all 33 filter responses there, checked at five
    // grid points.
    EXPECT_DOUBLE_EQ(out.Filters().SumAt(i), sum);
  }
  filters::Response all;
  out.Filters().Sum(all);
  EXPECT_DOUBLE_EQ(all[136], out.Filters().SumAt(136));
}

TEST(PendingScan, FixedPriorityOneCommandPerCall) {
  CKTV_Data data;
  ConnectedScope connected(1);
  data.Out(4).Band(2).SetGainCode(250, true);
  data.Out(4).SetLimiterAttack(20, true);
  data.Out(4).SetRoutingLevel(12, 50, true);
  data.Out(4).SetRoutingLevel(1, 50, true);
  data.Out(4).LowPass().SetFrequency(8000, true);
  data.Out(4).SetDelay(100, true);
  data.Out(4).SetName("Tw", true);
  data.Out(1).SetSoundOn(0, true);
  // System items are marked as 150 and then 144, yet go out in ascending order.
  data.MarkSystem(150);
  data.MarkSystem(144);

  std::vector<std::pair<int, int>> order;  // (channel or item, element)
  for (const PendingCommand& c : Drain(data)) {
    if (c.kind == PendingCommand::kSystemWrite) order.emplace_back(c.item, -1);
    else order.emplace_back(c.channel, c.element);
  }
  // The expected order runs system items first, then lower channels before higher ones; within CH5
  // element 36 comes first and the band last. Each call gives one command, and the scan polls once
  // all are sent.
  const std::vector<std::pair<int, int>> expected = {{144, -1}, {150, -1}, {1, 31}, {4, 36}, {4, 31},
                                                     {4, 32},   {4, 33},   {4, 34}, {4, 35}, {4, 2}};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(data.NextPending().kind, PendingCommand::kStatusPoll);
}

TEST(PendingScan, PacksTheBlockItSends) {
  CKTV_Data data;
  ConnectedScope connected(1);
  data.Out(3).SetGain(0, true);
  data.Out(3).SetDelay(480, true);
  data.Out(3).SetLimiterThreshold(250, true);
  Drain(data);
  const uint8_t* rec = data.Image().ChannelRecord(0, 3);
  // Gain sits at offset 250, delay at 252 and limiter threshold at 282 of the channel record.
  EXPECT_EQ(bytes::GetI16(rec + 250), 0);
  EXPECT_EQ(bytes::GetI16(rec + 252), 480);
  EXPECT_EQ(bytes::GetI16(rec + 282), 250);
}

TEST(ChannelNames, StrictFieldKeepsSevenCharactersAndRefusesEight) {
  CKTV_Data data;
  RecordingNotifier notifier;
  uint8_t* rec = data.Image().ChannelRecord(0, 0);
  data.Out(0).SetName("Tweeter", false);
  data.Out(0).PackElement(rec, 36);
  // The name field is 8 bytes at offset 290, so a seven-character name fits with its terminating
  // zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 290), 8), std::string("Tweeter\0", 8));
  data.Out(0).SetName("Tweeters", false);
  data.Out(0).PackElement(rec, 36);
  // The eight-character name is refused: the field keeps the earlier name and the notifier records
  // the error text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 290), 7), "Tweeter");
  EXPECT_EQ(notifier.shown, std::vector<std::string>{"char Len error!"});
}

TEST(ApplyAndPack, ChannelRecordRoundTripsThroughTheObjects) {
  CKTV_Data data;
  ConnectedScope disconnected(0);
  uint8_t* rec = data.Image().ChannelRecord(0, 7);
  bytes::PutI16(rec + 5 * 8, 77);        // band 6 frequency
  // 655 less 400 is code 255, which is 5.5 dB.
  bytes::PutI16(rec + 5 * 8 + 2, 655);   // +5.5 dB
  bytes::PutI16(rec + 5 * 8 + 4, 120);
  rec[5 * 8 + 7] = 2;                    // high shelf
  rec[249] = 1;
  bytes::PutI16(rec + 252, 700);
  rec[255] = 9;
  rec[264 + 15] = 33;
  bytes::PutI16(rec + 256, 80);          // high-pass
  memcpy(rec + 290, "Sub\0\0\0\0", 8);
  std::vector<uint8_t> before(rec, rec + 298);

  data.ApplyPreset(0, false);
  EXPECT_EQ(data.Out(7).Band(5).Frequency(), 77);
  EXPECT_DOUBLE_EQ(data.Out(7).Band(5).Gain(), 5.5);
  EXPECT_EQ(data.Out(7).Name(), "Sub");
  EXPECT_EQ(data.Out(7).HighPass().Frequency(), 80);
  // Filling the record with 0xEE before PackAll shows that each compared byte is rewritten from
  // the objects.
  memset(rec, 0xEE, 298);
  data.PackAll();
  EXPECT_EQ(std::vector<uint8_t>(rec, rec + 296), std::vector<uint8_t>(before.begin(), before.begin() + 296));
}

TEST(ApplyAndPack, ClampsCrossoversOfTheFirstSixChannelsOnly) {
  CKTV_Data data;
  for (int ch : {0, 8}) {
    uint8_t* xo = data.Image().ChannelRecord(0, ch) + 256;
    // High-pass at offset 256 and low-pass at 260 are set outside the limits: 25000 Hz and 10 Hz.
    bytes::PutI16(xo, 25000);
    bytes::PutI16(xo + 4, 10);
  }
  data.ApplyPreset(-1, false);
  EXPECT_EQ(data.Out(0).HighPass().Frequency(), 20000);
  EXPECT_EQ(data.Out(0).LowPass().Frequency(), 20);
  // CH9 keeps the raw values, since only the first six channels are clamped.
  EXPECT_EQ(data.Out(8).HighPass().Frequency(), 25000);
  EXPECT_EQ(data.Out(8).LowPass().Frequency(), 10);
}

TEST(ApplyAndPack, ConnectedApplyWalksOnlyOctaveRises) {
  // The caller says whether to walk; the connected flag alone walks nothing.
  for (bool walk : {true, false}) {
    CKTV_Data data;
    ConnectedScope connected(1);
    uint8_t* rec = data.Image().ChannelRecord(0, 0);
    // From the default 20 Hz, a rise to 200 Hz is more than an octave, so with walking on the band
    // applies 40 Hz and stays pending; 26 to 30 Hz applies at once either way.
    bytes::PutI16(rec + 0 * 8, 200);   // band 1: 20 -> 200, walked
    bytes::PutI16(rec + 1 * 8, 30);    // band 2: 26 -> 30, at once
    data.ApplyPreset(-1, walk);
    EXPECT_EQ(data.Out(0).Band(0).IsPending(), walk);
    EXPECT_EQ(data.Out(0).Band(0).AppliedFrequency(), walk ? 40 : 200);
    EXPECT_FALSE(data.Out(0).Band(1).IsPending());
    EXPECT_EQ(data.Out(0).Band(1).AppliedFrequency(), 30);
  }
}

TEST(PresetNames, CutToFifteenCharacters) {
  CKTV_Data data;
  // Sixteen characters are stored as fifteen plus a terminating zero at the start of preset record
  // 2.
  data.SetPresetName(2, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Image().Record(2)), 16), std::string("ABCDEFGHIJKLMNO\0", 16));
  EXPECT_EQ(data.PresetName(2), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(data.PresetName(0), "");
}

TEST(ApplyAndPack, NeverFilledRecordGivesFiniteCurves) {
  CKTV_Data data;
  // All 3388 bytes of the record are zeroed, and applying it must still give finite sums at every
  // grid point on all ten channels.
  memset(data.Image().Record(0), 0, 3388);
  data.ApplyPreset(0, false);
  for (int ch = 0; ch < 10; ++ch) {
    for (int i = 0; i < filters::kGridPoints; ++i) ASSERT_TRUE(std::isfinite(data.Out(ch).Filters().SumAt(i))) << ch;
  }
}
