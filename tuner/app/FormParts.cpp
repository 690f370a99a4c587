#include "tuner/app/FormParts.h"

#include <algorithm>

#include "tuner/app/MainFormIds.h"
#include "tuner/app/MainFormLayout.h"
#include "tuner/app/SkinArt.h"
#include "tuner/app/ValueTexts.h"
#include "tuner/controls/BitmapSlider.h"
#include "tuner/controls/ComBoxBtn.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/NumSpin.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/DisplayFormat.h"
#include "tuner/platform/Language.h"

namespace app {

using namespace controls;
using platform::text2;

namespace {

constexpr int kMaxVolume = 120, kMaxControlDelay = 60;
constexpr int kLowestHz = 20, kHighestHz = 20000;
constexpr int kDefinedCrossoverTypes = 3;
constexpr int kNoiseGrades = 8;
const QSize kHorizontalThumb(12, 16);

struct Text2 {
  const char* zh;
  const char* en;
};

const Text2 kSources[] = {{"高电平", "High level"}, {"低电平", "RCA"},    {"蓝牙", "Bluetooth"},
                          {"光纤", "Optical"},      {"同轴", "Coaxial"}, {"播放器", "Player"}};
const Text2 kFilterTypes[] = {{"宁克", "Link_Ril"}, {"贝塞尔", "Bessel"}, {"巴特沃斯", "Butter_W"}};

// Texts of the tool row that differ from the layout's captions, and the
// image shown while the button is on.
struct ToolLook {
  int id;
  Text2 off;
  Text2 on;
};
const ToolLook kToolLooks[] = {
    {ids::kConnect, {"连接", "Connect"}, {"已连接", "Connected"}},
    {ids::kAllBypass, {"全部直通", "All Bypass"}, {"全部直通", "All Bypass"}},
    {ids::kMinimise, {"—", "—"}, {"—", "—"}},
    {ids::kClose, {"✕", "✕"}, {"✕", "✕"}},
};

QString pick(const Text2& t) { return text2(t.zh, t.en); }


ComBoxBtn* makeCombo(QWidget* form, int id) {
  auto* c = new ComBoxBtn(form, id);
  c->setGeometry(layout::ControlRect(id));
  return c;
}

}  // namespace

XPButton* MakeFormButton(QWidget* form, int id) {
  auto* b = new XPButton(form, id);
  b->setGeometry(layout::ControlRect(id));
  b->setHandCursor(true);
  return b;
}

NumEdit* MakeFormEdit(QWidget* form, int editId, int spinId, int type, int minimum, int maximum, double scale,
                      double offset) {
  auto* edit = new NumEdit(form, editId);
  auto* spin = new NumSpin(form, spinId);
  spin->setBuddy(edit);
  edit->setDisplayType(type);
  edit->setScaleOffset(scale, offset);
  spin->setRange(minimum, maximum);
  edit->setGeometry(layout::ControlRect(editId));
  return edit;
}

BitmapSlider* MakeFormSlider(QWidget* form, int id, Qt::Orientation orientation, const QRect& rect, QSize thumb,
                             int maximum) {
  auto* slider = new BitmapSlider(form, id, orientation);
  slider->setChannelImages(art::SliderChannel(rect.size(), orientation, false),
                           art::SliderChannel(rect.size(), orientation, true));
  slider->setThumbImages(art::SliderThumb(thumb, orientation, false), art::SliderThumb(thumb, orientation, true));
  slider->move(rect.topLeft());
  slider->setRange(0, maximum);
  return slider;
}

void SkinFormButton(XPButton* b, const QString& off, const QString& on, QSize size) {
  const QPoint at = b->pos();
  b->setSkin(art::MakeXPSkin(size.isValid() ? size : b->size(), off, on));
  b->move(at);
}

// ---------------------------------------------------------------- crossover

CrossoverBox::CrossoverBox(QWidget* form)
    : hpEdit_(MakeFormEdit(form, ids::kHighPassEdit, ids::kHighPassSpin, display::kCrossoverHz, kLowestHz,
                           kHighestHz)),
      lpEdit_(MakeFormEdit(form, ids::kLowPassEdit, ids::kLowPassSpin, display::kCrossoverHz, kLowestHz,
                           kHighestHz)),
      hpType_(makeCombo(form, ids::kHighPassType)),
      hpSlope_(makeCombo(form, ids::kHighPassSlope)),
      lpType_(makeCombo(form, ids::kLowPassType)),
      lpSlope_(makeCombo(form, ids::kLowPassSlope)) {}

void CrossoverBox::Fill() {
  QStringList types;
  for (const Text2& t : kFilterTypes) types << pick(t);
  hpType_->setEntries(types);
  lpType_->setEntries(types);
  hpSlope_->setEntries(CrossoverSlopeEntries());
  lpSlope_->setEntries(CrossoverSlopeEntries());
}

void CrossoverBox::Show(const CKTV_OutData& out) {
  struct Group {
    const CFilter& filter;
    ComBoxBtn* type;
    ComBoxBtn* slope;
    NumEdit* edit;
  } groups[] = {{out.HighPass(), hpType_, hpSlope_, hpEdit_}, {out.LowPass(), lpType_, lpSlope_, lpEdit_}};
  for (const Group& g : groups) {
    const int type = g.filter.CrossoverType();
    g.type->setCurSel(type);
    g.edit->setPos(std::clamp(g.filter.Frequency(), kLowestHz, kHighestHz));
    if (type >= 0 && type < kDefinedCrossoverTypes) {
      g.slope->setEntries(CrossoverSlopeEntries());
      g.slope->setCurSel(g.filter.Slope());
    }
  }
}

int CrossoverBox::Frequency(bool highPass) const { return (highPass ? hpEdit_ : lpEdit_)->spin()->pos(); }

// ---------------------------------------------------------------- system

SystemBox::SystemBox(QWidget* form)
    : source_(makeCombo(form, ids::kSource)),
      noiseGate_(makeCombo(form, ids::kNoiseGate)),
      volumeEdit_(MakeFormEdit(form, ids::kVolumeEdit, ids::kVolumeSpin, display::kGainDb, 0, kMaxVolume, 0.5, 60.0)),
      volumeSlider_(MakeFormSlider(form, ids::kVolumeSlider, Qt::Horizontal, layout::ControlRect(ids::kVolumeSlider),
                                   kHorizontalThumb, kMaxVolume)),
      soundToggle_(MakeFormButton(form, ids::kMasterSound)),
      controlDelayEdit_(MakeFormEdit(form, ids::kControlDelayEdit, ids::kControlDelaySpin, display::kPlainLimited, 0,
                                     kMaxControlDelay)) {
  volumeSlider_->bindNumEdit(volumeEdit_);
}

void SystemBox::Skin() { SkinFormButton(soundToggle_, text2("关", "OFF"), text2("开", "ON")); }

void SystemBox::Fill() {
  QStringList sources, grades;
  for (const Text2& t : kSources) sources << pick(t);
  grades << text2("关闭", "OFF");
  for (int g = 1; g <= kNoiseGrades; ++g) grades << (platform::isChinese() ? QString::fromUtf8("等级%1") : "Grade%1").arg(g);
  source_->setEntries(sources);
  noiseGate_->setEntries(grades);
}

void SystemBox::ShowVolume(const CKTV_Data& model) {
  const int volume = std::clamp(model.MasterVolume(), 0, kMaxVolume);
  volumeEdit_->setPos(volume);
  volumeSlider_->setPos(volume);
  ShowSound(model);
}

void SystemBox::ShowSound(const CKTV_Data& model) { soundToggle_->setOn(model.MasterSound() != 0); }

void SystemBox::ShowSource(const CKTV_Data& model) {
  source_->setCurSel(std::clamp(model.Source(), 0, ids::kSourceCount - 1));
}

void SystemBox::ShowNoiseGate(const CKTV_Data& model) { noiseGate_->setCurSel(model.NoiseGate()); }

void SystemBox::ShowControlDelay(const CKTV_Data& model) {
  controlDelayEdit_->setPos(std::clamp(model.ControlDelay(), 0, kMaxControlDelay));
}

void SystemBox::FollowVolume(int value, bool fromSlider) {
  if (fromSlider) {
    volumeEdit_->setPos(value);
  } else {
    volumeSlider_->setPos(value);
  }
}

int SystemBox::Volume() const { return volumeEdit_->spin()->pos(); }
int SystemBox::ControlDelay() const { return controlDelayEdit_->spin()->pos(); }
void SystemBox::FocusVolume() { volumeEdit_->setFocus(Qt::OtherFocusReason); }

// ---------------------------------------------------------------- tool row

ToolRow::ToolRow(QWidget* form) {
  for (const layout::ToolButton& t : layout::ToolRow()) buttons_[t.id] = MakeFormButton(form, t.id);
}

void ToolRow::Skin() {
  for (const layout::ToolButton& t : layout::ToolRow()) {
    const auto look = std::find_if(std::begin(kToolLooks), std::end(kToolLooks),
                                   [&](const ToolLook& l) { return l.id == t.id; });
    if (look != std::end(kToolLooks)) {
      SkinFormButton(buttons_[t.id], pick(look->off), pick(look->on));
    } else {
      SkinFormButton(buttons_[t.id], text2(t.zh, t.en));
    }
  }
}

void ToolRow::SetOn(int id, bool on) { buttons_.at(id)->setOn(on); }
bool ToolRow::IsOn(int id) const { return buttons_.at(id)->isOn(); }

}  // namespace app
