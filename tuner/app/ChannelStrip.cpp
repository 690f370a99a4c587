#include "tuner/app/ChannelStrip.h"

#include <QPainter>

#include <algorithm>

#include "tuner/app/AppResources.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/FormParts.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/MainFormLayout.h"
#include "tuner/app/SkinArt.h"
#include "tuner/controls/BitmapSlider.h"
#include "tuner/controls/CTransparentStatic.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/NumSpin.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/DisplayFormat.h"
#include "tuner/platform/Language.h"

namespace app {

namespace {
constexpr int kMaxGain = 60;
const QColor kCurveLabelColour(103, 146, 255);
constexpr int kCurveLabelFont = 15;
const QSize kVerticalThumb(18, 10);
constexpr int kSwatchInset = 4;

// The curve's colour on the switch, so that it is the graph's colour key: a
// ring while the curve is hidden, filled while it is drawn.
void PaintSwatch(QPixmap& face, const QColor& colour, bool on) {
  QPainter p(&face);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(colour, 2));
  p.setBrush(on ? QBrush(colour) : Qt::NoBrush);
  const QRectF r = QRectF(face.rect()).adjusted(kSwatchInset, kSwatchInset, -kSwatchInset, -kSwatchInset);
  p.drawEllipse(r);
}

controls::XPSkin CurveSwitchSkin(QSize size, const QColor& colour) {
  controls::XPSkin skin = art::MakeXPSkin(size, QString());
  for (QPixmap* face : {&skin.normal, &skin.hover, &skin.pressed}) PaintSwatch(*face, colour, false);
  for (QPixmap* face : {&skin.normalOn, &skin.hoverOn, &skin.pressedOn}) PaintSwatch(*face, colour, true);
  return skin;
}
}  // namespace

// The order of creation is the tab order: the buttons, the curve switch,
// then the gain slider and its edit.
ChannelStrip::ChannelStrip(QWidget* form, int ch)
    : channel_(ch),
      channelButton_(MakeFormButton(form, ids::kChannelButton + ch)),
      mute_(MakeFormButton(form, ids::kMute + ch)),
      phase_(MakeFormButton(form, ids::kPhase + ch)),
      typeButton_(MakeFormButton(form, ids::kSpeakerType + ch)),
      curveButton_(MakeFormButton(form, ids::kLine + ch)),
      curveLabel_(new controls::CTransparentStatic(form, ids::kLineLabel + ch, QString("CH%1").arg(ch + 1))),
      gainSlider_(MakeFormSlider(form, ids::kGainSlider + ch, Qt::Vertical, layout::GainSlider(ch), kVerticalThumb,
                                 kMaxGain)),
      gainEdit_(MakeFormEdit(form, ids::kGainEdit + ch, ids::kGainSpin + ch, display::kGainDb, 0, kMaxGain, 1.0,
                             kMaxGain)) {
  curveLabel_->setColour(kCurveLabelColour);
  curveLabel_->setFont(ArialPixels(kCurveLabelFont));
  curveLabel_->setGeometry(layout::LineLabel(ch));
  // Bold in its well: the value, not another mark of the scale beside it.
  QFont bold = ArialPixels(12);
  bold.setBold(true);
  gainEdit_->setFont(bold);
  gainSlider_->bindNumEdit(gainEdit_);
}

void ChannelStrip::Skin(const QString& typeName) {
  SkinFormButton(channelButton_, QString("CH%1").arg(channel_ + 1));
  SkinFormButton(mute_, platform::text2("静音", "Mute"));
  SkinFormButton(phase_, "POL");
  // One pixel lower than the row, so the longest type names get the small font.
  const QRect typeRect = layout::SpeakerTypeButton(channel_);
  SkinFormButton(typeButton_, typeName, {}, QSize(typeRect.width(), typeRect.height() - 1));
  const QPoint at = curveButton_->pos();
  curveButton_->setSkin(CurveSwitchSkin(curveButton_->size(), graph::CurveColour(channel_)));
  curveButton_->move(at);
}

void ChannelStrip::ShowSelected(bool on) { channelButton_->setOn(on); }
void ChannelStrip::ShowCurve(bool on) { curveButton_->setOn(on); }
void ChannelStrip::ShowMute(const CKTV_OutData& out) { mute_->setOn(out.SoundOn() == 0); }
void ChannelStrip::ShowPhase(const CKTV_OutData& out) { phase_->setOn(out.Phase() != 0); }

void ChannelStrip::ShowGain(const CKTV_OutData& out) {
  const int gain = std::clamp(out.IsGainSilent() ? 0 : out.Gain(), 0, kMaxGain);
  gainEdit_->setPos(gain);
  gainSlider_->setPos(gain);
}

void ChannelStrip::EnableType(bool on) { typeButton_->setEnabled(on); }

int ChannelStrip::Gain() const { return gainEdit_->spin()->pos(); }
void ChannelStrip::FocusGain() { gainEdit_->setFocus(Qt::OtherFocusReason); }

}  // namespace app
