#pragma once
// The small widgets the main form is built of (besides the channel strips and
// the car picture): the crossover box, the system box and the tool row, and
// the one way their controls are made. Each part creates its controls on the
// form itself, where the layout table places them by id, so they notify the
// form, keep the form's coordinates and take their tab order from the order
// in which the parts are built.

#include <QRect>
#include <QSize>
#include <QString>

#include <map>

class CKTV_Data;
class CKTV_OutData;
class QWidget;

namespace controls {
class BitmapSlider;
class ComBoxBtn;
class NumEdit;
class XPButton;
}  // namespace controls

namespace app {

// A button at its place on the form, with the hand cursor.
controls::XPButton* MakeFormButton(QWidget* form, int id);
// A numeric edit at its place on the form, with its hidden spin.
controls::NumEdit* MakeFormEdit(QWidget* form, int editId, int spinId, int type, int minimum, int maximum,
                                double scale = 1.0, double offset = 0.0);
// A slider over rect from 0 to maximum, in the form's look.
controls::BitmapSlider* MakeFormSlider(QWidget* form, int id, Qt::Orientation orientation, const QRect& rect,
                                       QSize thumb, int maximum);
// A new face with its texts (the button's own size unless given); the button
// stays where it is.
void SkinFormButton(controls::XPButton* b, const QString& off, const QString& on = {}, QSize size = {});

// High- and low-pass of the current channel: frequency, slope and type.
class CrossoverBox {
 public:
  explicit CrossoverBox(QWidget* form);

  // The type names in the current language; the slopes once.
  void Fill();
  void Show(const CKTV_OutData& out);
  int Frequency(bool highPass) const;

 private:
  controls::NumEdit* hpEdit_;
  controls::NumEdit* lpEdit_;
  controls::ComBoxBtn *hpType_, *hpSlope_, *lpType_, *lpSlope_;
};

// Master volume (edit, slider, sound switch), remote-control delay, input
// source and noise gate.
class SystemBox {
 public:
  explicit SystemBox(QWidget* form);

  void Skin();
  // Sources and noise-gate grades in the current language.
  void Fill();
  // Volume and the sound switch.
  void ShowVolume(const CKTV_Data& model);
  void ShowSound(const CKTV_Data& model);
  void ShowSource(const CKTV_Data& model);
  void ShowNoiseGate(const CKTV_Data& model);
  void ShowControlDelay(const CKTV_Data& model);
  // The volume's other control follows the one the user moved.
  void FollowVolume(int value, bool fromSlider);
  int Volume() const;
  int ControlDelay() const;
  void FocusVolume();

 private:
  controls::ComBoxBtn* source_;
  controls::ComBoxBtn* noiseGate_;
  controls::NumEdit* volumeEdit_;
  controls::BitmapSlider* volumeSlider_;
  controls::XPButton* soundToggle_;
  controls::NumEdit* controlDelayEdit_;
};

// The buttons along the top of the form, left to right.
class ToolRow {
 public:
  explicit ToolRow(QWidget* form);

  void Skin();
  void SetOn(int id, bool on);
  bool IsOn(int id) const;

 private:
  std::map<int, controls::XPButton*> buttons_;
};

}  // namespace app
