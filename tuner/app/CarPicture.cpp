#include "tuner/app/CarPicture.h"

#include <QString>

#include <algorithm>

#include "tuner/app/AppResources.h"
#include "tuner/app/FormParts.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/MainFormLayout.h"
#include "tuner/app/SkinArt.h"
#include "tuner/app/SpeakerChip.h"
#include "tuner/app/SpeakerPositions.h"
#include "tuner/controls/BtnPng.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/NumSpin.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ValueTables.h"
#include "tuner/platform/Language.h"

namespace app {

namespace {
constexpr int kMaxDelay = 960;
}

CarPicture::CarPicture(QWidget* form) {
  const int size = layout::kSpeakerMarkerSize;
  usedMarker_ = {art::SpeakerMarker(size, false, false), art::SpeakerMarker(size, false, true)};
  currentMarker_ = {art::SpeakerMarker(size, true, false), art::SpeakerMarker(size, true, true)};
  for (const layout::SpeakerSpot& spot : layout::SpeakerSpots()) {
    auto* button = new controls::BtnPng(form, spot.buttonId);
    button->setImages(usedMarker_[0], usedMarker_[1]);
    button->move(layout::SpeakerButton(spot).topLeft());
    button->setHandCursor(true);
    positionButton_[spot.buttonId] = button;
    // The chip first, so that the delay edit lies on it.
    auto* chip = new SpeakerChip(form, layout::kChipLabelWidth);
    chip->setGeometry(layout::DelayChip(spot));
    positionChip_[spot.buttonId] = chip;
    const SpeakerPosition* p = PositionOfDelayControl(spot.delayEditId);
    controls::NumEdit* edit = MakeFormEdit(form, p->delayEditId, p->delaySpinId, unit_, 0, kMaxDelay);
    edit->setFont(ArialPixels(12));
    delayEdit_[p->delayEditId] = edit;
  }
  unitButton_[kDelayMs] = MakeFormButton(form, ids::kUnitMs);
  unitButton_[kDelayCm] = MakeFormButton(form, ids::kUnitCm);
  unitButton_[kDelayInch] = MakeFormButton(form, ids::kUnitInch);
  alignButton_ = MakeFormButton(form, ids::kTimeAlign);
}

void CarPicture::Skin() {
  for (controls::XPButton* b : unitButton_) SkinFormButton(b, QString());
  SkinFormButton(alignButton_, platform::text2("距离", "Distances"));
}

void CarPicture::ShowDelays(const CKTV_Data& model) {
  for (const SpeakerPosition& p : SpeakerPositions()) {
    const int ch = FindChannelOfType(model, p.type);
    if (ch >= 0) delayEdit_[p.delayEditId]->setPos(std::clamp(model.Out(ch).Delay(), 0, kMaxDelay));
  }
}

void CarPicture::HideAll() {
  for (auto& [id, button] : positionButton_) button->hide();
  for (auto& [id, chip] : positionChip_) chip->hide();
  for (auto& [id, edit] : delayEdit_) edit->hide();
}

void CarPicture::ShowUsed(const CKTV_Data& model) {
  for (int ch = 0; ch < ::layout::kChannelCount; ++ch) {
    const SpeakerPosition* p = PositionOfType(model.SpeakerType(ch));
    if (!p) continue;
    const int driver = FindChannelOfType(model, p->type);
    positionChip_[p->buttonId]->setName(
        QString::fromUtf8(values::SpeakerTypeName(model.SpeakerType(driver >= 0 ? driver : ch))));
    positionButton_[p->buttonId]->show();
    positionChip_[p->buttonId]->show();
    delayEdit_[p->delayEditId]->show();
  }
}

void CarPicture::MarkCurrent(int type) {
  const SpeakerPosition* currentPosition = PositionOfType(type);
  for (auto& [id, button] : positionButton_) {
    const bool isCurrent = currentPosition && currentPosition->buttonId == id;
    if (positionChip_[id]->isCurrent() == isCurrent) continue;
    const auto& look = isCurrent ? currentMarker_ : usedMarker_;
    button->setImages(look[0], look[1]);
    positionChip_[id]->setCurrent(isCurrent);
  }
}

void CarPicture::SetUnit(int unit) {
  unit_ = unit;
  for (int u = 0; u < static_cast<int>(unitButton_.size()); ++u) unitButton_[u]->setOn(u == unit_);
  for (auto& [id, edit] : delayEdit_) edit->setDisplayType(unit_);
}

int CarPicture::Delay(int delayEditId) const { return delayEdit_.at(delayEditId)->spin()->pos(); }

}  // namespace app
