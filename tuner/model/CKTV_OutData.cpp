/*
 * Mirrors one output channel's record: the channel block, limiter, routing, name and the filter
 * list. Each setter stores a value and, when asked, sets the pending flag of the element that
 * carries it; the scan then packs that element alone with PackElement. Apply reads a whole record
 * in and PackAll writes one out. Snapshot and Restore carry settings for undo, and Restore marks
 * only the blocks that changed.
 */
#include "tuner/model/CKTV_OutData.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "tuner/model/Bytes.h"
#include "tuner/model/FieldText.h"
#include "tuner/model/Names.h"

using namespace layout;

namespace {
// Default names by channel index, kept until a record's name is applied.
constexpr const char* kShortNames[kChannelCount] = {"FL", "FR", "SL", "SR", "Center", "ULF", "CH7", "CH8", "CH9", "CH10"};
// Routing inputs below 8 belong to the low routing element, the rest to the high one.
constexpr int kRoutingHalf = 8;
}  // namespace

CKTV_OutData::CKTV_OutData(int index)
    : index_(index), name_(kShortNames[index]), eq_(kIsoBandHz.data(), kBandCount, 0) {}

void CKTV_OutData::ClearAllPending() {
  pending_.fill(0);
  eq_.ClearPending();
}

void CKTV_OutData::CopyChannelBlockFrom(const CKTV_OutData& from, bool mark) {
  gain_ = from.gain_;
  gainSilent_ = from.gainSilent_;
  // The mode goes through StoreEqMode so the filters take the graphic mode too; sound on, phase
  // and delay are not copied.
  StoreEqMode(from.eqMode_);
  reserved_ = from.reserved_;
  Mark(kPendChannel, mark);
}

void CKTV_OutData::CopyLimiterFrom(const CKTV_OutData& from, bool mark) {
  limiterThreshold_ = from.limiterThreshold_;
  limiterAttack_ = from.limiterAttack_;
  limiterRelease_ = from.limiterRelease_;
  Mark(kPendLimiter, mark);
}

void CKTV_OutData::SetGain(int code, bool mark) {
  gain_ = code;
  // gainSilent_ follows the code: it is set exactly when the code is 0.
  gainSilent_ = code == 0;
  Mark(kPendChannel, mark);
}

void CKTV_OutData::SetSoundOn(int on, bool mark) {
  soundOn_ = on;
  Mark(kPendChannel, mark);
}

void CKTV_OutData::SetDelay(int code, bool mark) {
  delay_ = code;
  Mark(kPendChannel, mark);
}

void CKTV_OutData::SetPhase(int phase, bool mark) {
  phase_ = phase;
  Mark(kPendChannel, mark);
}

void CKTV_OutData::StoreEqMode(int mode) {
  eqMode_ = mode;
  eq_.SetGraphicMode(mode);
}

void CKTV_OutData::SetEqMode(int mode, bool mark) {
  StoreEqMode(mode);
  Mark(kPendChannel, mark);
}

void CKTV_OutData::SetLimiterThreshold(int code, bool mark) {
  limiterThreshold_ = code;
  Mark(kPendLimiter, mark);
}

void CKTV_OutData::SetLimiterAttack(int code, bool mark) {
  limiterAttack_ = code;
  Mark(kPendLimiter, mark);
}

void CKTV_OutData::SetLimiterRelease(int code, bool mark) {
  limiterRelease_ = code;
  Mark(kPendLimiter, mark);
}

void CKTV_OutData::SetRoutingLevel(int input, int level, bool mark) {
  assert(input >= 0 && input < static_cast<int>(kRoutingCount));
  routing_[input] = static_cast<uint8_t>(level);
  // Inputs 0..7 mark the low routing element and 8 up the high one; input 9 marks
  // kPendRoutingHigh.
  Mark(input < kRoutingHalf ? kPendRoutingLow : kPendRoutingHigh, mark);
}

void CKTV_OutData::SetRoutingLevels(const std::array<uint8_t, kRoutingCount>& levels, bool markLow, bool markHigh) {
  routing_ = levels;
  // Flags are only ever set here; a half not asked for keeps its flag as it was.
  if (markLow) Mark(kPendRoutingLow, true);
  if (markHigh) Mark(kPendRoutingHigh, true);
}

bool CKTV_OutData::Settings::operator==(const Settings& o) const {
  // Filters and routing are compared whole, the listed scalar fields one by one.
  bool same = filters == o.filters && routing == o.routing;
  ForEachSetting([&](auto field, auto, PendingFlag) { same = same && this->*field == o.*field; });
  return same;
}

CKTV_OutData::Settings CKTV_OutData::Snapshot() const {
  Settings s{};
  ForEachSetting([&](auto field, auto member, PendingFlag) { s.*field = this->*member; });
  s.routing = routing_;
  s.filters.reserve(eq_.Count());
  for (int i = 0; i < eq_.Count(); ++i) s.filters.push_back(eq_.Filter(i).Settings());
  return s;
}

void CKTV_OutData::Restore(const Settings& s, bool mark) {
  bool channelChanged = false;
  // A changed field marks only its own block, so restoring only a limiter change sends only the
  // limiter element.
  ForEachSetting([&](auto field, auto member, PendingFlag block) {
    if (this->*member == s.*field) return;
    this->*member = s.*field;
    channelChanged = channelChanged || block == kPendChannel;
    Mark(block, mark);
  });
  // The filters follow the channel's equaliser mode.
  if (channelChanged) StoreEqMode(eqMode_);
  // Routing is compared in halves so only the half that differs is marked; a change at input 3
  // marks the low element alone.
  const bool lowChanged = !std::equal(routing_.begin(), routing_.begin() + kRoutingHalf, s.routing.begin());
  const bool highChanged = !std::equal(routing_.begin() + kRoutingHalf, routing_.end(), s.routing.begin() + kRoutingHalf);
  routing_ = s.routing;
  if (lowChanged) Mark(kPendRoutingLow, mark);
  if (highChanged) Mark(kPendRoutingHigh, mark);
  // Filters are restored pair by pair up to the shorter list; each marks itself only if mark is
  // set and it changed.
  for (int i = 0; i < eq_.Count() && i < static_cast<int>(s.filters.size()); ++i) eq_.Filter(i).Restore(s.filters[i], mark);
}

bool CKTV_OutData::AnyPending() const {
  for (int f : pending_) {
    if (f) return true;
  }
  for (int i = 0; i < eq_.Count(); ++i) {
    if (eq_.Filter(i).IsPending()) return true;
  }
  return false;
}

std::string CKTV_OutData::Name() const { return names::ToText(name_); }

bool CKTV_OutData::SetName(const std::string& name, bool mark) {
  // Not cut here: packing refuses a name too long for its field.
  if (!names::NameToGbk(name, std::string::npos, &name_)) return false;
  Mark(kPendName, mark);
  return true;
}

void CKTV_OutData::ResetEq() {
  // Only the bands are reset, to their standard frequencies; nothing is marked and the crossovers
  // are kept.
  for (int b = 0; b < kBandCount; ++b) eq_.Band(b).ResetBand(kIsoBandHz[b]);
}

void CKTV_OutData::PackBand(uint8_t* record, int band) const {
  // Band records start the channel record, one kBandRecordSize apart.
  eq_.Band(band).PackBand(record + band * kBandRecordSize);
}

void CKTV_OutData::PackElement(uint8_t* rec, int element) const {
  switch (element) {
    case kElemChannel:
      rec[kSoundOn] = static_cast<uint8_t>(soundOn_);
      rec[kPhase] = static_cast<uint8_t>(phase_);
      // A silent channel is packed with gain 0.
      bytes::PutI16(rec + kGain, gainSilent_ ? 0 : gain_);
      bytes::PutI16(rec + kDelay, delay_);
      rec[kEqMode] = static_cast<uint8_t>(eqMode_);
      rec[kReserved] = static_cast<uint8_t>(reserved_);
      break;
    case kElemCrossover:
      eq_.HighPass().PackCrossover(rec + kCrossover);
      eq_.LowPass().PackCrossover(rec + kCrossover + 4);
      break;
    case kElemRoutingLow:
    case kElemRoutingHigh:
      // Both routing elements write the whole routing table; the two flags differ only in which
      // element the scan reports.
      std::memcpy(rec + kRoutingLow, routing_.data(), kRoutingCount);
      break;
    case kElemLimiter:
      // The limiter element's block is zeroed first, so bytes not held here read 0.
      std::memset(rec + kElemLimiter * kElementSize, 0, kElementSize);
      bytes::PutI16(rec + kLimiterThreshold, limiterThreshold_);
      rec[kLimiterAttack] = static_cast<uint8_t>(limiterAttack_);
      rec[kLimiterRelease] = static_cast<uint8_t>(limiterRelease_);
      break;
    case kElemName:
      // Zeroes from the name element's start up to the name field, then writes the name with
      // WriteStrict.
      std::memset(rec + kElemName * kElementSize, 0, kChannelName - kElemName * kElementSize);
      fields::WriteStrict(rec + kChannelName, kChannelNameSize, name_);
      break;
    default:
      // Any other element number is a band index.
      assert(element >= 0 && element < kBandCount);
      PackBand(rec, element);
      break;
  }
}

void CKTV_OutData::PackAll(uint8_t* rec) const {
  for (int b = 0; b < kBandCount; ++b) PackBand(rec, b);
  // Every element number from kElemChannel to kElemName is packed after the bands.
  for (int e = kElemChannel; e <= kElemName; ++e) PackElement(rec, e);
}

void CKTV_OutData::Apply(const uint8_t* rec, bool walk) {
  // Bands and crossovers apply with walk; the channel values below are taken as stored and set no
  // marks.
  for (int b = 0; b < kBandCount; ++b) eq_.Band(b).ApplyBand(rec + b * kBandRecordSize, walk);
  name_ = fields::ReadFieldWhole(rec + kChannelName, kChannelNameSize);
  eq_.HighPass().ApplyCrossover(rec + kCrossover, walk);
  eq_.LowPass().ApplyCrossover(rec + kCrossover + 4, walk);
  soundOn_ = rec[kSoundOn];
  phase_ = rec[kPhase];
  gain_ = bytes::GetI16(rec + kGain);
  gainSilent_ = gain_ == 0;
  delay_ = bytes::GetI16(rec + kDelay);
  // Through StoreEqMode, so the filters take the record's graphic mode.
  StoreEqMode(rec[kEqMode]);
  reserved_ = rec[kReserved];
  limiterThreshold_ = bytes::GetI16(rec + kLimiterThreshold);
  limiterAttack_ = rec[kLimiterAttack];
  limiterRelease_ = rec[kLimiterRelease];
  std::memcpy(routing_.data(), rec + kRoutingLow, kRoutingCount);
}
