// The channel page: equaliser mode and reset of the link group, the panel's
// own crossover (its CH6 and CH10 rules live in ChannelEdits, Surface::kPanel),
// the channel gain and the limiter.

#include "tuner/app/OutputDlg.h"
#include "tuner/controls/ComBoxBtn.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/MessageBox.h"

namespace app {

void OutputDlg::OnModeButton() {
  const int mode = top_->Mode()->isOn() ? 0 : 1;
  const int answer = mode == 1 ? platform::messageBox(this, "是否把参量均衡模式转换为图示均衡模式?",
                                                      "Whether the PEQMode convert to GEQMode?",
                                                      platform::MessageButtons::OkCancel, platform::DefaultButton::Safe)
                               : platform::messageBox(this, "是否把图示均衡模式转换为参量均衡模式?",
                                                      "Whether the GEQMode convert to PEQMode?",
                                                      platform::MessageButtons::OkCancel, platform::DefaultButton::Safe);
  if (answer != platform::IDOK) return;
  ShowMode(mode);
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    e.ChangeEqMode(current_, mode);
  }
  ShowEdit(e.Report());
  ResetGroupEq();
}

void OutputDlg::OnResetButton() {
  if (platform::messageBox(this, "是否恢复所有EQ的初始值", "Whether the reset all EQ?",
                           platform::MessageButtons::OkCancel, platform::DefaultButton::Safe) != platform::IDOK) {
    return;
  }
  ResetGroupEq();
}

void OutputDlg::ResetGroupEq() {
  if (form_.resetLinkGroupEq) {
    form_.resetLinkGroupEq();  // the form mutes, resets, sends whole and shows the edit
  } else {
    edits::ChannelEdits e = Edits();
    {
      LinkGuard hold(lock_);
      e.ResetGroupEq(current_);
    }
    ShowEdit(e.Report());
  }
  Highlight(-1, nullptr);
}

void OutputDlg::OnCrossoverType(bool highPass, int index) {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    e.SetCrossoverType(edits::Surface::kPanel, current_, highPass, index);
  }
  ShowEdit(e.Report());
}

void OutputDlg::OnCrossoverSlope(bool highPass, int index) {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    e.SetCrossoverSlope(edits::Surface::kPanel, current_, highPass, index);
  }
  ShowEdit(e.Report());
}

void OutputDlg::OnCrossoverFrequency(bool highPass) {
  const int hz = top_->Frequency(highPass);
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    e.SetCrossoverFrequency(edits::Surface::kPanel, current_, highPass, hz);
  }
  ShowEdit(e.Report());
}

void OutputDlg::OnChannelGain() {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    e.SetGain(current_, top_->ChannelGain());
  }
  ShowEdit(e.Report());
}

void OutputDlg::OnLimiter(int controlId, int value) {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(lock_);
    if (controlId == outids::kThreshold) e.SetLimiterThreshold(current_, value);
    else if (controlId == outids::kAttack) e.SetLimiterAttack(current_, value);
    else e.SetLimiterRelease(current_, value);
  }
  ShowEdit(e.Report());
}

}  // namespace app
