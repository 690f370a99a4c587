// Speaker types, the left/right link and the routing matrix through the edit
// service: what each operation stores, copies and marks.

#include <gtest/gtest.h>

#include <array>

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"

using edits::ChannelEdits;

namespace {

std::array<int, 16> Routing(const CKTV_OutData& o) {
  std::array<int, 16> levels{};
  for (int i = 0; i < 16; ++i) levels[i] = o.RoutingLevel(i);
  return levels;
}

bool Marked(const CKTV_OutData& o, CKTV_OutData::PendingFlag f) { return o.IsPending(f); }

}  // namespace

TEST(RoutingEdits, TheChangedRowDecidesWhichHalfIsMarked) {
  struct Case {
    int input;
    bool connected;
    bool low, high;
  } cases[] = {{4, true, true, false}, {11, true, false, true}, {7, true, true, false}, {8, true, false, true},
               {4, false, false, false}};
  for (const Case& c : cases) {
    CKTV_Data model;
    std::array<int, 16> levels{};
    for (int i = 0; i < 16; ++i) levels[i] = 5 * i;
    levels[c.input] = 77;
    ChannelEdits e(model, c.connected);
    e.SetRoutingLevels(2, c.input, levels);
    EXPECT_EQ(Routing(model.Out(2)), levels) << c.input;  // all sixteen written
    EXPECT_EQ(Marked(model.Out(2), CKTV_OutData::kPendRoutingLow), c.low) << c.input;
    EXPECT_EQ(Marked(model.Out(2), CKTV_OutData::kPendRoutingHigh), c.high) << c.input;
    EXPECT_FALSE(model.Out(1).AnyPending());
    EXPECT_TRUE(e.Report().Changed(2));
    EXPECT_TRUE(e.Report().Has(edits::kRouting));
  }
}

TEST(SpeakerTypeEdits, ATypeBringsItsCrossoverAndMix) {
  CKTV_Data model;
  ChannelEdits e(model, true);
  e.AssignSpeakerType(0, 2);  // FL midrange
  EXPECT_EQ(model.SpeakerType(0), 2);
  EXPECT_EQ(model.Out(0).HighPass().Frequency(), 500);
  EXPECT_EQ(model.Out(0).LowPass().Frequency(), 1500);
  EXPECT_EQ(Routing(model.Out(0)), (std::array<int, 16>{100, 0, 0, 0, 0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 0, 0}));
  EXPECT_TRUE(Marked(model.Out(0), CKTV_OutData::kPendRoutingLow));
  EXPECT_TRUE(Marked(model.Out(0), CKTV_OutData::kPendRoutingHigh));
  EXPECT_TRUE(e.Report().Has(edits::kSpeakerType | edits::kCrossover));

  CKTV_Data offline;
  ChannelEdits quiet(offline, false);
  quiet.AssignSpeakerType(3, 9);
  EXPECT_EQ(offline.Out(3).LowPass().Frequency(), 500);
  EXPECT_FALSE(offline.AnyPending()) << "nothing is marked while disconnected";
}

TEST(SpeakerTypeEdits, ResetsSetEveryTypeAndMix) {
  CKTV_Data model;
  ChannelEdits(model, false).ResetSpeakerTypes(true);
  EXPECT_EQ(model.SpeakerType(6), 15);
  EXPECT_EQ(model.SpeakerType(9), 23);
  EXPECT_EQ(Routing(model.Out(6)), (std::array<int, 16>{100, 0, 0, 0, 0, 0, 100, 0, 100, 0, 0, 0, 100, 0, 100, 0}));

  ChannelEdits(model, false).ResetSpeakerTypes(false);
  for (int ch = 0; ch < 10; ++ch) {
    EXPECT_EQ(model.SpeakerType(ch), 0);
    EXPECT_EQ(Routing(model.Out(ch)), (std::array<int, 16>{})) << "Empty silences CH" << ch + 1;
  }
}

TEST(LinkEdits, LeftCopiedOverRightKeepsTheRightMixThenEditsFollow) {
  CKTV_Data model;
  {
    ChannelEdits setup(model, false);
    setup.AssignSpeakerType(0, 1);  // FL tweeter
    setup.AssignSpeakerType(1, 7);  // FR tweeter
    setup.SetGain(0, 44);
    setup.SetBandGain(0, 12, 350);
  }
  const auto rightMix = Routing(model.Out(1));
  ChannelEdits link(model, true);
  const auto pairs = speaker_types::BuildPairs(
      {static_cast<uint8_t>(model.SpeakerType(0)), static_cast<uint8_t>(model.SpeakerType(1)), 0, 0, 0, 0, 0, 0, 0, 0,
       0, 0});
  EXPECT_EQ(link.LinkPairs(pairs, true), std::vector<int>{1});
  EXPECT_EQ(model.Groups().Group(1), model.Groups().Group(0));
  EXPECT_EQ(model.Out(1).Gain(), 44);
  EXPECT_EQ(model.Out(1).Band(12).GainCode(), 350);
  EXPECT_EQ(Routing(model.Out(1)), rightMix) << "the right speaker keeps playing the right inputs";

  ChannelEdits gain(model, true);
  gain.SetGain(0, 30);
  EXPECT_EQ(model.Out(1).Gain(), 30);

  ChannelEdits(model, true).Unlink();
  ChannelEdits alone(model, true);
  alone.SetGain(0, 10);
  EXPECT_EQ(model.Out(1).Gain(), 30) << "independent again after unlinking";
}

TEST(LinkEdits, RightChoiceCopiesRightOverLeftAndAnAlreadyJoinedChannelIsLeftAlone) {
  CKTV_Data model;
  ChannelEdits setup(model, false);
  setup.ResetSpeakerTypes(false);
  setup.AssignSpeakerType(4, 22);
  setup.AssignSpeakerType(7, 23);
  setup.SetGain(7, 12);
  speaker_types::TypeTable types{};
  for (int ch = 0; ch < 10; ++ch) types[ch] = static_cast<uint8_t>(model.SpeakerType(ch));
  const auto pairs = speaker_types::BuildPairs(types);
  ChannelEdits link(model, false);
  EXPECT_EQ(link.LinkPairs(pairs, false), std::vector<int>{4});
  EXPECT_EQ(model.Out(4).Gain(), 12);
  EXPECT_TRUE(ChannelEdits(model, false).LinkPairs(pairs, false).empty());
}
