#pragma once
// Speaker types of the output channels: which types a channel may take while
// others hold theirs, what a type brings with it (crossover and input mix),
// the two table resets and the left/right pairs that linking joins.
// Pure tables over the 12-byte type table; the edits that apply them live in
// the edit service.

#include <array>
#include <cstdint>

namespace speaker_types {

constexpr int kTypeCount = 25;
constexpr int kTableSize = 12;  // ten channels and two spare entries
constexpr int kMixCount = 16;
constexpr int kPairCount = 10;

using TypeTable = std::array<uint8_t, kTableSize>;
using Mix = std::array<uint8_t, kMixCount>;

// Command ids of the type menu: base + type.
constexpr int kMenuBaseChinese = 32793;
constexpr int kMenuBaseEnglish = 32833;

struct MenuItem {
  bool checked = false;
  bool greyed = false;
};
// The type menu of channel `current`: types in use are ticked and greyed,
// and the types that another channel's type excludes are greyed.
std::array<MenuItem, kTypeCount> MenuState(const TypeTable& types, int current);
// The channel (0..9) that makes `type` unavailable to `current`: the one
// already using it or the first whose type excludes it; -1 when allowed.
int BlockingChannel(const TypeTable& types, int current, int type);

struct TypeDefaults {
  int highPass;
  int lowPass;
  Mix mix;
};
TypeDefaults DefaultsOf(int type);

// The "Default" reset: the type table and each channel's input mix.
TypeTable DefaultTable();
Mix DefaultMix(int channel);

// One left/right pair kind and the channels that hold its two types.
struct PairLink {
  int enabled = 0;
  int left = 0;
  int right = 0;
};
using PairTable = std::array<PairLink, kPairCount>;
struct PairKind {
  int leftType;
  int rightType;
};
// A later channel of the same type replaces an earlier one; a record is
// enabled when both sides are filled.
PairTable BuildPairs(const TypeTable& types);
bool AnyEnabled(const PairTable& pairs);

}  // namespace speaker_types
