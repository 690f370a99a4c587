#include <gtest/gtest.h>

#include <set>

#include "tuner/model/SpeakerTypes.h"

namespace st = speaker_types;

namespace {

std::set<int> Greyed(const st::TypeTable& types, int current) {
  std::set<int> out;
  const auto menu = st::MenuState(types, current);
  for (int t = 0; t < st::kTypeCount; ++t) {
    if (menu[t].greyed) out.insert(t);
  }
  return out;
}

}  // namespace

TEST(SpeakerTypeMenu, UsedTypesTickedAndExclusionsGreyed) {
  struct Case {
    st::TypeTable types;
    int current;
    std::set<int> greyed;
  } cases[] = {
      // A front full range elsewhere greys 1..5 and 7..11 (12 stays: only its own use would grey it).
      {{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      // The current channel's own type is ticked and greyed but excludes nothing for itself.
      {{6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {6}},
      {{1, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, {1, 4, 6, 7, 10, 12}},
      {{24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, {22, 23, 24}},
      {{15, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 5, {13, 14, 15, 16, 17, 19, 21}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Greyed(c.types, c.current), c.greyed) << c.current;
  const auto menu = st::MenuState({6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1);
  EXPECT_TRUE(menu[6].checked);
  EXPECT_FALSE(menu[1].checked);
  EXPECT_FALSE(menu[0].greyed);
}

TEST(SpeakerTypeMenu, BlockingChannelNamesTheOwnerOrTheExcluder) {
  const st::TypeTable types{0, 0, 6, 0, 22, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(st::BlockingChannel(types, 0, 6), 2);   // in use
  EXPECT_EQ(st::BlockingChannel(types, 0, 3), 2);   // excluded by full range
  EXPECT_EQ(st::BlockingChannel(types, 0, 24), 4);  // excluded by the left subwoofer
  EXPECT_EQ(st::BlockingChannel(types, 0, 23), -1);
  EXPECT_EQ(st::BlockingChannel(types, 0, 0), -1);  // Empty is always allowed
  EXPECT_EQ(st::BlockingChannel(types, 2, 3), -1);  // a channel does not exclude itself
}

TEST(SpeakerTypeDefaults, CrossoverAndMixPerType) {
  const st::Mix left{100, 0, 0, 0, 0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 0, 0};
  const st::Mix rearRight{0, 0, 0, 100, 0, 0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 0};
  const st::Mix both{50, 50, 0, 0, 0, 0, 50, 50, 50, 50, 50, 50, 50, 50, 0, 0};
  struct Case {
    int type, highPass, lowPass;
    st::Mix mix;
  } cases[] = {
      {0, 20, 20000, {}},       {1, 2200, 20000, left}, {4, 600, 20000, left}, {5, 20, 1600, left},
      {17, 20, 500, rearRight}, {21, 20, 20000, both},  {22, 20, 150, left},   {24, 20, 150, both},
  };
  for (const Case& c : cases) {
    const st::TypeDefaults d = st::DefaultsOf(c.type);
    EXPECT_EQ(d.highPass, c.highPass) << c.type;
    EXPECT_EQ(d.lowPass, c.lowPass) << c.type;
    EXPECT_EQ(d.mix, c.mix) << c.type;
  }
  EXPECT_EQ(st::DefaultsOf(8).lowPass, 1500);  // FR as FL
}

TEST(SpeakerTypeReset, DefaultTableAndMixes) {
  EXPECT_EQ(st::DefaultTable(), (st::TypeTable{1, 7, 2, 8, 3, 9, 15, 18, 22, 23, 0, 0}));
  EXPECT_EQ(st::DefaultMix(3), (st::Mix{0, 0, 0, 100, 0, 0, 0, 100, 0, 100, 0, 0, 0, 100, 0, 100}));
  EXPECT_EQ(st::DefaultMix(9), (st::Mix{0, 0, 100, 0, 0, 0, 0, 100, 0, 100, 0, 100, 0, 100, 0, 100}));
}

TEST(LinkPairs, LaterChannelWinsAndBothSidesNeeded) {
  auto pairs = st::BuildPairs({1, 7, 2, 0, 2, 8, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(pairs[0].enabled);
  EXPECT_EQ(pairs[0].left, 0);
  EXPECT_EQ(pairs[0].right, 1);
  EXPECT_TRUE(pairs[1].enabled);
  EXPECT_EQ(pairs[1].left, 4);  // the later of the two FL midranges
  EXPECT_EQ(pairs[1].right, 5);
  EXPECT_TRUE(st::AnyEnabled(pairs));

  pairs = st::BuildPairs({1, 2, 3, 22, 0, 0, 0, 0, 0, 0, 0, 0});  // left side only
  EXPECT_FALSE(st::AnyEnabled(pairs));
}
