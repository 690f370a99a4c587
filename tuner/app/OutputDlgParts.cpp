#include "tuner/app/OutputDlgParts.h"

#include <QStringList>

#include "tuner/app/AppResources.h"
#include "tuner/app/BypassLook.h"
#include "tuner/app/OutputDlgArt.h"
#include "tuner/app/OutputDlgLayout.h"
#include "tuner/app/OutputDlg.h"
#include "tuner/app/SkinArt.h"
#include "tuner/app/ValueTexts.h"
#include "tuner/controls/BitmapSlider.h"
#include "tuner/controls/CTransparentStatic.h"
#include "tuner/controls/ComBoxBtn.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/NumSpin.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/DisplayFormat.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/Language.h"

namespace app {

namespace ol = outlayout;
using controls::NumEdit;

namespace {

const QColor kNumberGrey(200, 200, 200);
const QColor kNumberRed(255, 0, 0);

NumEdit* makeEdit(QWidget* panel, QObject* keys, int editId, int spinId, int type, int minimum, int maximum,
                  double scale = 1.0, double offset = 0.0) {
  auto* edit = new NumEdit(panel, editId);
  auto* spin = new controls::NumSpin(panel, spinId);
  spin->setBuddy(edit);
  edit->setScaleOffset(scale, offset);
  edit->setDisplayType(type);
  spin->setRange(minimum, maximum);
  edit->installEventFilter(keys);
  return edit;
}

}  // namespace

// ---------------------------------------------------------------- top row

PanelTopRow::PanelTopRow(QWidget* panel, QObject* keys)
    : mode_(new controls::XPButton(panel, outids::kMode)),
      reset_(new controls::XPButton(panel, outids::kReset)),
      allBypass_(new controls::XPButton(panel, outids::kAllBypass)),
      allBypassTwin_(new controls::XPButton(panel, outids::kAllBypassTwin)),
      hpType_(new controls::ComBoxBtn(panel, outids::kHighPassType)),
      hpSlope_(new controls::ComBoxBtn(panel, outids::kHighPassSlope)),
      hpEdit_(makeEdit(panel, keys, outids::kHighPassEdit, outids::kHighPassSpin, display::kCrossoverHz, 20, 20000)),
      lpType_(new controls::ComBoxBtn(panel, outids::kLowPassType)),
      lpSlope_(new controls::ComBoxBtn(panel, outids::kLowPassSlope)),
      lpEdit_(makeEdit(panel, keys, outids::kLowPassEdit, outids::kLowPassSpin, display::kCrossoverHz, 20, 20000)),
      // The same scale as the main form's gain row: the same code shows the same dB.
      channelGain_(makeEdit(panel, keys, outids::kChannelGain, outids::kChannelGainSpin, display::kGainDb, 0, 60,
                            1.0, 60.0)),
      threshold_(makeEdit(panel, keys, outids::kThreshold, outids::kThresholdSpin, display::kThresholdDbu, 0, 360,
                          0.1, 30.0)),
      attack_(makeEdit(panel, keys, outids::kAttack, outids::kAttackSpin, display::kAttack, 0, 106)),
      release_(new controls::ComBoxBtn(panel, outids::kRelease)) {
  const QFont rowFont = ArialPixels(10);
  for (QWidget* w : std::initializer_list<QWidget*>{mode_, reset_, allBypass_, allBypassTwin_, hpType_, hpSlope_,
                                                    hpEdit_, lpType_, lpSlope_, lpEdit_, channelGain_, threshold_,
                                                    attack_, release_}) {
    w->setGeometry(ol::ChannelControl(platform::controlId(w)));
    w->setFont(rowFont);
    // 1870 stays in the template but out of sight: 1976 is the one shown.
    if (w != allBypassTwin_) shown_.push_back(w);
  }
  allBypassTwin_->hide();
}

void PanelTopRow::Relabel() {
  const bool zh = platform::isChinese();
  auto skin = [](controls::XPButton* b, const QString& off, const QString& on = {}) {
    const QRect r = ol::ChannelControl(platform::controlId(b));
    b->setSkin(art::MakeXPSkin(r.size(), off, on));
    b->move(r.topLeft());
  };
  skin(mode_, "PEQ", "GEQ");
  skin(reset_, platform::text2("复位", "RESET"));
  skin(allBypass_, "ALLBYPASS");
  skin(allBypassTwin_, "All ByPass");
  const QStringList types = zh ? QStringList{QString::fromUtf8("宁克"), QString::fromUtf8("贝塞尔"),
                                             QString::fromUtf8("巴特沃斯")}
                               : QStringList{"Link_Ril", "Bessel", "Butter_W"};
  hpType_->setEntries(types);
  lpType_->setEntries(types);
  hpSlope_->setEntries(CrossoverSlopeEntries());
  lpSlope_->setEntries(CrossoverSlopeEntries());
  QStringList releases;
  for (int times : {2, 4, 6, 8, 16, 32}) {
    releases << (zh ? QString::fromUtf8("启动×%1").arg(times) : QString("Attack x%1").arg(times));
  }
  release_->setEntries(releases);
}

void PanelTopRow::Show(const CKTV_OutData& out) {
  hpType_->setCurSel(out.HighPass().CrossoverType());
  hpSlope_->setCurSel(out.HighPass().Slope());
  hpEdit_->setPos(out.HighPass().Frequency());
  lpType_->setCurSel(out.LowPass().CrossoverType());
  lpSlope_->setCurSel(out.LowPass().Slope());
  lpEdit_->setPos(out.LowPass().Frequency());
  channelGain_->setPos(out.IsGainSilent() ? 0 : out.Gain());
  threshold_->setPos(out.LimiterThreshold());
  attack_->setPos(out.LimiterAttack());
  release_->setCurSel(out.LimiterRelease());
}

void PanelTopRow::ShowMode(int mode) { mode_->setOn(mode != 0); }

void PanelTopRow::ShowAllBypass(bool on, const CKTV_OutData& out) {
  app::ShowAllBypass(*allBypass_, on, out);
  app::ShowAllBypass(*allBypassTwin_, on, out);
}

int PanelTopRow::Frequency(bool highPass) const { return (highPass ? hpEdit_ : lpEdit_)->getPos(); }
int PanelTopRow::ChannelGain() const { return channelGain_->getPos(); }
int PanelTopRow::Threshold() const { return threshold_->getPos(); }
int PanelTopRow::Attack() const { return attack_->getPos(); }

// ---------------------------------------------------------------- band column

BandColumn::BandColumn(QWidget* panel, int b, QObject* keys)
    : number_(new controls::CTransparentStatic(panel, outids::kNumberLabel + b, QString::number(b + 1))),
      frequency_(makeEdit(panel, keys, outids::kFrequency + b, outids::kFrequencySpin + b, display::kFrequency, 20,
                          20000)),
      q_(makeEdit(panel, keys, outids::kQ + b, outids::kQSpin + b, display::kBandQ, 0, 295)),
      gain_(makeEdit(panel, keys, outids::kGain + b, outids::kGainSpin + b, display::kBandGain, ol::kGainMin,
                     ol::kGainMax, 0.1, 20.0)),
      slider_(new controls::BitmapSlider(panel, outids::kSlider + b, Qt::Vertical)),
      bypass_(new controls::XPButton(panel, outids::kBypass + b)) {
  number_->setGeometry(ol::BandCell(b, ol::Row::Number));
  number_->setAlignment(Qt::AlignCenter);
  number_->setFont(ArialPixels(11));
  number_->setColour(kNumberGrey);

  const QFont small = ArialPixels(10);
  const std::pair<NumEdit*, ol::Row> rows[] = {
      {frequency_, ol::Row::Frequency}, {q_, ol::Row::Q}, {gain_, ol::Row::Gain}};
  for (const auto& [edit, row] : rows) {
    edit->setGeometry(ol::BandCell(b, row));
    edit->setFont(small);
    edit->setTextMargins(-1, 0, -1, 0);
  }

  const QRect sliderRect = ol::BandCell(b, ol::Row::Slider);
  slider_->setChannelImages(art::SliderChannel(sliderRect.size(), Qt::Vertical, false));
  slider_->setThumbImages(art::SliderThumb(ol::kThumbSize, Qt::Vertical, false),
                          art::SliderThumb(ol::kThumbSize, Qt::Vertical, true));
  slider_->move(sliderRect.topLeft());
  slider_->setRange(ol::kGainMin, ol::kGainMax);
  slider_->setPageSize(10);
  slider_->bindNumEdit(gain_);
  slider_->setPos(ol::kGainZero);
  slider_->installEventFilter(keys);

  bypass_->setSkin(art::BandBypassSkin(ol::BandCell(b, ol::Row::Bypass).size()));
  bypass_->move(ol::BandCell(b, ol::Row::Bypass).topLeft());
}

void BandColumn::Show(const CFilter& f) {
  frequency_->setPos(f.Frequency());
  q_->setPos(f.BandwidthIndex());
  // An inactive band shows 0.0 dB and its slider in the middle; its own gain stays in the model.
  gain_->setPos(f.GainCode());
  slider_->setPos(f.GainCode());
  ShowBandBypass(*bypass_, f);
}

void BandColumn::SetParametric(bool on) {
  frequency_->setEnabled(on);
  q_->setEnabled(on);
}

void BandColumn::SetHighlight(bool on) { number_->setColour(on ? kNumberRed : kNumberGrey); }

NumEdit* BandColumn::Edit(Field field) const {
  switch (field) {
    case Field::Frequency: return frequency_;
    case Field::Q: return q_;
    case Field::Gain: return gain_;
    case Field::Bypass: break;
  }
  return nullptr;
}

}  // namespace app
