// The edit loop of the main form: each handler reads the control, makes the
// edit through ChannelEdits under the link lock (it applies the link rule and
// the marks) and shows what the edit changed (ShowEdit). Nothing is sent from
// here except the system items.

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

#include "tuner/app/CDSP550View.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/ChannelStrip.h"
#include "tuner/app/FormParts.h"
#include "tuner/app/MainForm.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/SpeakerPositions.h"
#include "tuner/app/TimeAlignDlg.h"
#include "tuner/controls/ControlMessages.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"
#include "tuner/protocol/Frame.h"

namespace app {

using namespace controls;

namespace {
// Valid noise-gate choices are 0 to 8; OnDropChoice ignores any index outside that range.
constexpr int kNoiseGateCount = 9;

// Pairs each key sequence with whether it means undo, so Ctrl+Y and Ctrl+Shift+Z both redo. The
// same table feeds the shortcuts in AddUndoKeys and the numeric-edit filter, so the two always
// cover the same keys.
struct UndoKey {
  QKeySequence keys;
  bool undo;
};
const UndoKey kUndoKeys[] = {{QKeySequence(Qt::CTRL + Qt::Key_Z), true},
                             {QKeySequence(Qt::CTRL + Qt::Key_Y), false},
                             {QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), false}};

// In a numeric edit the undo keys are the program's, not the text's.
class UndoKeysOverride : public QObject {
 public:
  using QObject::QObject;
  // Only ShortcutOverride events are examined; all others go to the base filter. Returning true
  // for a table sequence keeps the edit from claiming the keys for its own text undo. Every other
  // key returns false and reaches the edit as usual.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, e);
    const auto* key = static_cast<QKeyEvent*>(e);
    // The pressed sequence is built the same way as the table entries, with the modifiers OR'd
    // with the key, so Ctrl+Shift+Z compares equal.
    const QKeySequence pressed(int(key->modifiers()) | key->key());
    for (const UndoKey& k : kUndoKeys) {
      if (pressed == k.keys) return true;  // left unaccepted: the shortcut runs
    }
    return false;
  }
};
}  // namespace

// Each per-channel range runs from a base id to base plus kChannelCount minus 1, and each handler
// gets the channel back as id minus base. The gain edit and spin both go to OnGainEdit, which
// reads the value from the strip rather than from the message.
void MainForm::RegisterHandlers() {
  platform::MessageMap& m = view_.Messages();
  const int last = ::layout::kChannelCount - 1;
  m.onCommand(ids::kMute, ids::kMute + last, [this](int id) { OnMute(id); });
  m.onCommand(ids::kPhase, ids::kPhase + last, [this](int id) { OnPhase(id); });
  m.onCommand(ids::kGainEdit, ids::kGainEdit + last, [this](int id) { OnGainEdit(id - ids::kGainEdit); });
  m.onCommand(ids::kGainSpin, ids::kGainSpin + last, [this](int id) { OnGainEdit(id - ids::kGainSpin); });
  // The moving and moved slider messages share OnGainSlider; only the flag differs, and it tells
  // the handler whether the drag has ended.
  m.onControl(kMsgSliderMoving, ids::kGainSlider, ids::kGainSlider + last,
              [this](int id, platform::LPARAM pos) { OnGainSlider(id, static_cast<int>(pos), false); });
  m.onControl(kMsgSliderMoved, ids::kGainSlider, ids::kGainSlider + last,
              [this](int id, platform::LPARAM pos) { OnGainSlider(id, static_cast<int>(pos), true); });
  m.onCommand(ids::kLine, ids::kLine + last, [this](int id) { OnLine(id); });
  m.onCommand(ids::kChannelButton, ids::kChannelButton + last, [this](int id) { OnChannelButton(id); });
  // The type button selects its channel first, so the type menu opens on the current channel. With
  // no menu hook set, only the selection happens.
  m.onCommand(ids::kSpeakerType, ids::kSpeakerType + last, [this](int id) {
    const int ch = id - ids::kSpeakerType;
    if (ch != current_) SelectChannel(ch);
    if (openTypeMenu_) openTypeMenu_(ch);
  });
  m.onCommand(ids::kPositionFirst, ids::kPositionLast, [this](int id) { OnSpeakerPosition(id); });
  m.onCommand(ids::kDelayEditFirst, ids::kDelayEditLast, [this](int id) { OnDelayEdit(id); });
  m.onCommand(ids::kDelaySpinFirst, ids::kDelaySpinLast, [this](int id) { OnDelayEdit(id); });
  m.onCommand(ids::kUnitMs, ids::kUnitInch, [this](int id) { OnDelayUnit(id); });
  m.onCommand(ids::kTimeAlign, [this] { OpenTimeAlignment(*this, model_, engine_.Lock(), view_.ProcessorName()); });
  m.onCommand(ids::kHighPassEdit, ids::kHighPassSpin, [this](int) { OnCrossoverFrequency(true); });
  m.onCommand(ids::kLowPassEdit, ids::kLowPassSpin, [this](int) { OnCrossoverFrequency(false); });
  // All six drop lists share one handler, which dispatches on the sender id.
  for (int id : {ids::kHighPassType, ids::kHighPassSlope, ids::kLowPassType, ids::kLowPassSlope, ids::kSource,
                 ids::kNoiseGate}) {
    m.onControl(kMsgDropChoice, id, id, [this](int from, platform::LPARAM index) {
      OnDropChoice(from, static_cast<int>(index));
    });
  }
  // The edit and spin read the volume back from the system panel, while the slider passes its own
  // position.
  m.onCommand(ids::kVolumeEdit, ids::kVolumeSpin, [this](int) { OnMasterVolume(system_->Volume(), false); });
  m.onControl(kMsgSliderMoving, ids::kVolumeSlider, ids::kVolumeSlider,
              [this](int, platform::LPARAM pos) { OnMasterVolume(static_cast<int>(pos), true); });
  m.onControl(kMsgSliderMoved, ids::kVolumeSlider, ids::kVolumeSlider, [this](int, platform::LPARAM pos) {
    OnMasterVolume(static_cast<int>(pos), true);
    system_->FocusVolume();
  });
  m.onCommand(ids::kMasterSound, [this] { OnMasterSound(); });
  m.onCommand(ids::kControlDelayEdit, [this] { OnControlDelay(); });
  m.onCommand(ids::kControlDelaySpin, [this] { OnControlDelay(); });
  m.on(graph::kMsgGraphChanged, [this](platform::WPARAM index, platform::LPARAM) {
    OnGraphChanged(static_cast<int>(index));
    return platform::LRESULT{0};
  });
  // Tool row.
  m.onCommand(ids::kMenu, [this] { ShowMenu(ids::kMenu); });
  m.onCommand(ids::kPresetMenu, [this] { ShowMenu(ids::kPresetMenu); });
  m.onCommand(ids::kConnect, [this] { OnConnectButton(); });
  m.onCommand(ids::kResetEq, [this] { ResetCurrentEq(); });
  m.onCommand(ids::kAllBypass, [this] { ToggleAllBypass(); });
  m.onCommand(ids::kMinimise, [this] { view_.window()->showMinimized(); });
  m.onCommand(ids::kClose, [this] { OnClose(); });
  // These three buttons run whatever SetAction registered for their id, and do nothing when
  // nothing was registered.
  for (int id : {ids::kTypeReset, ids::kRouting, ids::kLink}) {
    m.onCommand(id, [this, id] {
      const auto it = actions_.find(id);
      if (it != actions_.end() && it->second) it->second();
    });
  }
  connect(&view_, &CDSP550View::linkEvent, this, [this](int msg, qintptr, qintptr) { OnLinkEvent(msg); });
  connect(&view_, &CDSP550View::linkOpened, this, [this] { ShowConnectState(); });
  // On link close the processor copy is settled before the connect state is redrawn, so the
  // offline note is built from the updated copy.
  connect(&view_, &CDSP550View::linkClosed, this, [this] {
    OnLinkEnded();
    ShowConnectState();
  });
}

// Every handler opens its history action this way, passing the current marking mode.
edits::ChannelEdits MainForm::Edits() { return history_.NewAction(EditsAreMarked()); }

void MainForm::OnMute(int id) {
  const int ch = id - ids::kMute;
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    // Toggles: any nonzero sound-on becomes 0, and 0 becomes 1.
    e.SetSoundOn(ch, model_.Out(ch).SoundOn() ? 0 : 1);
  }
  ShowEdit(e.Report());
}

void MainForm::OnPhase(int id) {
  const int ch = id - ids::kPhase;
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    e.SetPhase(ch, model_.Out(ch).Phase() ? 0 : 1);
  }
  ShowEdit(e.Report());
}

void MainForm::OnGainEdit(int ch) {
  const int code = strips_[ch].Gain();
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    e.SetGain(ch, code);
  }
  ShowEdit(e.Report());
}

void MainForm::OnGainSlider(int id, int pos, bool moved) {
  const int ch = id - ids::kGainSlider;
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    // The SliderReport lives only for the lock's scope, around SetGain, and is told the slider id
    // and whether the drag is still moving.
    edits::SliderReport report(&history_, id, !moved);
    e.SetGain(ch, pos);
  }
  ShowEdit(e.Report());
  // Focus returns to the strip's gain control only when the drag has ended.
  if (moved) strips_[ch].FocusGain();
}

void MainForm::OnLine(int id) {
  const int ch = id - ids::kLine;
  // The current channel's curve cannot be hidden; any other channel toggles its curve, and the
  // strip mirrors the new state.
  if (ch == current_) return;
  graph_->SetCurveVisible(ch, !graph_->IsCurveVisible(ch));
  strips_[ch].ShowCurve(graph_->IsCurveVisible(ch));
}

void MainForm::OnChannelButton(int id) {
  const int ch = id - ids::kChannelButton;
  if (ch != current_) SelectChannel(ch);
}

void MainForm::OnSpeakerPosition(int id) {
  const SpeakerPosition* p = PositionOfButton(id);
  if (!p) return;
  int ch;
  {
    LinkGuard hold(engine_.Lock());
    ch = FindChannelOfType(model_, p->type);
  }
  // No channel of that speaker type means no selection.
  if (ch >= 0) SelectChannel(ch);
}

void MainForm::OnDelayEdit(int id) {
  const SpeakerPosition* p = PositionOfDelayControl(id);
  if (!p) return;
  // The code is read before the lock is taken. If no channel has the position's type, the method
  // returns inside the lock without showing anything or selecting a channel.
  const int code = car_->Delay(p->delayEditId);
  int ch;
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    ch = FindChannelOfType(model_, p->type);
    if (ch < 0) return;
    // An unchanged delay records no edit, though the channel is still selected below.
    if (model_.Out(ch).Delay() != code) e.SetDelay(ch, code);
  }
  ShowEdit(e.Report());
  if (ch != current_) SelectChannel(ch);
}

void MainForm::OnDelayUnit(int id) {
  // Any id other than ms and cm is taken as inch.
  car_->SetUnit(id == ids::kUnitMs ? kDelayMs : id == ids::kUnitCm ? kDelayCm : kDelayInch);
}

void MainForm::OnCrossoverType(bool highPass, int index) {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    e.SetCrossoverType(edits::Surface::kForm, current_, highPass, index);
  }
  ShowEdit(e.Report());
}

void MainForm::OnCrossoverSlope(bool highPass, int index) {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    e.SetCrossoverSlope(edits::Surface::kForm, current_, highPass, index);
  }
  ShowEdit(e.Report());
}

void MainForm::OnCrossoverFrequency(bool highPass) {
  const int hz = crossover_->Frequency(highPass);
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    e.SetCrossoverFrequency(edits::Surface::kForm, current_, highPass, hz);
  }
  ShowEdit(e.Report());
}

void MainForm::OnMasterVolume(int value, bool fromSlider) {
  // The system panel follows the value first, even when the model already holds it; an unchanged
  // value stops there. A new volume also switches master sound on.
  system_->FollowVolume(value, fromSlider);
  LinkGuard hold(engine_.Lock());
  if (value == model_.MasterVolume()) return;
  model_.SetMasterVolume(value);
  model_.SetMasterSound(1);
  system_->ShowSound(model_);
  // The slider leaves the item to the writer's next pull, connected or not.
  if (fromSlider) {
    model_.MarkSystem(protocol::kItem144);
  } else {
    // The edit and spin send at once; SendSystemItem does nothing offline.
    SendSystemItem(protocol::kItem144);
  }
}

void MainForm::OnMasterSound() {
  LinkGuard hold(engine_.Lock());
  // Master sound, control delay, source and noise gate change the model directly rather than
  // through ChannelEdits, so none of them opens a history action.
  model_.SetMasterSound(model_.MasterSound() ? 0 : 1);
  system_->ShowSound(model_);
  SendSystemItem(protocol::kItem144);
}

void MainForm::OnControlDelay() {
  LinkGuard hold(engine_.Lock());
  model_.SetControlDelay(system_->ControlDelay());
  SendSystemItem(protocol::kItem144);
}

void MainForm::OnDropChoice(int id, int index) {
  switch (id) {
    case ids::kHighPassType:
    case ids::kLowPassType:
      OnCrossoverType(id == ids::kHighPassType, index);
      return;
    case ids::kHighPassSlope:
    case ids::kLowPassSlope:
      OnCrossoverSlope(id == ids::kHighPassSlope, index);
      return;
    case ids::kSource: {
      // Out-of-range indexes are ignored before the lock is taken.
      if (index < 0 || index >= ids::kSourceCount) return;
      LinkGuard hold(engine_.Lock());
      model_.SetSource(index);
      SendSystemItem(protocol::kItem144);
      return;
    }
    case ids::kNoiseGate: {
      if (index < 0 || index >= kNoiseGateCount) return;
      LinkGuard hold(engine_.Lock());
      model_.SetNoiseGate(index);
      SendSystemItem(protocol::kItem150);
      return;
    }
    default:
      return;
  }
}

// The graph made its edit through ChannelEdits (link group included); the
// form shows the values and highlights the band on the panel.
void MainForm::OnGraphChanged(int index) {
  // Only indexes 0 to kLowPassFilter are accepted. An index below kBandCount is reported as a band
  // and passed to the panel; any other accepted index is reported as crossover controls and the
  // panel is not told.
  if (index < 0 || index > edits::kLowPassFilter) return;
  edits::EditReport shown;
  {
    LinkGuard hold(engine_.Lock());
    // Every member of current_'s group is marked as changed, since the graph's edit covered the
    // whole group.
    ForEachInGroup(current_, [&](int ch) { shown.channels.set(ch); });
  }
  shown.controls = index < ::layout::kBandCount ? edits::kBand : edits::kCrossover;
  shown.filter = index;
  ShowEdit(shown);
  if (panel_ && index < ::layout::kBandCount) panel_->BandChangedFromGraph(index);
}

// ---- undo and redo ----

void MainForm::Undo() { PutBack(true); }
// Both go through PutBack, which differs only in which history call it makes.
void MainForm::Redo() { PutBack(false); }

// The shortcuts and the one filter object are parented to the window. Only NumEdits existing at
// this call get the filter, so edits added later keep their own key handling.
void MainForm::AddUndoKeys(QWidget* window) {
  for (const UndoKey& k : kUndoKeys) {
    auto* shortcut = new QShortcut(k.keys, window);
    connect(shortcut, &QShortcut::activated, this, k.undo ? &MainForm::Undo : &MainForm::Redo);
  }
  auto* numericKeys = new UndoKeysOverride(window);
  for (NumEdit* edit : window->findChildren<NumEdit*>()) edit->installEventFilter(numericKeys);
}

void MainForm::PutBack(bool undo) {
  edits::EditReport report;
  {
    LinkGuard hold(engine_.Lock());
    // The marking mode is passed so that restored values are marked the same way as new edits.
    report = undo ? history_.Undo(EditsAreMarked()) : history_.Redo(EditsAreMarked());
  }
  if (report.Empty()) return;
  // A restored speaker-type change sends that system item at once (nothing offline), and a
  // link-group change redraws the link display before the report is shown.
  if (report.Has(edits::kSpeakerType)) SendSystemItem(protocol::kItemSpeakerTypes);
  if (report.Has(edits::kLinkGroups)) ShowLinkGroups();
  ShowEdit(report);
}

// The link display is cleared first and drawn again only when at least one channel is linked. The
// pairs are built under the lock and drawn after it is released.
void MainForm::ShowLinkGroups() {
  bool linked = false;
  speaker_types::PairTable pairs{};
  {
    LinkGuard hold(engine_.Lock());
    for (int ch = 0; ch < ::layout::kChannelCount; ++ch) linked = linked || model_.Groups().IsLinked(ch);
    pairs = speaker_types::BuildPairs(model_.SpeakerTypes());
  }
  ShowLinkOff();
  if (linked) ShowLinkOn(pairs);
}

// The one way back from the model to the screen after an edit, whatever
// surface made it: the form's controls of every changed channel, both pages
// of the panel and the graph.
void MainForm::ShowEdit(const edits::EditReport& report) {
  // Per-channel controls are redrawn under the lock for changed channels only, and delays for
  // delay or type changes. The crossover and panel refill only when current_ changed. The graph
  // highlights report.filter only when exactly one channel changed, otherwise it gets -1.
  // editShown goes out after every redraw.
  if (report.Empty()) return;
  {
    LinkGuard hold(engine_.Lock());
    for (int ch = 0; ch < ::layout::kChannelCount; ++ch) {
      if (!report.Changed(ch)) continue;
      // A gain or EQ-mode change redraws the channel's gain display.
      if (report.Has(edits::kGain | edits::kEqMode)) ShowChannelGain(ch);
      if (report.Has(edits::kPhase)) strips_[ch].ShowPhase(model_.Out(ch));
      if (report.Has(edits::kSoundOn)) strips_[ch].ShowMute(model_.Out(ch));
    }
    if (report.Has(edits::kDelay | edits::kSpeakerType)) ShowDelays();
  }
  if (report.Has(edits::kSpeakerType)) {
    SkinButtons();  // the type buttons' texts
    ShowSpeakerPositions();
  }
  if (report.Changed(current_)) {
    RefillCrossover(current_);
    if (panel_) panel_->ShowValues();
  }
  graph_->Redraw(report.channels.count() == 1 ? report.filter : -1);
  emit editShown(report);
}

}  // namespace app
