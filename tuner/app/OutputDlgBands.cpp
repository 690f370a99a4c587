// The band page's edits and keys: every band edit goes through ChannelEdits
// (link group and marks), is shown by the one refresh and highlights its
// band; the panel's keys walk the band rows with wrap-around.

#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>

#include "tuner/app/OutputDlg.h"
#include "tuner/controls/BitmapSlider.h"
#include "tuner/controls/ComBoxBtn.h"
#include "tuner/controls/ControlMessages.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/NumSpin.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/platform/ControlId.h"

namespace app {

namespace ol = outlayout;
using controls::NumEdit;
using platform::LPARAM;

void OutputDlg::RegisterHandlers() {
  platform::MessageMap& m = Messages();
  const int last = ol::kBands - 1;
  // Each band edit and its spin report the same field.
  const struct {
    int edit, spin;
    Field field;
  } bandRows[] = {{outids::kFrequency, outids::kFrequencySpin, Field::Frequency},
                  {outids::kQ, outids::kQSpin, Field::Q},
                  {outids::kGain, outids::kGainSpin, Field::Gain}};
  for (const auto& row : bandRows) {
    for (int base : {row.edit, row.spin}) {
      m.onCommand(base, base + last, [this, base, field = row.field](int id) {
        const int b = id - base;
        OnBandEdit(b, field, bands_[b].Edit(field)->getPos());
      });
    }
  }
  m.onCommand(outids::kBypass, outids::kBypass + last, [this](int id) { OnBypassButton(id - outids::kBypass); });
  for (int msg : {controls::kMsgSliderMoving, controls::kMsgSliderMoved}) {
    const bool moving = msg == controls::kMsgSliderMoving;
    m.onControl(msg, outids::kSlider, outids::kSlider + last,
                [this, moving](int id, LPARAM pos) { OnSlider(id - outids::kSlider, int(pos), moving); });
  }
  m.onCommand(outids::kAllBypass, [this] { ToggleAllBypass(); });
  m.onCommand(outids::kAllBypassTwin, [this] { ToggleAllBypass(); });
  m.onCommand(outids::kMode, [this] { OnModeButton(); });
  m.onCommand(outids::kReset, [this] { OnResetButton(); });
  for (int id : {outids::kHighPassEdit, outids::kHighPassSpin}) {
    m.onCommand(id, [this] { OnCrossoverFrequency(true); });
  }
  for (int id : {outids::kLowPassEdit, outids::kLowPassSpin}) {
    m.onCommand(id, [this] { OnCrossoverFrequency(false); });
  }
  for (int id : {outids::kChannelGain, outids::kChannelGainSpin}) {
    m.onCommand(id, [this] { OnChannelGain(); });
  }
  for (int id : {outids::kThreshold, outids::kThresholdSpin}) {
    m.onCommand(id, [this] { OnLimiter(outids::kThreshold, top_->Threshold()); });
  }
  for (int id : {outids::kAttack, outids::kAttackSpin}) {
    m.onCommand(id, [this] { OnLimiter(outids::kAttack, top_->Attack()); });
  }
  m.onControl(controls::kMsgDropChoice, outids::kHighPassType, outids::kHighPassType,
                      [this](int, LPARAM i) { OnCrossoverType(true, int(i)); });
  m.onControl(controls::kMsgDropChoice, outids::kLowPassType, outids::kLowPassType,
                      [this](int, LPARAM i) { OnCrossoverType(false, int(i)); });
  m.onControl(controls::kMsgDropChoice, outids::kHighPassSlope, outids::kHighPassSlope,
                      [this](int, LPARAM i) { OnCrossoverSlope(true, int(i)); });
  m.onControl(controls::kMsgDropChoice, outids::kLowPassSlope, outids::kLowPassSlope,
                      [this](int, LPARAM i) { OnCrossoverSlope(false, int(i)); });
  m.onControl(controls::kMsgDropChoice, outids::kRelease, outids::kRelease,
                      [this](int, LPARAM i) { OnLimiter(outids::kRelease, int(i)); });
}

void OutputDlg::OnBandEdit(int b, Field field, int value) {
  NumEdit* edited = bands_[b].Edit(field);
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    switch (field) {
      case Field::Frequency: e.SetBandFrequency(current_, b, value); break;
      case Field::Q: e.SetBandQ(current_, b, value); break;
      case Field::Gain: e.SetBandGain(current_, b, value); break;
      case Field::Bypass: e.SetBandOff(current_, b, value); break;
    }
  }
  if (e.Report().Empty()) {
    LinkGuard hold(lock_);
    bands_[b].Show(Current().Band(b));
  }
  ShowEdit(e.Report());
  // After the edit's own focus-out handling, which drops its highlight.
  QMetaObject::invokeMethod(this, [this, b, edited] { Highlight(b, edited); }, Qt::QueuedConnection);
}

void OutputDlg::OnBypassButton(int b) { OnBandEdit(b, Field::Bypass, bands_[b].Bypass()->isOn() ? 0 : 1); }

void OutputDlg::OnSlider(int b, int pos, bool moving) {
  edits::SliderReport report(form_.history, outids::kSlider + b, moving);
  // A report that a refresh has overtaken (another channel shown since) is dropped.
  if (pos != bands_[b].Slider()->pos()) return;
  bands_[b].Edit(Field::Gain)->setPos(pos);
  OnBandEdit(b, Field::Gain, pos);
}

// The graph's edit went through ChannelEdits and the form has shown it: the
// panel only highlights the band.
void OutputDlg::BandChangedFromGraph(int b) {
  if (b < 0 || b >= ol::kBands) return;
  Highlight(b, nullptr);
}

void OutputDlg::ToggleAllBypass() {
  if (form_.toggleAllBypass) {
    form_.toggleAllBypass();  // the form shows the edit
    return;
  }
  // Without a form: the model alone. Bands that stay inactive keep the state on.
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    e.SetGroupAllBypass(current_, !Current().Filters().AllBandsInactive());
  }
  ShowEdit(e.Report());
}

// ---- keys ----

bool OutputDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && HandleKey(w, static_cast<QKeyEvent*>(e)->key())) return true;
  }
  return QWidget::eventFilter(watched, e);
}

void OutputDlg::FocusSlider(int b) {
  platform::sendMessage(bands_[(b + ol::kBands) % ol::kBands].Slider(), controls::kMsgSliderFocus);
}

bool OutputDlg::HandleKey(QWidget* target, int key) {
  const int id = platform::controlId(target);
  const int last = ol::kBands - 1;
  if (id >= outids::kSlider && id <= outids::kSlider + last) {
    const int b = id - outids::kSlider;
    if (key == Qt::Key_Left) FocusSlider(b - 1);
    else if (key == Qt::Key_Right) FocusSlider(b + 1);
    else return false;
    return true;
  }
  auto* edit = qobject_cast<NumEdit*>(target);
  if (!edit) return false;
  if (key == Qt::Key_Tab && edit == bands_[last].Edit(Field::Gain)) {
    // Band 31's gain edit hands the focus on to CH1's gain edit on the main form.
    if (QWidget* next = formWidget_ ? platform::findControl(formWidget_, outids::kFormChannelGainEdit) : nullptr) {
      next->setFocus(Qt::TabFocusReason);
      return true;
    }
    return false;
  }
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
  // The band rows in Enter order: along a row, then on to the next row.
  constexpr Field kRows[] = {Field::Frequency, Field::Q, Field::Gain};
  constexpr int kRowCount = 3;
  for (int r = 0; r < kRowCount && key != Qt::Key_Escape; ++r) {
    const auto it = std::find_if(bands_.begin(), bands_.end(),
                                 [&](const BandColumn& band) { return band.Edit(kRows[r]) == edit; });
    if (it == bands_.end()) continue;
    int at = r * ol::kBands + int(it - bands_.begin());
    // Skip disabled edits (graphic mode); the gain row is always enabled.
    for (int step = 0; step < kRowCount * ol::kBands; ++step) {
      at = (at + 1) % (kRowCount * ol::kBands);
      NumEdit* next = bands_[at % ol::kBands].Edit(kRows[at / ol::kBands]);
      if (next->isEnabled()) {
        next->setFocus(Qt::OtherFocusReason);
        return true;
      }
    }
  }
  // Elsewhere Enter and Escape only commit: the focus goes to the form.
  if (formWidget_) formWidget_->setFocus(Qt::OtherFocusReason);
  else setFocus(Qt::OtherFocusReason);
  return true;
}

}  // namespace app
