#include "tuner/app/MainForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "tuner/app/AppResources.h"
#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/ChannelStrip.h"
#include "tuner/app/FormParts.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/MainFormLayout.h"
#include "tuner/app/SpeakerPositions.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ValueTables.h"
#include "tuner/platform/ControlId.h"
#include "tuner/presets/PresetName.h"

namespace app {

namespace {
constexpr int kChannels = ::layout::kChannelCount;
}

MainForm::MainForm(CDSP550View& view)
    : QObject(&view), view_(view), model_(view.Document().Model()), engine_(view.Command()), history_(model_) {
  CreateControls();
  FillCombos();
  SkinButtons();
  RegisterHandlers();
  WatchControls();
  view_.AddRelabelHandler([this] { RelabelForLanguage(); });
  car_->SetUnit(kDelayMs);
  SelectChannel(0);
  connect(this, &MainForm::editShown, this, &MainForm::ShowOfflineState);
  connect(this, &MainForm::controlsRefreshed, this, &MainForm::ShowOfflineState);
  closeWhenSent_.setInterval(100);
  connect(&closeWhenSent_, &QTimer::timeout, this, &MainForm::CloseWhenSent);
}

MainForm::~MainForm() = default;

int MainForm::DelayUnit() const { return car_->Unit(); }

// ---------------------------------------------------------------- building

// The order of creation is the tab order of the form.
void MainForm::CreateControls() {
  graph_ = new graph::CFStatic(&view_, ids::kGraph);
  graph_->setGeometry(layout::kGraph);
  graph_->Bind(&model_, &engine_.Lock());
  graph_->SetHistory(&history_);
  offlineNote_ = new QLabel(&view_);
  offlineNote_->setGeometry(layout::kOfflineNote);
  offlineNote_->setFont(Resources().font14);
  offlineNote_->setStyleSheet("color: #ff961c; background: transparent;");
  outputFrame_ = new QWidget(&view_);
  platform::setControlId(outputFrame_, ids::kOutputFrame);
  outputFrame_->setGeometry(layout::kOutputPanel);
  outputFrame_->setFocusPolicy(Qt::TabFocus);
  strips_.reserve(kChannels);
  for (int ch = 0; ch < kChannels; ++ch) strips_.emplace_back(&view_, ch);
  car_ = std::make_unique<CarPicture>(&view_);
  crossover_ = std::make_unique<CrossoverBox>(&view_);
  system_ = std::make_unique<SystemBox>(&view_);
  tools_ = std::make_unique<ToolRow>(&view_);
  // Hidden controls that only carry the current preset's name.
  auto* nameEdit = new QLineEdit(&view_);
  platform::setControlId(nameEdit, ids::kPresetNameEdit);
  nameEdit->hide();
  auto* nameStatic = new QLabel(&view_);
  platform::setControlId(nameStatic, ids::kPresetNameStatic);
  nameStatic->hide();
  // Where an installer sees which preset is live.
  auto* nameShown = new QLabel(&view_);
  platform::setControlId(nameShown, ids::kPresetNameShown);
  nameShown->setGeometry(layout::ControlRect(ids::kPresetNameShown));
  nameShown->setStyleSheet("color: #f0a030");
  nameShown->setFont(Resources().font14);
}

// A preset name has one width wherever it shows.
void MainForm::ShowPresetName(const QString& name) {
  const QString cut = QString::fromStdString(presets::PresetNameOf(name.toStdString()));
  platform::findControl<QLineEdit>(&view_, ids::kPresetNameEdit)->setText(cut);
  platform::findControl<QLabel>(&view_, ids::kPresetNameStatic)->setText("TARN 770:" + cut);
  platform::findControl<QLabel>(&view_, ids::kPresetNameShown)->setText(cut);
}

// Skins carry their texts, so they are made again for every language.
void MainForm::SkinButtons() {
  for (int ch = 0; ch < kChannels; ++ch) {
    strips_[ch].Skin(QString::fromUtf8(values::SpeakerTypeName(model_.SpeakerType(ch))));
  }
  car_->Skin();
  system_->Skin();
  tools_->Skin();
}

void MainForm::FillCombos() {
  crossover_->Fill();
  system_->Fill();
}

// The form sees keys and presses before its controls: Enter and Escape move
// the focus to the form (committing a numeric edit) and close nothing, a
// press first commits an open numeric edit, and Tab from the last delay
// edit goes to the output panel's frame.
void MainForm::WatchControls() {
  view_.installEventFilter(this);
  for (QWidget* w : view_.findChildren<QWidget*>()) {
    if (!w->isWindow()) w->installEventFilter(this);
  }
}

bool MainForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
      view_.setFocus(Qt::OtherFocusReason);
      return true;
    }
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier &&
        platform::controlId(qobject_cast<QWidget*>(watched)) == ids::kDelayTabToFrame) {
      outputFrame_->setFocus(Qt::TabFocusReason);
      return true;
    }
  } else if (e->type() == QEvent::MouseButtonPress && watched != &view_) {
    QWidget* focused = QApplication::focusWidget();
    if (qobject_cast<controls::NumEdit*>(focused) && focused != watched) view_.setFocus(Qt::MouseFocusReason);
  }
  return QObject::eventFilter(watched, e);
}

// ---------------------------------------------------------------- showing

void MainForm::RelabelForLanguage() {
  SkinButtons();
  FillCombos();
  for (auto* edit : view_.findChildren<controls::NumEdit*>()) edit->update();
  ShowConnectState();
  ShowSpeakerPositions();  // the chips name their speakers in the new language
  if (panel_) panel_->Relabel();
}

void MainForm::RefillCrossover(int n) {
  LinkGuard hold(engine_.Lock());
  crossover_->Show(model_.Out(n));
  tools_->SetOn(ids::kAllBypass, model_.Out(n).Filters().AllBandsInactive());
}

void MainForm::ShowChannelGain(int ch) {
  LinkGuard hold(engine_.Lock());
  strips_[ch].ShowGain(model_.Out(ch));
}

void MainForm::ShowMasterVolume() {
  LinkGuard hold(engine_.Lock());
  system_->ShowVolume(model_);
}

void MainForm::ShowDelays() {
  LinkGuard hold(engine_.Lock());
  car_->ShowDelays(model_);
}

void MainForm::SetChannelButtonsOfPair(int ch, bool on) {
  const int partner = PartnerOf(ch);
  if (partner < 0) return;
  strips_[ch].ShowSelected(on);
  strips_[partner].ShowSelected(on);
}

// Hiding a focused delay edit commits it (its handler runs): done before the
// model is read.
void MainForm::ShowSpeakerPositions() {
  car_->HideAll();
  {
    LinkGuard hold(engine_.Lock());
    car_->ShowUsed(model_);
  }
  ShowCurrentPosition();
}

void MainForm::ShowCurrentPosition() {
  int type = 0;
  {
    LinkGuard hold(engine_.Lock());
    type = model_.SpeakerType(current_);
  }
  car_->MarkCurrent(type);
}

void MainForm::SelectChannel(int n) {
  if (n < 0 || n >= kChannels) return;
  const int old = current_;
  strips_[old].ShowCurve(graph_->IsCurveVisible(old));
  strips_[old].ShowSelected(false);
  if (IsLinkOn()) SetChannelButtonsOfPair(old, false);
  current_ = n;
  strips_[n].ShowCurve(true);
  strips_[n].ShowSelected(true);
  if (IsLinkOn()) SetChannelButtonsOfPair(n, true);
  ShowCurrentPosition();
  graph_->SetChannel(n);
  if (panel_) panel_->Refresh();
  RefillCrossover(n);
}

// The model was replaced (read-back, recall, preset load): nothing before
// it can be undone.
void MainForm::RefreshAllControls() {
  {
    LinkGuard hold(engine_.Lock());
    history_.Clear();
  }
  graph_->Bind(&model_, &engine_.Lock());
  ShowMasterVolume();
  {
    LinkGuard hold(engine_.Lock());
    for (int ch = 0; ch < kChannels; ++ch) {
      const CKTV_OutData& out = model_.Out(ch);
      strips_[ch].ShowMute(out);
      strips_[ch].ShowCurve(graph_->IsCurveVisible(ch) || ch == current_);
      strips_[ch].ShowPhase(out);
      ShowChannelGain(ch);
    }
    ShowDelays();
    system_->ShowSource(model_);
    system_->ShowNoiseGate(model_);
    system_->ShowControlDelay(model_);
  }
  if (panel_) panel_->Refresh();
  strips_[graph_->Channel()].ShowCurve(true);
  // A read-back, a load or a type change ends the link: what the button
  // shows and what the edits do must agree.
  EndLink();
  for (int ch = 0; ch < kChannels; ++ch) strips_[ch].ShowSelected(ch == current_);
  RefillCrossover(current_);
  graph_->Redraw(-1);
  SkinButtons();  // speaker-type texts
  ShowSpeakerPositions();
  SelectChannel(graph_->Channel() >= 0 ? graph_->Channel() : current_);
  emit controlsRefreshed();
}

void MainForm::ShowLinkOn(const speaker_types::PairTable& pairs) {
  pairs_ = pairs;
  tools_->SetOn(ids::kLink, true);
  SetChannelButtonsOfPair(current_, true);
  for (ChannelStrip& strip : strips_) strip.EnableType(false);
}

// The link's own step keeps the groups it made: sealed before they go.
void MainForm::EndLink() {
  {
    LinkGuard hold(engine_.Lock());
    history_.Seal();
    Edits().Unlink();
  }
  ShowLinkOff();
}

void MainForm::ShowLinkOff() {
  if (IsLinkOn()) {
    SetChannelButtonsOfPair(current_, false);
    strips_[current_].ShowSelected(true);
  }
  pairs_ = {};
  for (ChannelStrip& strip : strips_) strip.EnableType(true);
  tools_->SetOn(ids::kLink, false);
}

}  // namespace app
