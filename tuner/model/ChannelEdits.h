#pragma once
// Every user edit of the output channels, from any surface (main form,
// output panel, response graph, tunerctl, later dialogs), with its rules in
// one place: the link rule (applied once), the per-channel exceptions, the
// clamps and the send marks. One ChannelEdits is one user action: it
// collects what changed, so every surface can show the model's values again
// and an undo step can be recorded around it.
//
// The caller holds the link lock and says whether edits are to be marked
// for sending (the read-back of a connected device is done).

#include <array>
#include <bitset>
#include <functional>
#include <vector>

#include "tuner/model/BandCodes.h"
#include "tuner/model/ParamImage.h"
#include "tuner/model/SpeakerTypes.h"

class CKTV_Data;
class CKTV_OutData;
class CFilter;

namespace edits {

// Where an edit comes from, where their rules differ on purpose: the panel's
// crossover keeps CH6 to itself (high-pass at most 100 Hz) and gives CH10 no
// copies; the form's and the graph's crossovers follow the plain link rule.
enum class Surface { kForm, kPanel, kGraph };

// The controls an edit can change, as bits of EditReport::controls.
enum Control : unsigned {
  kBand = 1u << 0,       // frequency, Q, gain, type or bypass of EditReport::filter
  kAllBands = 1u << 1,   // every band (reset, mode, all-bypass)
  kCrossover = 1u << 2,  // high-pass or low-pass frequency, type or slope
  kGain = 1u << 3,
  kPhase = 1u << 4,
  kSoundOn = 1u << 5,
  kDelay = 1u << 6,
  kLimiter = 1u << 7,
  kRouting = 1u << 8,
  kEqMode = 1u << 9,
  kSpeakerType = 1u << 10,  // the type table (send system item 145)
  kLinkGroups = 1u << 11,   // which channels are linked
};
// Every value of a channel record.
constexpr unsigned kWholeChannel =
    kAllBands | kCrossover | kGain | kPhase | kSoundOn | kDelay | kLimiter | kRouting | kEqMode;

constexpr int kHighPassFilter = layout::kBandCount;       // 31
// Low shelves stay at or below this frequency, high shelves at or above.
constexpr int kShelfSplitHz = 2000;
constexpr int kLowPassFilter = layout::kBandCount + 1;    // 32

struct EditReport {
  std::bitset<layout::kChannelCount> channels;  // channels whose values changed
  unsigned controls = 0;                        // Control bits
  int filter = -1;  // the one filter changed (band 0..30, 31, 32), -1 none or several

  bool Changed(int channel) const { return channels.test(channel); }
  bool Has(unsigned control) const { return (controls & control) != 0; }
  bool Empty() const { return channels.none(); }
};

class ChannelEdits {
 public:
  ChannelEdits(CKTV_Data& model, bool connected);

  // Called once per channel before the action first changes it (an undo
  // recorder packs the channel there).
  void SetBeforeChange(std::function<void(int channel)> beforeChange) { beforeChange_ = std::move(beforeChange); }

  // Equaliser bands of channel ch and of every channel linked to it.
  void SetBandFrequency(int ch, int band, int hz);
  void SetBandQ(int ch, int band, int bandwidthIndex);
  // False (nothing changed) when an inactive band is given the 0 dB it
  // shows: re-applying what it shows would lose its own gain.
  bool SetBandGain(int ch, int band, int code);
  void SetBandType(int ch, int band, int type);
  void SetBandSlope(int ch, int band, int slope);  // a shelf's: 0 = 6, 1 = 12 dB/octave
  void SetBandOff(int ch, int band, int off);
  // A drag on the graph: frequency and gain together.
  void DragBand(int ch, int band, int hz, int code);

  // Crossover of ch. The frequency is clamped (high-pass at most the
  // low-pass, low-pass at least the high-pass, and the surface's own limit);
  // returns the frequency set. A slope is set only under one of the three
  // defined crossover types; false when refused.
  int SetCrossoverFrequency(Surface from, int ch, bool highPass, int hz);
  bool SetCrossoverType(Surface from, int ch, bool highPass, int type);
  bool SetCrossoverSlope(Surface from, int ch, bool highPass, int slope);

  // Channel block, limiter and routing. Gain and limiter follow the link
  // rule; sound-on, phase, delay and routing stay the channel's own except
  // that the phase follows the link too.
  void SetGain(int ch, int code);
  void SetPhase(int ch, int phase);
  void SetSoundOn(int ch, int on);
  void SetDelay(int ch, int code);
  void SetLimiterThreshold(int ch, int code);
  void SetLimiterAttack(int ch, int code);
  void SetLimiterRelease(int ch, int code);
  void SetRoutingLevel(int ch, int input, int level);
  // The routing matrix writes all sixteen levels of a channel together; only
  // the half holding the changed input is marked (block 33 or 34).
  void SetRoutingLevels(int ch, int changedInput, const std::array<int, layout::kRoutingCount>& levels);

  // Speaker types. A type brings its crossover frequencies and input mix
  // (both mix blocks marked); the resets set every channel's type and mix,
  // leaving crossovers alone. The caller sends system item 145.
  void AssignSpeakerType(int ch, int type);
  void ResetSpeakerTypes(bool factoryDefaults);

  // Linking: for every enabled pair the chosen side's group is given to the
  // other side, which takes a copy of its new group (in channel order). The
  // copy keeps the destination's own input mix, so a linked pair stays
  // stereo. Returns the channels copied onto, for the caller's whole-record
  // sends. Unlink makes every channel its own group again.
  std::vector<int> LinkPairs(const speaker_types::PairTable& pairs, bool fromLeft);
  void Unlink();

  // Whole equalisers of ch's link group: reset to the ISO centres; the mode
  // change sets the mode on the group and resets it; all-bypass switches
  // every band of the group off or back.
  void ResetGroupEq(int ch);
  void ChangeEqMode(int ch, int mode);
  void SetGroupAllBypass(int ch, bool bypass);
  // A whole equaliser (an import or a fit) on ch's link group: PEQ mode,
  // then every band's codes, each marked for sending.
  void SetEqualiser(int ch, const eq::EqualiserCodes& bands);
  // One channel's equaliser alone (the form's reset, with the pair partner).
  void ResetChannelEq(int ch);
  // Every value of from onto to (record copy), marks left to the caller's
  // send; keepRouting leaves to's input mix as it was.
  void CopyChannel(int from, int to, bool keepRouting = false);

  const EditReport& Report() const { return report_; }
  bool Connected() const { return connected_; }

 private:
  // fn(channel) for ch and every channel linked to it, in channel order.
  template <typename Fn>
  void ForGroup(int ch, int lastChannel, Fn fn);
  void Touch(int ch, unsigned controls, int filter);
  void SetMix(int ch, const speaker_types::Mix& mix);
  bool JoinGroup(int ch, int group);
  CFilter& Crossover(int ch, bool highPass);
  template <typename Set>
  void EditBand(int ch, int band, Set set);
  template <typename Set>
  void EditCrossover(Surface from, int ch, bool highPass, Set set);
  void EditLinkedBlock(int ch, unsigned control, const std::function<void(CKTV_OutData&)>& set,
                       void (CKTV_OutData::*copy)(const CKTV_OutData&, bool));

  CKTV_Data& model_;
  bool connected_;
  EditReport report_;
  std::bitset<layout::kChannelCount> recorded_;
  std::function<void(int)> beforeChange_;
};

}  // namespace edits
