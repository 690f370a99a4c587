#pragma once
// One output channel's controls on the main form: its channel button, mute,
// polarity, speaker-type button, curve switch beside the graph (with its
// "CHn" label), and gain slider with its edit. The strip shows a channel's
// record; the form's handlers make the edits.

#include <QString>

class CKTV_OutData;
class QWidget;

namespace controls {
class BitmapSlider;
class CTransparentStatic;
class NumEdit;
class XPButton;
}  // namespace controls

namespace app {

class ChannelStrip {
 public:
  // Creates channel ch's controls on the form in the form's tab order.
  ChannelStrip(QWidget* form, int ch);

  // Faces in the current language; the type button names the channel's type.
  void Skin(const QString& typeName);

  void ShowSelected(bool on);
  void ShowCurve(bool on);
  void ShowMute(const CKTV_OutData& out);
  void ShowPhase(const CKTV_OutData& out);
  void ShowGain(const CKTV_OutData& out);
  // The type button is locked while the link is on.
  void EnableType(bool on);

  int Gain() const;
  void FocusGain();

 private:
  int channel_;
  controls::XPButton* channelButton_;
  controls::XPButton* mute_;
  controls::XPButton* phase_;
  controls::XPButton* typeButton_;
  controls::XPButton* curveButton_;
  controls::CTransparentStatic* curveLabel_;
  controls::BitmapSlider* gainSlider_;
  controls::NumEdit* gainEdit_;
};

}  // namespace app
