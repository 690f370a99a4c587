#pragma once
// One output channel: its filters, gain, phase, mute, delay, limiter, input
// routing and name, with the pending marks of its 8-byte blocks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tuner/model/CKTVEQ.h"
#include "tuner/model/ParamImage.h"

class CKTV_OutData {
 public:
  enum PendingFlag : int { kPendName = 0, kPendRoutingLow, kPendChannel, kPendLimiter, kPendRoutingHigh, kPendCount };

  explicit CKTV_OutData(int index);
  CKTV_OutData(const CKTV_OutData&) = delete;
  CKTV_OutData& operator=(const CKTV_OutData&) = delete;

  // Setters of one value; with mark (a user edit while connected) the block
  // is marked for sending. The link rule is ChannelEdits' business.
  void SetGain(int code, bool mark);
  void SetSoundOn(int on, bool mark);
  void SetDelay(int code, bool mark);
  void SetPhase(int phase, bool mark);
  void SetEqMode(int mode, bool mark);
  void SetLimiterThreshold(int code, bool mark);
  void SetLimiterAttack(int code, bool mark);
  void SetLimiterRelease(int code, bool mark);
  void SetRoutingLevel(int input, int level, bool mark);  // input 0..15
  // All sixteen levels at once; only the halves named are marked.
  void SetRoutingLevels(const std::array<uint8_t, layout::kRoutingCount>& levels, bool markLow, bool markHigh);
  // The name as text; one GBK cannot hold is refused with a message (false).
  bool SetName(const std::string& name, bool mark);
  // What a linked channel takes of another's channel block (gain, mode and
  // the reserved byte; phase, sound-on and delay stay its own) and limiter.
  void CopyChannelBlockFrom(const CKTV_OutData& from, bool mark);
  void CopyLimiterFrom(const CKTV_OutData& from, bool mark);
  // Every band back to its ISO centre, bandwidth 0.2 octave, 0 dB (switched off).
  void ResetEq();

  // Every value the user sets, as undo and redo keep and put back.
  struct Settings {
    std::vector<CFilter::Setting> filters;  // bands, high-pass, low-pass
    std::string name;
    int phase, soundOn, gain, gainSilent, delay, eqMode, reserved;
    int limiterThreshold, limiterAttack, limiterRelease;
    std::array<uint8_t, layout::kRoutingCount> routing;
    bool operator==(const Settings& o) const;
    bool operator!=(const Settings& o) const { return !(*this == o); }
  };
  Settings Snapshot() const;
  // Takes s; with mark each block that changed is marked for sending.
  void Restore(const Settings& s, bool mark);

  bool IsPending(PendingFlag f) const { return pending_[f] != 0; }
  // Any of the channel's flags or filters marked.
  bool AnyPending() const;
  void ClearPending(PendingFlag f) { pending_[f] = 0; }
  void ClearAllPending();  // the channel's flags and every filter's

  // Channel record (298 bytes) <-> object.
  void PackElement(uint8_t* record, int element) const;  // elements 31..36
  void PackBand(uint8_t* record, int band) const;
  void PackAll(uint8_t* record) const;
  void Apply(const uint8_t* record, bool walk);  // walk: as CFilter::ApplyBand

  int Index() const { return index_; }
  std::string Name() const;  // text
  int Gain() const { return gain_; }
  bool IsGainSilent() const { return gainSilent_ != 0; }
  int SoundOn() const { return soundOn_; }
  int Phase() const { return phase_; }
  int Delay() const { return delay_; }
  int EqMode() const { return eqMode_; }
  int LimiterThreshold() const { return limiterThreshold_; }
  int LimiterAttack() const { return limiterAttack_; }
  int LimiterRelease() const { return limiterRelease_; }
  int RoutingLevel(int input) const { return routing_[input]; }

  CKTVEQ& Filters() { return eq_; }
  const CKTVEQ& Filters() const { return eq_; }
  CFilter& Band(int i) { return eq_.Band(i); }
  const CFilter& Band(int i) const { return eq_.Band(i); }
  CFilter& HighPass() { return eq_.HighPass(); }
  CFilter& LowPass() { return eq_.LowPass(); }
  const CFilter& HighPass() const { return eq_.HighPass(); }
  const CFilter& LowPass() const { return eq_.LowPass(); }

 private:
  // Each single-valued field of Settings with the member it mirrors and the
  // block it is sent in: the one list that Snapshot, Restore and the
  // comparison go through. Filters and routing have rules of their own.
  template <typename Fn>
  static void ForEachSetting(Fn fn) {
    fn(&Settings::name, &CKTV_OutData::name_, kPendName);
    fn(&Settings::phase, &CKTV_OutData::phase_, kPendChannel);
    fn(&Settings::soundOn, &CKTV_OutData::soundOn_, kPendChannel);
    fn(&Settings::gain, &CKTV_OutData::gain_, kPendChannel);
    fn(&Settings::gainSilent, &CKTV_OutData::gainSilent_, kPendChannel);
    fn(&Settings::delay, &CKTV_OutData::delay_, kPendChannel);
    fn(&Settings::eqMode, &CKTV_OutData::eqMode_, kPendChannel);
    fn(&Settings::reserved, &CKTV_OutData::reserved_, kPendChannel);
    fn(&Settings::limiterThreshold, &CKTV_OutData::limiterThreshold_, kPendLimiter);
    fn(&Settings::limiterAttack, &CKTV_OutData::limiterAttack_, kPendLimiter);
    fn(&Settings::limiterRelease, &CKTV_OutData::limiterRelease_, kPendLimiter);
  }
  void Mark(PendingFlag f, bool mark) {
    if (mark) pending_[f] = 1;
  }
  void StoreEqMode(int mode);

  int index_;
  std::string name_;
  CKTVEQ eq_;
  int phase_ = 0;
  int soundOn_ = 0;
  int gain_ = 60;
  int gainSilent_ = 0;
  int delay_ = 0;
  int eqMode_ = 0;
  int reserved_ = 0;
  int limiterThreshold_ = 300;
  int limiterAttack_ = 106;
  int limiterRelease_ = 5;
  std::array<uint8_t, layout::kRoutingCount> routing_{};
  std::array<int, kPendCount> pending_{};
};
