/*
 * Carries out each user edit on the output channels of a CKTV_Data model. Every public setter
 * chooses the channels it reaches (ForGroup walks a link group in channel order, EditCrossover
 * adds the panel's exceptions, EditLinkedBlock sets one channel and copies its block onto the
 * rest), calls Touch on each channel before changing it, and passes connected_ as the send mark.
 * Touch runs the before-change callback at most once per channel per object and builds the report
 * of channels, controls and the single filter touched, so the callback has to be set before the
 * first edit.
 */
#include "tuner/model/ChannelEdits.h"

#include <algorithm>

#include "tuner/model/CKTV_Data.h"

namespace edits {

namespace {
constexpr int kCh6 = 5;                   // the panel keeps its crossover to itself
constexpr int kCh6HighPassLimitHz = 100;  // and its high-pass at most this
constexpr int kLastChannel = layout::kChannelCount - 1;
constexpr int kLastPanelCopy = 8;  // CH10 takes no crossover copies from the panel
constexpr int kDefinedCrossoverTypes = 3;
constexpr int kSlopeChoices = 9;  // 6 ... 48 dB/octave, then off
// Kept apart from -1, which in the report means none or several filters, so that the first Touch
// can tell it has no filter yet.
constexpr int kNoFilterYet = -2;
constexpr int kRoutingHalf = 8;  // inputs 0..7 in block 33, 8..15 in block 34
}  // namespace

// Starting at kNoFilterYet lets the first Touch take its filter as it is.
ChannelEdits::ChannelEdits(CKTV_Data& model, bool connected) : model_(model), connected_(connected) {
  report_.filter = kNoFilterYet;
}

template <typename Fn>
void ChannelEdits::ForGroup(int ch, int lastChannel, Fn fn) {
  const LinkGroups& groups = model_.Groups();
  // lastChannel lets a caller stop short of the last channel: the panel's crossover passes
  // kLastPanelCopy so that channels after it take no copy.
  for (int i = 0; i <= lastChannel; ++i) {
    if (i == ch || groups.Group(i) == groups.Group(ch)) fn(i);
  }
}

void ChannelEdits::Touch(int ch, unsigned controls, int filter) {
  // The callback runs before any setter changes the channel, so an undo recorder packs its values
  // as they were before the action.
  if (!recorded_.test(ch)) {
    recorded_.set(ch);
    if (beforeChange_) beforeChange_(ch);
  }
  report_.channels.set(ch);
  report_.controls |= controls;
  // Example: band 3 then band 3 again leaves 3; band 3 then band 5 gives -1; a band edit followed
  // by a gain edit (filter -1) also gives -1.
  if (report_.filter == kNoFilterYet) report_.filter = filter;
  else if (report_.filter != filter) report_.filter = -1;
}

CFilter& ChannelEdits::Crossover(int ch, bool highPass) {
  CKTV_OutData& out = model_.Out(ch);
  return highPass ? out.HighPass() : out.LowPass();
}

// ---- bands: the whole link group takes the value ----

template <typename Set>
void ChannelEdits::EditBand(int ch, int band, Set set) {
  ForGroup(ch, kLastChannel, [&](int i) {
    Touch(i, kBand, band);
    set(model_.Out(i).Band(band));
  });
}

void ChannelEdits::SetBandFrequency(int ch, int band, int hz) {
  EditBand(ch, band, [&](CFilter& f) { f.SetFrequency(hz, connected_); });
}

void ChannelEdits::SetBandQ(int ch, int band, int bandwidthIndex) {
  EditBand(ch, band, [&](CFilter& f) { f.SetBandwidthIndex(bandwidthIndex, connected_); });
}

bool ChannelEdits::SetBandGain(int ch, int band, int code) {
  const CFilter& edited = model_.Out(ch).Band(band);
  if (edited.IsInactive() && code == edited.GainCode()) return false;
  EditBand(ch, band, [&](CFilter& f) { f.SetGainCode(code, connected_); });
  return true;
}

void ChannelEdits::SetBandType(int ch, int band, int type) {
  EditBand(ch, band, [&](CFilter& f) { f.SetType(type, connected_); });
}

void ChannelEdits::SetBandSlope(int ch, int band, int slope) {
  EditBand(ch, band, [&](CFilter& f) { f.SetSlope(slope, connected_); });
}

void ChannelEdits::SetBandOff(int ch, int band, int off) {
  EditBand(ch, band, [&](CFilter& f) { f.SetOff(off, connected_); });
}

// Both setters run in one lambda, so each linked channel is touched once and takes frequency and
// gain together.
void ChannelEdits::DragBand(int ch, int band, int hz, int code) {
  EditBand(ch, band, [&](CFilter& f) {
    f.SetFrequency(hz, connected_);
    f.SetGainCode(code, connected_);
  });
}

// ---- crossover: the form and the graph copy to the whole group; the panel
// keeps CH6 to itself and gives CH10 no copies ----

template <typename Set>
void ChannelEdits::EditCrossover(Surface from, int ch, bool highPass, Set set) {
  // The crossovers are reported as filters 31 and 32, just after the 31 bands.
  const int filter = highPass ? kHighPassFilter : kLowPassFilter;
  auto apply = [&](int i) {
    Touch(i, kCrossover, filter);
    set(Crossover(i, highPass));
  };
  // Example: from the panel, ch 5 (CH6) changes only itself; ch 2 reaches the members of its group
  // among channels 0..8; the form and the graph reach the whole group.
  if (from != Surface::kPanel) ForGroup(ch, kLastChannel, apply);
  else if (ch == kCh6) apply(ch);
  else ForGroup(ch, kLastPanelCopy, apply);
}

int ChannelEdits::SetCrossoverFrequency(Surface from, int ch, bool highPass, int hz) {
  const CKTV_OutData& out = model_.Out(ch);
  // The clamp uses only ch's own filters; linked channels take the same clamped hz. Example:
  // low-pass at 5000 Hz, the panel asks CH6's high-pass for 150 Hz, limit = min(5000, 100) = 100,
  // and 100 is set and returned.
  if (highPass) {
    int limit = out.LowPass().Frequency();
    if (from == Surface::kPanel && ch == kCh6) limit = std::min(limit, kCh6HighPassLimitHz);
    hz = std::min(hz, limit);
  } else {
    hz = std::max(hz, out.HighPass().Frequency());
  }
  EditCrossover(from, ch, highPass, [&](CFilter& f) { f.SetFrequency(hz, connected_); });
  return hz;
}

bool ChannelEdits::SetCrossoverType(Surface from, int ch, bool highPass, int type) {
  if (type < 0 || type >= kDefinedCrossoverTypes) return false;
  EditCrossover(from, ch, highPass, [&](CFilter& f) { f.SetCrossoverType(type, connected_); });
  return true;
}

bool ChannelEdits::SetCrossoverSlope(Surface from, int ch, bool highPass, int slope) {
  // The type is checked on ch's filter only, before any linked channel is touched.
  const int type = Crossover(ch, highPass).CrossoverType();
  if (type < 0 || type >= kDefinedCrossoverTypes || slope < 0 || slope >= kSlopeChoices) return false;
  EditCrossover(from, ch, highPass, [&](CFilter& f) { f.SetSlope(slope, connected_); });
  return true;
}

// ---- channel block and limiter: the edited channel's block or limiter goes
// to the whole link group; sound-on, delay and routing stay its own ----

void ChannelEdits::EditLinkedBlock(int ch, unsigned control, const std::function<void(CKTV_OutData&)>& set,
                                   void (CKTV_OutData::*copy)(const CKTV_OutData&, bool)) {
  // The edited channel is set first, and each other member then copies the block from it, so they
  // take its whole block through the given copy method rather than just the one value.
  CKTV_OutData& edited = model_.Out(ch);
  Touch(ch, control, -1);
  set(edited);
  ForGroup(ch, kLastChannel, [&](int i) {
    if (i == ch) return;
    Touch(i, control, -1);
    (model_.Out(i).*copy)(edited, connected_);
  });
}

void ChannelEdits::SetGain(int ch, int code) {
  EditLinkedBlock(ch, kGain, [&](CKTV_OutData& o) { o.SetGain(code, connected_); }, &CKTV_OutData::CopyChannelBlockFrom);
}

// The phase stays the channel's own, but the block goes out again on every
// linked channel as the gain's does.
void ChannelEdits::SetPhase(int ch, int phase) {
  EditLinkedBlock(ch, kPhase, [&](CKTV_OutData& o) { o.SetPhase(phase, connected_); },
                  &CKTV_OutData::CopyChannelBlockFrom);
}

// Sound-on and delay reach only ch, with no link group walk.
void ChannelEdits::SetSoundOn(int ch, int on) {
  Touch(ch, kSoundOn, -1);
  model_.Out(ch).SetSoundOn(on, connected_);
}

void ChannelEdits::SetDelay(int ch, int code) {
  Touch(ch, kDelay, -1);
  model_.Out(ch).SetDelay(code, connected_);
}

void ChannelEdits::SetLimiterThreshold(int ch, int code) {
  EditLinkedBlock(ch, kLimiter, [&](CKTV_OutData& o) { o.SetLimiterThreshold(code, connected_); },
                  &CKTV_OutData::CopyLimiterFrom);
}

void ChannelEdits::SetLimiterAttack(int ch, int code) {
  EditLinkedBlock(ch, kLimiter, [&](CKTV_OutData& o) { o.SetLimiterAttack(code, connected_); },
                  &CKTV_OutData::CopyLimiterFrom);
}

void ChannelEdits::SetLimiterRelease(int ch, int code) {
  EditLinkedBlock(ch, kLimiter, [&](CKTV_OutData& o) { o.SetLimiterRelease(code, connected_); },
                  &CKTV_OutData::CopyLimiterFrom);
}

// Unlike SetRoutingLevels, the level is passed on without a clamp.
void ChannelEdits::SetRoutingLevel(int ch, int input, int level) {
  Touch(ch, kRouting, -1);
  model_.Out(ch).SetRoutingLevel(input, level, connected_);
}

// ---- whole equalisers ----

void ChannelEdits::ResetChannelEq(int ch) {
  Touch(ch, kAllBands, -1);
  model_.Out(ch).ResetEq();
}

void ChannelEdits::ResetGroupEq(int ch) {
  // Goes through ResetChannelEq so that each member is touched before its reset.
  ForGroup(ch, kLastChannel, [&](int i) { ResetChannelEq(i); });
}

void ChannelEdits::ChangeEqMode(int ch, int mode) {
  EditLinkedBlock(ch, kEqMode, [&](CKTV_OutData& o) { o.SetEqMode(mode, connected_); },
                  &CKTV_OutData::CopyChannelBlockFrom);
  // The reset runs after the mode is set on the group, so every band of the group returns to its
  // default under the new mode.
  ResetGroupEq(ch);
}

void ChannelEdits::SetGroupAllBypass(int ch, bool bypass) {
  ForGroup(ch, kLastChannel, [&](int i) {
    Touch(i, kAllBands, -1);
    model_.Out(i).Filters().Bypass(bypass ? 1 : 0);
  });
}

void ChannelEdits::SetEqualiser(int ch, const eq::EqualiserCodes& bands) {
  constexpr int kParametric = 0;
  // The mode block is touched and marked only when the mode actually changes.
  if (model_.Out(ch).EqMode() != kParametric) {
    EditLinkedBlock(ch, kEqMode, [&](CKTV_OutData& o) { o.SetEqMode(kParametric, connected_); },
                    &CKTV_OutData::CopyChannelBlockFrom);
  }
  ForGroup(ch, kLastChannel, [&](int i) {
    Touch(i, kAllBands, -1);
    for (int b = 0; b < layout::kBandCount; ++b) {
      const eq::BandCodes& codes = bands[b];
      CFilter& f = model_.Out(i).Band(b);
      f.SetType(codes.type, connected_);
      f.SetSlope(codes.slope, connected_);
      f.SetFrequency(codes.frequency, connected_);
      f.SetBandwidthIndex(codes.bandwidthIndex, connected_);
      f.SetGainCode(codes.gainCode, connected_);
      // A flat band must not stay bypassed: the equaliser is the one given.
      if (codes.IsFlat()) f.SetOff(1, connected_);
    }
  });
}

void ChannelEdits::CopyChannel(int from, int to, bool keepRouting) {
  if (from == to) return;
  Touch(to, kWholeChannel, -1);
  ParamImage& image = model_.Image();
  // to's routing is saved from its object before the record is overwritten, since the copy
  // replaces the routing bytes in the target.
  uint8_t* target = image.ChannelRecord(0, to);
  std::array<uint8_t, layout::kRoutingCount> ownRouting{};
  for (size_t i = 0; i < ownRouting.size(); ++i) ownRouting[i] = static_cast<uint8_t>(model_.Out(to).RoutingLevel(i));
  // from is packed first so that its image record holds its current values and not stale bytes.
  model_.Out(from).PackAll(image.ChannelRecord(0, from));
  std::copy_n(image.ChannelRecord(0, from), layout::kChannelRecordSize, target);
  // With keepRouting the saved levels go back over the copied ones from kRoutingLow, so to keeps
  // its own input mix.
  if (keepRouting) std::copy(ownRouting.begin(), ownRouting.end(), target + layout::kRoutingLow);
  // connected_ is passed as Apply's walk argument.
  model_.Out(to).Apply(target, connected_);
}

// ---- routing, speaker types and the link ----

void ChannelEdits::SetRoutingLevels(int ch, int changedInput, const std::array<int, layout::kRoutingCount>& levels) {
  Touch(ch, kRouting, -1);
  std::array<uint8_t, layout::kRoutingCount> bytes{};
  // Example: 130 becomes 100 and -5 becomes 0 before the narrowing to a byte.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(std::clamp(levels[i], 0, 100));
  // Example: changedInput 3 marks only the low half (block 33), changedInput 12 only the high half
  // (block 34).
  const bool low = changedInput < kRoutingHalf;
  model_.Out(ch).SetRoutingLevels(bytes, connected_ && low, connected_ && !low);
}

void ChannelEdits::SetMix(int ch, const speaker_types::Mix& mix) {
  // No Touch here: each caller touches kRouting itself beforehand.
  model_.Out(ch).SetRoutingLevels(mix, connected_, connected_);
}

void ChannelEdits::AssignSpeakerType(int ch, int type) {
  // A type out of range is ignored without a Touch, so the report stays as it was.
  if (type < 0 || type >= speaker_types::kTypeCount) return;
  Touch(ch, kSpeakerType | kCrossover | kRouting, -1);
  model_.SetSpeakerType(ch, type);
  const speaker_types::TypeDefaults d = speaker_types::DefaultsOf(type);
  CKTV_OutData& out = model_.Out(ch);
  out.HighPass().SetFrequency(d.highPass, connected_);
  out.LowPass().SetFrequency(d.lowPass, connected_);
  SetMix(ch, d.mix);
}

void ChannelEdits::ResetSpeakerTypes(bool factoryDefaults) {
  // Every channel is touched first, so the callback sees each one before the table or any mix
  // changes.
  for (int ch = 0; ch <= kLastChannel; ++ch) Touch(ch, kSpeakerType | kRouting, -1);
  const speaker_types::TypeTable types = factoryDefaults ? speaker_types::DefaultTable() : speaker_types::TypeTable{};
  // The loop runs over kTableSize entries of the type table, which is counted apart from the
  // channels.
  for (int i = 0; i < speaker_types::kTableSize; ++i) model_.SetSpeakerType(i, types[i]);
  for (int ch = 0; ch <= kLastChannel; ++ch) {
    SetMix(ch, factoryDefaults ? speaker_types::DefaultMix(ch) : speaker_types::Mix{});
  }
}

// Channel ch joins group g and takes a copy of the channels already in it.
bool ChannelEdits::JoinGroup(int ch, int group) {
  LinkGroups& groups = model_.Groups();
  // Already in the group: no Touch and no copy, and false keeps ch out of LinkPairs' result.
  if (groups.Group(ch) == group) return false;
  Touch(ch, kLinkGroups, -1);
  groups.SetGroup(ch, group);
  // Each member copies over the one before it, so the member last in channel order decides the
  // result; keepRouting keeps ch's own input mix.
  for (int i = 0; i <= kLastChannel; ++i) {
    if (i != ch && groups.Group(i) == group) CopyChannel(i, ch, true);
  }
  return true;
}

std::vector<int> ChannelEdits::LinkPairs(const speaker_types::PairTable& pairs, bool fromLeft) {
  std::vector<int> copied;
  for (const speaker_types::PairLink& p : pairs) {
    if (!p.enabled) continue;
    const int from = fromLeft ? p.left : p.right;
    const int to = fromLeft ? p.right : p.left;
    // from's group is read at each pair, after the joins of earlier pairs have run.
    if (JoinGroup(to, model_.Groups().Group(from))) copied.push_back(to);
  }
  return copied;
}

void ChannelEdits::Unlink() {
  // Sets the groups directly without Touch, leaving the report and the before-change callback
  // untouched.
  for (int ch = 0; ch <= kLastChannel; ++ch) model_.Groups().SetGroup(ch, ch);
}

}  // namespace edits
