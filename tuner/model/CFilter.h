#pragma once
// One equaliser band or crossover filter of a channel. Holds the values the
// user set, the frequency last packed for the device (walked towards the set
// one an octave per command) and its own response on the frequency grid.

#include <cstdint>
#include <optional>

#include "tuner/filters/FilterResponse.h"

class CFilter {
 public:
  CFilter(int type, int frequency, int index, bool isBand);

  // Setters recompute the response. With mark (a user edit while the device
  // is connected: the caller says so) the value is marked for sending; the
  // frequency then walks towards the new value. Without mark a frequency is
  // taken at once and the marks stay as they are.
  void SetFrequency(int hz, bool mark);
  void SetBandwidthIndex(int n, bool mark);
  void SetGainCode(int code, bool mark);  // 0..400, gain = code / 10 - 20 dB
  void SetOff(int v, bool mark);
  void Bypass(int v);          // 1 bypass temporarily, 0 restore
  void SetType(int type, bool mark);
  void SetCrossoverType(int type, bool mark);
  void SetSlope(int slope, bool mark);
  void ResetBand(int hz);
  void SetGraphicMode(int on) { graphicMode_ = on; }
  void SetSpeakerClass(int c) { speakerClass_ = c; }

  // What the user set, without the walk's state and the computed response:
  // what undo and redo keep and put back.
  struct Setting {
    int type, frequency, off, bypassed, savedBypass, crossoverType, slope;
    double gain, bandwidth;
    bool operator==(const Setting& o) const;
    bool operator!=(const Setting& o) const { return !(*this == o); }
  };
  Setting Settings() const;
  // Takes s; with mark a change is marked for sending and a new frequency
  // walks there, as an edit does. Returns whether anything changed.
  bool Restore(const Setting& s, bool mark);

  // One step of the frequency walk, taken when the filter is about to be sent.
  void WalkStep();
  void ClearPending() { pending_ = 0; }

  int Index() const { return index_; }
  bool IsBand() const { return isBand_; }
  int Frequency() const { return frequency_; }
  int AppliedFrequency() const { return appliedFrequency_; }
  bool IsInactive() const { return bypassed_ || off_; }
  bool IsOff() const { return off_ != 0; }
  bool IsBypassed() const { return bypassed_ != 0; }
  double Gain() const { return gain_; }
  int GainCode() const;  // 200 when inactive
  double Bandwidth() const { return bandwidth_; }
  int BandwidthIndex() const;
  int Type() const { return type_; }
  int Slope() const { return slope_; }
  int CrossoverType() const { return crossoverType_; }
  bool IsPending() const { return pending_ != 0; }
  int GraphicMode() const { return graphicMode_; }
  int SpeakerClass() const { return speakerClass_; }

  const filters::Response& Response() const { return response_; }
  filters::FilterDesign Design() const;

  // BandRecord (8 bytes) of a band. With walk (a record applied while
  // connected: a preset load over a live link) the packed frequency walks to
  // the record's as an edit's does; a read-back applies without.
  void PackBand(uint8_t* record) const;
  void ApplyBand(const uint8_t* record, bool walk);
  // One half (4 bytes) of a crossover block.
  void PackCrossover(uint8_t* half) const;
  void ApplyCrossover(const uint8_t* half, bool walk);

 private:
  // Each field of Setting with the member it mirrors: the one list that
  // Settings, Restore and the comparison go through.
  template <typename Fn>
  static void ForEachSetting(Fn fn) {
    fn(&Setting::type, &CFilter::type_);
    fn(&Setting::frequency, &CFilter::frequency_);
    fn(&Setting::off, &CFilter::off_);
    fn(&Setting::bypassed, &CFilter::bypassed_);
    fn(&Setting::savedBypass, &CFilter::savedBypass_);
    fn(&Setting::crossoverType, &CFilter::crossoverType_);
    fn(&Setting::slope, &CFilter::slope_);
    fn(&Setting::gain, &CFilter::gain_);
    fn(&Setting::bandwidth, &CFilter::bandwidth_);
  }
  void Mark(bool mark) {
    if (mark) pending_ = 1;
  }
  void Recompute();
  void StoreGainCode(int code, bool mark);
  void StoreFrequency(int hz, bool mark);

  filters::Response response_{};
  std::optional<filters::FilterDesign> computed_;  // the design response_ shows
  int type_;
  int frequency_;
  int appliedFrequency_ = 20;
  int speakerClass_ = 0;
  double gain_ = 0.0;
  int off_ = 1;
  int bypassed_ = 0;
  int savedBypass_ = 0;
  double bandwidth_ = 0.2;
  int crossoverType_ = 2;
  int slope_ = 2;
  int index_;
  bool isBand_;
  int pending_ = 0;
  int graphicMode_ = 0;
};
