#include "tuner/model/SpeakerTypes.h"

#include <initializer_list>

namespace speaker_types {
namespace {

struct Exclusion {
  std::initializer_list<int> owners;
  std::initializer_list<int> greyed;
};

const Exclusion kExclusions[] = {
    {{1, 7}, {4, 6, 10, 12}},
    {{2, 8}, {4, 5, 6, 10, 11, 12}},
    {{3, 9}, {5, 6, 11, 12}},
    {{4, 10}, {1, 2, 5, 6, 7, 8, 11, 12}},
    {{5, 11}, {2, 3, 4, 6, 8, 9, 10, 12}},
    {{6, 12}, {1, 2, 3, 4, 5, 7, 8, 9, 10, 11}},
    {{13, 14, 16, 17}, {15, 18}},
    {{15, 18}, {13, 14, 16, 17}},
    {{19, 20}, {21}},
    {{21}, {19, 20}},
    {{22, 23}, {24}},
    {{24}, {22, 23}},
};

bool Contains(std::initializer_list<int> list, int value) {
  for (int v : list) {
    if (v == value) return true;
  }
  return false;
}

bool Excludes(int ownerType, int type) {
  for (const Exclusion& e : kExclusions) {
    if (Contains(e.owners, ownerType)) return Contains(e.greyed, type);
  }
  return false;
}

Mix MixOf(std::initializer_list<int> bytes, uint8_t level) {
  Mix mix{};
  for (int b : bytes) mix[b] = level;
  return mix;
}

enum MixSet { kNone, kL, kR, kRL, kRR, kB };

Mix MixOf(MixSet set) {
  switch (set) {
    case kL: return MixOf({0, 6, 8, 10, 12}, 100);
    case kR: return MixOf({1, 7, 9, 11, 13}, 100);
    case kRL: return MixOf({2, 6, 8, 10, 12}, 100);
    case kRR: return MixOf({3, 7, 9, 11, 13}, 100);
    case kB: return MixOf({0, 1, 6, 7, 8, 9, 10, 11, 12, 13}, 50);
    case kNone: break;
  }
  return Mix{};
}

struct DefaultRow {
  int highPass;
  int lowPass;
  MixSet mix;
};

const DefaultRow kDefaults[kTypeCount] = {
    {20, 20000, kNone},                                                         // 0 empty
    {2200, 20000, kL}, {500, 1500, kL}, {20, 500, kL}, {600, 20000, kL},        // 1-4 FL
    {20, 1600, kL},    {20, 20000, kL},                                         // 5-6 FL
    {2200, 20000, kR}, {500, 1500, kR}, {20, 500, kR}, {600, 20000, kR},        // 7-10 FR
    {20, 1600, kR},    {20, 20000, kR},                                         // 11-12 FR
    {2200, 20000, kRL}, {20, 500, kRL}, {20, 20000, kRL},                       // 13-15 RL
    {2200, 20000, kRR}, {20, 500, kRR}, {20, 20000, kRR},                       // 16-18 RR
    {2200, 20000, kB},  {20, 500, kB},  {20, 20000, kB},                        // 19-21 centre
    {20, 150, kL},      {20, 150, kR},  {20, 150, kB},                          // 22-24 subwoofers
};

const std::array<PairKind, kPairCount> kPairKinds = {{
    {1, 7}, {2, 8}, {3, 9}, {4, 10}, {5, 11}, {6, 12}, {13, 16}, {14, 17}, {15, 18}, {22, 23},
}};

const std::initializer_list<int> kDefaultMixes[10] = {
    {0, 6, 8, 10, 12, 14}, {1, 7, 9, 11, 13, 15}, {2, 6, 8, 10, 12, 14}, {3, 7, 9, 13, 15},
    {4, 6, 8, 10, 12, 14}, {5, 7, 9, 11, 13, 15}, {0, 6, 8, 12, 14},     {1, 7, 9, 11, 13, 15},
    {2, 6, 8, 10, 12, 14}, {2, 7, 9, 11, 13, 15},
};

constexpr int kChannels = 10;

bool ValidType(int type) { return type >= 0 && type < kTypeCount; }

}  // namespace

std::array<MenuItem, kTypeCount> MenuState(const TypeTable& types, int current) {
  std::array<MenuItem, kTypeCount> menu{};
  for (int ch = 0; ch < kChannels; ++ch) {
    const int t = types[ch];
    if (t == 0 || !ValidType(t)) continue;
    menu[t].checked = true;
    menu[t].greyed = true;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    if (ch == current || types[ch] == 0) continue;
    for (int t = 1; t < kTypeCount; ++t) {
      if (Excludes(types[ch], t)) menu[t].greyed = true;
    }
  }
  return menu;
}

int BlockingChannel(const TypeTable& types, int current, int type) {
  if (type == 0 || !ValidType(type)) return -1;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (types[ch] == type) return ch;
  }
  for (int ch = 0; ch < kChannels; ++ch) {
    if (ch != current && Excludes(types[ch], type)) return ch;
  }
  return -1;
}

TypeDefaults DefaultsOf(int type) {
  const DefaultRow& row = kDefaults[ValidType(type) ? type : 0];
  return {row.highPass, row.lowPass, MixOf(row.mix)};
}

TypeTable DefaultTable() { return {1, 7, 2, 8, 3, 9, 15, 18, 22, 23, 0, 0}; }

Mix DefaultMix(int channel) { return MixOf(kDefaultMixes[channel], 100); }

PairTable BuildPairs(const TypeTable& types) {
  PairTable pairs{};
  std::array<bool, kPairCount> hasLeft{}, hasRight{};
  for (int ch = 0; ch < kChannels; ++ch) {  // the spare entries name no channel
    for (int k = 0; k < kPairCount; ++k) {
      if (types[ch] == kPairKinds[k].leftType) {
        pairs[k].left = ch;
        hasLeft[k] = true;
      } else if (types[ch] == kPairKinds[k].rightType) {
        pairs[k].right = ch;
        hasRight[k] = true;
      }
    }
  }
  for (int k = 0; k < kPairCount; ++k) pairs[k].enabled = hasLeft[k] && hasRight[k] ? 1 : 0;
  return pairs;
}

bool AnyEnabled(const PairTable& pairs) {
  for (const PairLink& p : pairs) {
    if (p.enabled) return true;
  }
  return false;
}

}  // namespace speaker_types
