#pragma once
// The small widgets the output channel panel is built of: its top row of the
// channel's own controls and one column per band. Both create their controls
// on the panel at the places of the panel's layout table; the panel sees the
// keys of their numeric edits and sliders.

#include <vector>

class CFilter;
class CKTV_OutData;
class QObject;
class QWidget;

namespace controls {
class BitmapSlider;
class ComBoxBtn;
class CTransparentStatic;
class NumEdit;
class XPButton;
}  // namespace controls

namespace app {

// Equaliser mode, reset and all-bypass, the panel's crossover, the channel
// gain and the limiter.
class PanelTopRow {
 public:
  PanelTopRow(QWidget* panel, QObject* keys);

  void Relabel();
  // Crossover, gain and limiter as out has them.
  void Show(const CKTV_OutData& out);
  void ShowMode(int mode);
  void ShowAllBypass(bool on, const CKTV_OutData& out);

  // The shown controls, left to right.
  const std::vector<QWidget*>& Controls() const { return shown_; }
  controls::XPButton* Mode() const { return mode_; }
  int Frequency(bool highPass) const;
  int ChannelGain() const;
  int Threshold() const;
  int Attack() const;

 private:
  controls::XPButton *mode_, *reset_, *allBypass_, *allBypassTwin_;
  controls::ComBoxBtn *hpType_, *hpSlope_;
  controls::NumEdit* hpEdit_;
  controls::ComBoxBtn *lpType_, *lpSlope_;
  controls::NumEdit *lpEdit_, *channelGain_, *threshold_, *attack_;
  controls::ComBoxBtn* release_;
  std::vector<QWidget*> shown_;
};

// One band: its number, frequency, Q and gain edits, gain slider and "BY"
// button.
class BandColumn {
 public:
  enum class Field { Frequency, Q, Gain, Bypass };

  BandColumn(QWidget* panel, int band, QObject* keys);

  void Show(const CFilter& band);
  // Graphic mode fixes the frequencies and widths.
  void SetParametric(bool on);
  // The number in red for the band edited last.
  void SetHighlight(bool on);

  // The edit of a field (none for Bypass).
  controls::NumEdit* Edit(Field field) const;
  controls::BitmapSlider* Slider() const { return slider_; }
  controls::XPButton* Bypass() const { return bypass_; }

 private:
  controls::CTransparentStatic* number_;
  controls::NumEdit *frequency_, *q_, *gain_;
  controls::BitmapSlider* slider_;
  controls::XPButton* bypass_;
};

}  // namespace app
