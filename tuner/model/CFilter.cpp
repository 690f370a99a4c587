/*
 * Keeps a filter's user values, the frequency packed for the device and its cached grid response
 * in step. A setter stores a value and may mark the filter pending; the response is then
 * recomputed only if the design changed. When the filter is marked, the packed frequency walks
 * towards the set one: WalkStep moves it up to an octave per send until the two match, then clears
 * the mark. Records from the parameter image are packed and applied through the same stores, and
 * Setting snapshots carry the user values for undo and redo.
 */
#include "tuner/model/CFilter.h"

#include <algorithm>
#include <cmath>

#include "tuner/model/Bytes.h"
#include "tuner/model/ParamImage.h"

namespace {
constexpr int kRecordGainOffset = 400;  // band record gain code = filter gain code + 400
constexpr int kLowPassAppliedHz = 20000;
constexpr int kLowestHz = 20;
}  // namespace

CFilter::CFilter(int type, int frequency, int index, bool isBand)
    : type_(type), frequency_(frequency), index_(index), isBand_(isBand) {
  // A low-pass starts with its packed frequency at 20 kHz, not at the default 20 Hz.
  if (type_ == filters::kLowPass) appliedFrequency_ = kLowPassAppliedHz;
  Recompute();
}

// The response depends on the design alone: applying a record that leaves the
// filter as it was (most of a preset or a read-back) costs nothing.
void CFilter::Recompute() {
  const filters::FilterDesign design = Design();
  if (computed_ == design) return;
  filters::ComputeResponse(design, response_);
  computed_ = design;
}

filters::FilterDesign CFilter::Design() const {
  filters::FilterDesign d;
  d.type = type_;
  // Records that were never filled (zero frequency) must still give a
  // finite curve.
  d.frequency = std::max(frequency_, 1);
  d.gain = gain_;
  d.bandwidth = bandwidth_;
  d.crossoverType = crossoverType_;
  d.slope = slope_;
  d.inactive = IsInactive();
  return d;
}

// Without a device there is nothing to walk: the applied frequency is what
// gets packed into files and must not keep a stale value.
void CFilter::StoreFrequency(int hz, bool mark) {
  if (!mark) {
    frequency_ = appliedFrequency_ = hz;
    return;
  }
  frequency_ = hz;
  // A zero packed frequency is raised to 20 Hz so the division is defined. A target below twice
  // the packed value is taken at once: packed 1000, set 1500 gives 1500; set 100 gives 100/1000 =
  // 0 and is also taken. Set 4000 leaves 1000 for WalkStep to move.
  if (appliedFrequency_ == 0) appliedFrequency_ = kLowestHz;
  if (frequency_ / appliedFrequency_ < 2) appliedFrequency_ = frequency_;
  Mark(true);
}

void CFilter::SetFrequency(int hz, bool mark) {
  StoreFrequency(hz, mark);
  Recompute();
}

void CFilter::SetBandwidthIndex(int n, bool mark) {
  // Index n is n*0.01+0.05 octave, so 27 gives 0.32. Indices 0..3 all become 0.09, the same as
  // index 4.
  bandwidth_ = n >= 4 ? n * 0.01 + 0.05 : 0.09;
  Mark(mark);
  Recompute();
}

void CFilter::StoreGainCode(int code, bool mark) {
  // Code 200 is 0 dB, and 0 dB switches the band off. Any other gain switches it on and clears a
  // bypass; code 230 gives +3 dB.
  gain_ = (code - 200) / 10.0;
  if (gain_ == 0.0) {
    off_ = 1;
  } else {
    off_ = 0;
    bypassed_ = 0;
  }
  Mark(mark);
}

void CFilter::SetGainCode(int code, bool mark) {
  StoreGainCode(code, mark);
  Recompute();
}

void CFilter::SetOff(int v, bool mark) {
  // The bypass is always cleared. Off changes only when the gain is not zero and either a bypass
  // was set or v differs, so a 0 dB band stays off whatever v is.
  const bool wasBypassed = bypassed_ != 0;
  bypassed_ = 0;
  if (gain_ != 0.0 && (wasBypassed || v != off_)) {
    off_ = v;
    if (v == 0) bypassed_ = 0;
  }
  Mark(mark);
  Recompute();
}

void CFilter::Bypass(int v) {
  if (v == 1) {
    // The current bypass is saved, so restoring with 0 puts back a bypass the user had set, not a
    // plain 0.
    savedBypass_ = bypassed_;
    bypassed_ = 1;
  } else {
    bypassed_ = savedBypass_;
  }
  // When the filter is off it is inactive whatever the bypass is, so its design cannot change and
  // nothing is recomputed.
  if (!off_) Recompute();
}

void CFilter::SetType(int type, bool mark) {
  type_ = type;
  // Changing to a low-pass resets the packed frequency to 20 kHz, as the constructor does.
  if (type_ == filters::kLowPass) appliedFrequency_ = kLowPassAppliedHz;
  Mark(mark);
  Recompute();
}

void CFilter::SetCrossoverType(int type, bool mark) {
  crossoverType_ = type;
  Mark(mark);
  Recompute();
}

void CFilter::SetSlope(int slope, bool mark) {
  slope_ = slope;
  Mark(mark);
  Recompute();
}

void CFilter::ResetBand(int hz) {
  frequency_ = appliedFrequency_ = hz;
  // Resets to 0.2 octave, 0 dB and off without marking, so nothing is queued for sending.
  bandwidth_ = 0.2;
  gain_ = 0.0;
  off_ = 1;
  Recompute();
}

bool CFilter::Setting::operator==(const Setting& o) const {
  bool same = true;
  ForEachSetting([&](auto field, auto) { same = same && this->*field == o.*field; });
  return same;
}

CFilter::Setting CFilter::Settings() const {
  Setting s{};
  ForEachSetting([&](auto field, auto member) { s.*field = this->*member; });
  return s;
}

bool CFilter::Restore(const Setting& s, bool mark) {
  // When nothing differs it returns false and leaves the marks alone.
  if (s == Settings()) return false;
  // A new frequency walks there as an edit's does; the rest is taken as is.
  if (s.frequency != frequency_) StoreFrequency(s.frequency, mark);
  // StoreFrequency has already set the packed frequency; the copy then takes every listed field as
  // it is, bypass and saved bypass included.
  ForEachSetting([&](auto field, auto member) { this->*member = s.*field; });
  Mark(mark);
  Recompute();
  return true;
}

void CFilter::WalkStep() {
  const int f = frequency_;
  int& fa = appliedFrequency_;
  if (f == fa) {
    pending_ = 0;
    return;
  }
  // The packed frequency doubles while the target is at least twice it, then jumps to the target.
  // Packed 20, set 100 goes 40, 80, then 100 over three sends, each leaving the filter pending; a
  // fourth call finds the two equal and clears the mark.
  if (fa > 0 && f / fa >= 2) {
    fa *= 2;
  } else if (fa > 0 && static_cast<double>(f) / fa > 0.5) {
    fa = f;
  } else {
    fa /= 2;
  }
  if (fa <= 0) fa = f;  // a zero applied frequency can never reach the target
  pending_ = 1;
}

int CFilter::GainCode() const {
  if (IsInactive()) return 200;
  // Rounds (gain + 20) * 10, so +3 dB gives 230; an inactive filter reports 200 whatever gain it
  // holds.
  return static_cast<int>(std::lround((gain_ + 20) * 10));
}

// The inverse of the width mapping, biased by 0.05 before truncation: 0.32 octave gives about
// 27.05, which becomes 27.
int CFilter::BandwidthIndex() const { return static_cast<int>((bandwidth_ - 0.05) / 0.01 + 0.05); }

void CFilter::PackBand(uint8_t* rec) const {
  using namespace layout;
  bytes::PutI16(rec + kBandFrequency, appliedFrequency_);
  // The band record holds the gain code plus 400, so 0 dB is written as 600.
  bytes::PutI16(rec + kBandGain, GainCode() + kRecordGainOffset);
  bytes::PutI16(rec + kBandWidth, BandwidthIndex());
  rec[kBandSlope] = static_cast<uint8_t>(slope_);
  rec[kBandType] = static_cast<uint8_t>(type_);
}

void CFilter::ApplyBand(const uint8_t* rec, bool walk) {
  using namespace layout;
  // Gain comes first because storing it sets the off and bypass state. The frequency is stored
  // last and one walk step follows at once: a walked band moves its first octave now. A read-back
  // without walk finds the packed and set frequencies equal, and the step clears any mark.
  StoreGainCode(bytes::GetI16(rec + kBandGain) - kRecordGainOffset, false);
  const int n = bytes::GetI16(rec + kBandWidth);
  bandwidth_ = n >= 4 ? n * 0.01 + 0.05 : 0.09;
  slope_ = rec[kBandSlope];
  type_ = rec[kBandType];
  StoreFrequency(bytes::GetI16(rec + kBandFrequency), walk);
  WalkStep();
  Recompute();
}

void CFilter::PackCrossover(uint8_t* half) const {
  bytes::PutI16(half, appliedFrequency_);
  half[2] = static_cast<uint8_t>(crossoverType_);
  half[3] = static_cast<uint8_t>(slope_);
}

void CFilter::ApplyCrossover(const uint8_t* half, bool walk) {
  // Same order as ApplyBand: type and slope, then the frequency, then one walk step.
  crossoverType_ = half[2];
  slope_ = half[3];
  StoreFrequency(bytes::GetI16(half), walk);
  WalkStep();
  Recompute();
}
