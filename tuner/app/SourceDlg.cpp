#include "tuner/app/SourceDlg.h"

#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>

#include "tuner/app/AppResources.h"
#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/DisplayDlg.h"
#include "tuner/app/InputSourceNameDlg.h"
#include "tuner/app/MainForm.h"
#include "tuner/app/ViewLink.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/platform/DialogLook.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MenuLook.h"
#include "tuner/platform/MessageBox.h"
#include "tuner/presets/PresetName.h"

namespace app {

namespace {

struct MenuEntry {
  int command;
  const char* zh;
  const char* en;
};
constexpr MenuEntry kSlotMenu[] = {
    {kSlotMenuLoad, "读取", "Load"}, {kSlotMenuSave, "保存", "Save"}, {kSlotMenuDelete, "删除", "Delete"}};

}  // namespace

SourceDlg::SourceDlg(CDSP550View& view, const char* zh, const char* en)
    : QDialog(&view),
      view_(view),
      ops_(view.Slots()),
      file_(new QPushButton(this)),
      close_(new QPushButton(platform::text2("关闭", "Close"), this)) {
  setWindowTitle(platform::text2(zh, en));
  auto* grid = new QGridLayout(this);
  for (int slot = 1; slot <= presets::kSlotCount; ++slot) {
    QPushButton* b = new QPushButton(this);
    b->setFont(Resources().font14);
    b->setMinimumWidth(150);
    b->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(b, &QPushButton::clicked, this, [this, slot] { OnSlotClicked(slot); });
    connect(b, &QPushButton::customContextMenuRequested, this, [this, slot] { ShowSlotMenu(slot); });
    grid->addWidget(b, (slot - 1) / 3, (slot - 1) % 3);
    slots_[slot - 1] = b;
  }
  file_->setFont(Resources().font14);
  grid->addWidget(file_, 3, 2);
  connect(file_, &QPushButton::clicked, this, [this] { OnFileButton(); });
  close_->setFont(Resources().font14);
  close_->setAutoDefault(false);
  grid->addWidget(close_, 4, 2);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  // Names read back or applied while the dialog is open show at once.
  connect(&view_, &CDSP550View::linkEvent, this, [this](int msg, qintptr, qintptr) {
    if (msg == WM_LINK_NAME || msg == WM_LINK_FAILURE) RefreshCaptions();
  });
  connect(&view_, &CDSP550View::linkClosed, this, &SourceDlg::RefreshCaptions);
  connect(view_.Form(), &MainForm::controlsRefreshed, this, &SourceDlg::RefreshCaptions);
  platform::look::applyDialogLook(this);
  RefreshCaptions();
}

bool SourceDlg::IsConnected() const { return view_.Link() && view_.Link()->Link().IsConnected(); }

void SourceDlg::RefreshCaptions() {
  const bool connected = IsConnected();
  LinkGuard hold(view_.Command().Lock());
  for (int slot = 1; slot <= presets::kSlotCount; ++slot) {
    const std::string caption = presets::SlotCaption(view_.Document().Model(), slot, connected);
    SlotButton(slot)->setText(QString::fromStdString(caption));
  }
}

QString SourceDlg::DataFolder() const { return view_.DataFolder(); }

void SourceDlg::ShowSlotMenu(int slot) {
  rightClicked_ = slot;
  QMenu menu(this);
  platform::look::applyMenuLook(&menu);
  for (const MenuEntry& e : kSlotMenu) menu.addAction(platform::text2(e.zh, e.en))->setData(e.command);
  if (QAction* chosen = menu.exec(QCursor::pos())) RunSlotMenu(slot, chosen->data().toInt());
}

void SourceDlg::RunSlotMenu(int slot, int command) {
  rightClicked_ = slot;
  switch (command) {
    case kSlotMenuLoad:
      RecallSlot(slot);
      break;
    case kSlotMenuSave:
      StoreSlot(slot);
      break;
    case kSlotMenuDelete:
      if (platform::messageBox(this, "是否删除本组音效数据?", "Are you delete this Source Data?",
                               platform::MessageButtons::OkCancel, platform::DefaultButton::Safe) != platform::IDOK ||
          !IsConnected()) {
        return;
      }
      ShowTransfer(ops_.DeleteSlot(slot));
      SlotButton(slot)->setText(QString::fromStdString(presets::DefaultSlotCaption(slot)));
      break;
    default:
      break;
  }
}

bool SourceDlg::HoldsPreset(int slot) const {
  if (!IsConnected()) return false;
  LinkGuard hold(view_.Command().Lock());
  return !view_.Document().Model().PresetName(slot).empty();
}

void SourceDlg::RecallSlot(int slot) { Show(ops_.LoadSlot(slot)); }

void SourceDlg::StoreSlot(int slot) {
  if (HoldsPreset(slot) &&
      platform::messageBox(this, "是否覆盖本组音效数据?", "Overwrite the Source Data of this slot?",
                           platform::MessageButtons::OkCancel, platform::DefaultButton::Safe) != platform::IDOK) {
    return;
  }
  char name[InputSourceNameDlg::kCallerBufferSize];
  const QByteArray caption = SlotButton(slot)->text().toUtf8();
  qstrncpy(name, caption.constData(), sizeof name);
  InputSourceNameDlg entry(this, name);
  if (entry.exec() != QDialog::Accepted) return;
  const presets::PresetOutcome outcome = ops_.SaveSlot(slot, name);
  if (!outcome.ok) return;
  SlotButton(slot)->setText(QString::fromStdString(presets::PresetNameOf(name)));
  Show(outcome);
}

void SourceDlg::Show(const presets::PresetOutcome& outcome) {
  if (!outcome.ok) return;
  view_.Form()->ShowPresetName(QString::fromStdString(outcome.presetName));
  ShowTransfer(outcome.batch);
}

void SourceDlg::ShowTransfer(const presets::BatchStart& batch) {
  if (!batch.queued) return;
  view_.TransferDisplay()->SetRange(batch.progressRange);
  view_.TransferDisplay()->SetPos(0);
  view_.TransferDisplay()->ShowTransfer();
}

}  // namespace app
