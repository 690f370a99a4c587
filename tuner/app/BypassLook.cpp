#include "tuner/app/BypassLook.h"

#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/platform/Language.h"

namespace app {

namespace {

void show(controls::XPButton& button, bool on, bool lit, const char* zh, const char* en) {
  button.setOn(on);
  button.setLit(lit);
  const QString why = on && !lit ? platform::text2(zh, en) : QString();
  if (button.toolTip() != why) button.setToolTip(why);
}

}  // namespace

bool IsOnlyFlat(const CFilter& band) { return band.IsOff() && !band.IsBypassed() && band.Gain() == 0.0; }

void ShowBandBypass(controls::XPButton& button, const CFilter& band) {
  show(button, band.IsInactive(), !IsOnlyFlat(band), "增益为 0 dB 的频段视为直通",
       "A band at 0 dB counts as bypassed");
}

void ShowAllBypass(controls::XPButton& button, bool on, const CKTV_OutData& channel) {
  bool switchedOff = false;
  for (int b = 0; b < ::layout::kBandCount; ++b) {
    if (!IsOnlyFlat(channel.Band(b))) switchedOff = true;
  }
  show(button, on, switchedOff, "所有频段均为 0 dB，视为全部直通",
       "Every band is at 0 dB, so the equaliser counts as bypassed");
}

}  // namespace app
