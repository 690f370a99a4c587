// The main form's traffic with the device: system items pushed at once,
// whole channels sent muted, the link's reports shown on the form, the
// connect, close and menu buttons, and the equaliser resets.

#include <QMenu>
#include <QWidget>

#include "tuner/app/AboutSoftDlg.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/CFStatic.h"
#include "tuner/app/DisplayDlg.h"
#include "tuner/app/FormParts.h"
#include "tuner/app/MainForm.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/MainFormLayout.h"
#include "tuner/app/ViewLink.h"
#include "tuner/link/ChannelTransfer.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MenuLook.h"
#include "tuner/platform/MessageBox.h"
#include "tuner/protocol/Frame.h"

namespace app {

namespace {
constexpr int kLiveSlot = 0;
constexpr int kLinkedBatchChannel = 1;  // CH2: its copy ends the link's batch
}  // namespace

// Counts as offline whenever the view has no link object, so callers never reach a null link;
// otherwise the link's own connection state decides.
bool MainForm::IsConnected() const { return view_.Link() && view_.Link()->Link().IsConnected(); }

bool MainForm::IsLinkOn() const { return tools_->IsOn(ids::kLink); }

void MainForm::SetAction(int idOrMenu, std::function<void()> action) { actions_[idOrMenu] = std::move(action); }

// Does nothing offline, leaving the value only in the model. The lock is held while the write
// command is built from the model and queued.
void MainForm::SendSystemItem(int item) {
  if (!IsConnected()) return;
  LinkGuard hold(engine_.Lock());
  engine_.Add(engine_.SystemWrite(item, kLiveSlot));
}

// Block 31 (sound on, phase, gain, delay, mode) of channel ch, now.
void MainForm::PushItem31(int ch) { engine_.Add(transfer::ChannelBlockCommand(model_, engine_, ch)); }

// The whole record of channel ch, now.
void MainForm::PushWholeRecord(int ch) {
  // A null command means there is nothing to send for this channel, so the record is skipped and
  // the batch flags and progress display are left alone.
  std::unique_ptr<CSendData> command = transfer::WholeRecordCommand(model_, engine_, ch);
  if (!command) return;
  // With the link on, channel 1 ends the batch: its command gets the end-of-write and
  // close-progress flags, and the display is set to a range of 1 and shown. With the link off, or
  // for any other channel, the record is queued plainly.
  const bool endsBatch = IsLinkOn() && ch == kLinkedBatchChannel;
  if (endsBatch) {
    command->lastOfWrite = 1;
    command->closeProgress = 1;
  }
  engine_.Add(std::move(command));
  // The command is already queued at this point; only the display step is skipped when the view
  // has no transfer display.
  if (endsBatch && view_.TransferDisplay()) {
    view_.TransferDisplay()->SetRange(1);
    view_.TransferDisplay()->ShowTransfer();
  }
}

// Queues four steps under one lock hold: block 31 with sound off, the whole record, then block 31
// again with the saved sound state. For example, saved 1 sends 0, then the record, then 1, and the
// model ends as it started.
void MainForm::SendChannelWhole(int n) {
  if (!IsConnected()) return;
  LinkGuard hold(engine_.Lock());
  CKTV_OutData& out = model_.Out(n);
  const int saved = out.SoundOn();
  out.SetSoundOn(0, EditsAreMarked());
  PushItem31(n);
  PushWholeRecord(n);
  out.SetSoundOn(saved, EditsAreMarked());
  PushItem31(n);
}

// Calls fn for every channel whose group value equals n's, n included, in channel order. If all
// channels share that value, fn runs for all kChannelCount of them.
void MainForm::ForEachInGroup(int n, const std::function<void(int)>& fn) {
  for (int ch = 0; ch < ::layout::kChannelCount; ++ch) {
    if (model_.Groups().Group(ch) == model_.Groups().Group(n)) fn(ch);
  }
}

// Stores each member's sound-on in savedSoundOn_ before muting it. RestoreLinkGroup reads those
// slots back, so the two must be called as a pair on the same group, with no group change in
// between.
void MainForm::MuteLinkGroup(int n) {
  if (!IsConnected()) return;
  LinkGuard hold(engine_.Lock());
  ForEachInGroup(n, [this](int ch) {
    savedSoundOn_[ch] = model_.Out(ch).SoundOn();
    model_.Out(ch).SetSoundOn(0, EditsAreMarked());
    PushItem31(ch);
  });
}

void MainForm::RestoreLinkGroup(int n) {
  if (!IsConnected()) return;
  LinkGuard hold(engine_.Lock());
  ForEachInGroup(n, [this](int ch) {
    model_.Out(ch).SetSoundOn(savedSoundOn_[ch], EditsAreMarked());
    PushItem31(ch);
  });
}

// The EQ reset always goes into the edit action; the whole record is queued only when connected,
// so offline the change stays in the model.
void MainForm::ResetChannelEq(edits::ChannelEdits& e, int ch) {
  e.ResetChannelEq(ch);
  if (IsConnected()) PushWholeRecord(ch);
}

// Returns the other side of the first enabled pair that names ch, or -1 when no enabled pair does.
// Disabled pairs are skipped even when they name ch.
int MainForm::PartnerOf(int ch) const {
  for (const speaker_types::PairLink& p : pairs_) {
    if (!p.enabled) continue;
    if (p.left == ch) return p.right;
    if (p.right == ch) return p.left;
  }
  return -1;
}

void MainForm::ResetCurrentEq() {
  // Any answer but OK leaves every EQ untouched.
  if (platform::messageBox(&view_, "是否恢复所有EQ的初始值", "Whether the reset all EQ?",
                           platform::MessageButtons::OkCancel, platform::DefaultButton::Safe) != platform::IDOK) {
    return;
  }
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    ResetChannelEq(e, current_);
    // With the link on and current_ paired, the partner is reset in the same edit action, so its
    // change shows in the same report.
    const int partner = IsLinkOn() ? PartnerOf(current_) : -1;
    if (partner >= 0) ResetChannelEq(e, partner);
  }
  ShowEdit(e.Report());
}

// Asks nothing, unlike ResetCurrentEq. It resets every member of current_'s group, then sends them
// all muted.
void MainForm::ResetLinkGroupEq() {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    ForEachInGroup(current_, [&](int ch) { e.ResetChannelEq(ch); });
    SendGroupWholeMuted(current_);
  }
  ShowEdit(e.Report());
}

// The edit is made first: muting is the transfer's business, not part of
// the action an undo puts back.
void MainForm::SendGroupWholeMuted(int n) {
  if (!IsConnected()) return;
  LinkGuard hold(engine_.Lock());
  // Order matters: the whole group is muted before any record is queued and restored only after
  // every record is queued, so each member's record goes out while all members are muted.
  MuteLinkGroup(n);
  ForEachInGroup(n, [this](int ch) { PushWholeRecord(ch); });
  RestoreLinkGroup(n);
}

// Switching off restores each band's own bypass state from before, so bands
// that were bypassed one by one stay bypassed and all-bypass stays on.
void MainForm::ToggleAllBypass() {
  edits::ChannelEdits e = Edits();
  {
    LinkGuard hold(engine_.Lock());
    // The new state is the opposite of whether all of current_'s bands are inactive: with every
    // band already inactive this switches all-bypass off, otherwise on.
    e.SetGroupAllBypass(current_, !model_.Out(current_).Filters().AllBandsInactive());
    SendGroupWholeMuted(current_);
  }
  ShowEdit(e.Report());
}

// ---------------------------------------------------------------- the link

void MainForm::OnLinkEvent(int msg) {
  // Every event, handled or not, ends in ShowConnectState, so the connect button and the offline
  // note follow each report.
  switch (msg) {
    case WM_LINK_STATUS_A:
      ShowMasterVolume();
      break;
    case WM_LINK_STATUS_B: {
      LinkGuard hold(engine_.Lock());
      system_->ShowSound(model_);
      break;
    }
    case WM_LINK_STATUS_C: {
      LinkGuard hold(engine_.Lock());
      system_->ShowSource(model_);
      break;
    }
    // The kept settings go into the model and are sent before the controls refresh. The processor
    // copy is taken after both, so it matches what the form shows. readBack_ marks that this link
    // reached its read-back.
    case WM_LINK_LIVE_OUTPUTS:
      SendKeptSettings();
      RefreshAllControls();
      TakeProcessorCopy();
      readBack_ = true;
      break;
    default:
      break;
  }
  ShowConnectState();
}

void MainForm::OnConnectButton() {
  ViewLink* link = view_.Link();
  if (!link) return;
  // Disconnecting hides the transfer display and runs OnLinkEnded at once. Connecting goes ahead
  // only if the user agrees, and the failure box appears only when ConnectFirst returns false.
  if (link->Link().IsConnected()) {
    link->Link().Disconnect();
    view_.TransferDisplay()->hide();
    OnLinkEnded();
  } else if (AgreeToConnect() && !link->ConnectFirst()) {
    view_.MsgBox().ShowConnectFailure(link->Link().Transport());
  }
  ShowConnectState();
}

SettingsSnapshot MainForm::FormSnapshot() {
  LinkGuard hold(engine_.Lock());
  return SettingsSnapshot::Of(model_);
}

void MainForm::TakeProcessorCopy() {
  processorCopy_ = FormSnapshot();
  ShowOfflineState();
}

// A link that ended before its read-back (wrong processor, lost) took
// nothing from the form and sent nothing.
void MainForm::OnLinkEnded() {
  // Only a link that reached read-back refreshes the processor copy. readBack_ is cleared either
  // way, so the next link starts unmarked.
  if (readBack_) TakeProcessorCopy();
  readBack_ = false;
}

bool MainForm::AgreeToConnect() {
  // Any kept snapshot is dropped first, so a cancelled or Read choice never sends an older one.
  sendAfterReadBack_.reset();
  const SettingsSnapshot form = FormSnapshot();
  const QStringList lost = Differences(processorCopy_, form);
  // A form that matches the processor copy connects without a question.
  if (lost.isEmpty()) return true;
  const QString question =
      platform::text2("界面上有设备没有的更改：", "The form holds changes the processor does not have:") + "\n\n" +
      lost.join("\n") + "\n\n" +
      platform::text2("发送到设备：设备的设置被替换。\n读取设备：这些更改丢失。",
                      "Send to processor: its settings are replaced by the form's.\n"
                      "Read processor: these changes are lost.");
  switch (platform::messageBoxText(&view_, question, platform::MessageButtons::SendReadCancel,
                                   platform::DefaultButton::Safe)) {
    // Send keeps the form's snapshot for SendKeptSettings after the read-back. Read connects and
    // lets the read-back replace the form. Anything else cancels the connect.
    case platform::IDYES:
      sendAfterReadBack_ = form;
      return true;
    case platform::IDNO:
      return true;
    default:
      return false;
  }
}

void MainForm::SendKeptSettings() {
  // Acts once per kept snapshot: it is reset after going into the model, so a later live-outputs
  // report sends nothing. The speaker-type item is the one item sent here explicitly.
  if (!sendAfterReadBack_) return;
  {
    LinkGuard hold(engine_.Lock());
    sendAfterReadBack_->PutInto(model_, true);
  }
  sendAfterReadBack_.reset();
  SendSystemItem(protocol::kItemSpeakerTypes);
}

void MainForm::TakeFileCopy() {
  fileCopy_ = FormSnapshot();
  ShowOfflineState();
}

// Empty while connected. Offline, a file copy equal to the form means nothing is unsent, even when
// the processor copy differs; otherwise the list is the form's differences from the processor
// copy.
QStringList MainForm::UnsentEdits() {
  if (IsConnected()) return {};
  const SettingsSnapshot form = FormSnapshot();
  if (fileCopy_ && Differences(*fileCopy_, form).isEmpty()) return {};
  return Differences(processorCopy_, form);
}

void MainForm::ShowConnectState() {
  tools_->SetOn(ids::kConnect, IsConnected());
  ShowOfflineState();
}

// While connected the note is only hidden. Offline, the text and tooltip say whether the form
// holds changes found nowhere else.
void MainForm::ShowOfflineState() {
  if (IsConnected()) {
    offlineNote_->hide();
    return;
  }
  const QStringList unsent = UnsentEdits();
  offlineNote_->setText(unsent.isEmpty() ? platform::text2("● 离线", "● Offline")
                                         : platform::text2("● 离线 · 未发送", "● Offline · unsent"));
  offlineNote_->setToolTip(
      unsent.isEmpty()
          ? platform::text2("没有连接设备。", "No processor is connected.")
          : platform::text2("没有连接设备。这些更改只在界面上：", "No processor is connected. Only the form holds:") +
                "\n" + unsent.join("\n"));
  offlineNote_->show();
}

bool MainForm::AgreeToClose() {
  if (closeWhenSent_.isActive()) return false;  // still sending: it closes by itself
  const QStringList unsent = UnsentEdits();
  if (unsent.isEmpty()) return true;
  const QString question =
      platform::text2("这些更改既不在设备上，也不在文件里：", "These changes are neither on the processor nor in a file:") +
      "\n\n" + unsent.join("\n") + "\n\n" +
      platform::text2("关闭前发送到设备、保存到文件，还是放弃？",
                      "Send them to the processor or save them to a file before closing, or discard them?");
  switch (platform::messageBoxText(&view_, question, platform::MessageButtons::SendSaveDiscardCancel,
                                   platform::DefaultButton::Safe)) {
    // Send keeps a snapshot, opens a link and starts closeWhenSent_; false keeps the window open
    // until CloseWhenSent closes it. If no link can be opened, the snapshot is dropped and a
    // message is shown.
    case platform::IDSEND: {
      sendAfterReadBack_ = FormSnapshot();
      if (!view_.Link() || !view_.Link()->ConnectFirst()) {
        sendAfterReadBack_.reset();
        view_.MsgBox().ShowNotConnected();
        return false;
      }
      ShowConnectState();
      closeWhenSent_.start();
      return false;
    }
    case platform::IDSAVE:
      // Whether the window closes follows whether the save succeeded.
      return view_.SaveCurrentPresetFile(&view_);
    case platform::IDDISCARD:
      return true;
    default:
      return false;
  }
}

// The read-back is done, the form's values went back in and every command
// has left the queue: the processor holds the form.
void MainForm::CloseWhenSent() {
  if (!IsConnected()) {  // the link was lost: the window stays, with its edits
    closeWhenSent_.stop();
    return;
  }
  bool settled = false;
  // Settled is checked only when g_bConnected holds 1 and the kept snapshot has already been sent.
  // Until then each call returns and waits for the next one.
  if (g_bConnected.load() == 1 && !sendAfterReadBack_) {
    LinkGuard hold(engine_.Lock());
    settled = transfer::Settled(model_, engine_);
  }
  if (!settled) return;
  closeWhenSent_.stop();
  view_.window()->close();
}

// closedByButton_ records whether the window accepted the close request.
void MainForm::OnClose() { closedByButton_ = view_.window()->close(); }

void MainForm::ShowMenu(int buttonId) {
  struct Entry {
    int command;
    const char* zh;
    const char* en;
  };
  static const Entry kMain[] = {{kMenuUndo, "撤销\tCtrl+Z", "Undo\tCtrl+Z"},
                                {kMenuRedo, "重做\tCtrl+Y", "Redo\tCtrl+Y"},
                                {kMenuExportCurves, "导出曲线 (CSV)", "Export Curves (CSV)"},
                                {kMenuExportGraph, "导出曲线图 (PNG)", "Export Graph (PNG)"},
                                {kMenuFirmwareUpdate, "固件更新", "Firmware Update"},
                                {kMenuLanguage, "英文", "Chinese"},
                                {kMenuAbout, "关于", "About"}};
  static const Entry kPresets[] = {{kMenuPresetOpen, "音效调用", "Open"},
                                   {kMenuPresetSave, "音效保存", "Save"},
                                   {kMenuEqExport, "导出均衡", "Export EQ"},
                                   {kMenuEqImport, "导入均衡", "Import EQ"},
                                   {kMenuEqFit, "自动均衡", "Auto EQ"}};
  {
    LinkGuard hold(engine_.Lock());
    history_.Seal();  // so that the last action counts
  }
  QMenu menu(&view_);
  platform::look::applyMenuLook(&menu);
  // Any button other than kMenu gets the presets list.
  const bool main = buttonId == ids::kMenu;
  for (const Entry& e : main ? std::vector<Entry>(std::begin(kMain), std::end(kMain))
                             : std::vector<Entry>(std::begin(kPresets), std::end(kPresets))) {
    QAction* a = menu.addAction(platform::text2(e.zh, e.en));
    a->setData(e.command);
    // Undo and Redo are enabled from history_ after the seal, so their state includes the last
    // action.
    if (e.command == kMenuUndo) a->setEnabled(history_.CanUndo());
    if (e.command == kMenuRedo) a->setEnabled(history_.CanRedo());
  }
  const QRect b = layout::ControlRect(buttonId);
  // The main menu opens 10 px left of the button, the presets menu 50 px right of its left edge,
  // and both open 5 px below its bottom.
  const QPoint at = main ? QPoint(b.left() - 10, b.bottom() + 5) : QPoint(b.left() + 50, b.bottom() + 5);
  // A dismissed menu returns null from exec, and then nothing runs.
  if (QAction* chosen = menu.exec(view_.mapToGlobal(at))) RunMenuCommand(chosen->data().toInt());
}

// Commands without a case here go to actions_. A command with no registered action, or an empty
// one, is ignored.
void MainForm::RunMenuCommand(int command) {
  switch (command) {
    case kMenuLanguage:
      view_.ToggleLanguage();
      return;
    case kMenuUndo:
      Undo();
      return;
    case kMenuRedo:
      Redo();
      return;
    case kMenuExportCurves:
    case kMenuExportGraph:
      ExportTo(command);
      return;
    case kMenuAbout: {
      std::string identification;
      {
        LinkGuard hold(engine_.Lock());
        identification = model_.Image().IdentificationText();
      }
      AboutSoftDlg about(&view_, identification);
      about.exec();
      return;
    }
    default: {
      const auto it = actions_.find(command);
      if (it != actions_.end() && it->second) it->second();
      return;
    }
  }
}

}  // namespace app
