#include "tuner/app/ChannelSetupUi.h"

#include <QMenu>

#include <memory>

#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/CH_Link_Dlg.h"
#include "tuner/app/LimiterDlg.h"
#include "tuner/app/MainForm.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/SPEKDlg.h"
#include "tuner/app/SpeakerTypeMenu.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/MessageBox.h"
#include "tuner/protocol/Frame.h"

namespace app {

namespace {
namespace st = speaker_types;
constexpr int kRoutingOffsetX = 100;  // right of the CH1 button
constexpr int kRoutingScreenY = 280;

}  // namespace

ChannelSetupUi::ChannelSetupUi(CDSP550View& view) : QObject(&view), view_(view) {
  MainForm& form = Form();
  form.SetSpeakerTypeMenu([this](int ch) { OpenTypeMenu(ch); });
  form.SetAction(ids::kTypeReset, [this] { ResetTypes(); });
  form.SetAction(ids::kLink, [this] { ToggleLink(); });
  form.SetAction(ids::kRouting, [this] { OpenRouting(); });
  connect(&form, &MainForm::controlsRefreshed, this, [this] {
    if (routing_) routing_->Refresh();
  });
  connect(&form, &MainForm::editShown, this, [this](const edits::EditReport& report) {
    if (routing_ && report.Has(edits::kRouting)) routing_->Refresh();
  });
  view.Messages().on(routingids::kMsgClosed, [this](platform::WPARAM, platform::LPARAM) {
    CloseRouting();
    return platform::LRESULT{0};
  });
  view.AddRelabelHandler([this] {
    if (routing_) routing_->Relabel();
  });
}

ChannelSetupUi::~ChannelSetupUi() { delete routing_.data(); }

MainForm& ChannelSetupUi::Form() const { return *view_.Form(); }

int ChannelSetupUi::RunDialog(QDialog& dialog) { return runDialog_ ? runDialog_(dialog) : dialog.exec(); }

void ChannelSetupUi::OpenTypeMenu(int channel) {
  CKTV_Data& model = view_.Document().Model();
  std::unique_ptr<QMenu> menu;
  {
    LinkGuard hold(view_.Command().Lock());
    menu.reset(BuildSpeakerTypeMenu(&view_, model.SpeakerTypes(), channel));
  }
  QAction* chosen = nullptr;
  if (runMenu_) {
    chosen = runMenu_(*menu);
  } else {
    QWidget* button = platform::findControl(&view_, ids::kSpeakerType + channel);
    chosen = menu->exec(button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos());
  }
  if (chosen && chosen->isEnabled() && chosen->data().isValid()) AssignType(chosen->data().toInt());
}

void ChannelSetupUi::AssignType(int commandId) {
  const int type = TypeOfMenuCommand(commandId);
  if (type < 0) return;
  MainForm& form = Form();
  edits::ChannelEdits e = form.Edits();
  {
    LinkGuard hold(view_.Command().Lock());
    e.AssignSpeakerType(form.CurrentChannel(), type);
  }
  form.SendSystemItem(protocol::kItemSpeakerTypes);
  form.ShowEdit(e.Report());
}

void ChannelSetupUi::ResetTypes() {
  SPEKDlg dialog(&view_);
  const int result = RunDialog(dialog);
  if (result != SPEKDlg::kDefault && result != SPEKDlg::kEmpty) return;
  MainForm& form = Form();
  edits::ChannelEdits e = form.Edits();
  {
    LinkGuard hold(view_.Command().Lock());
    e.ResetSpeakerTypes(result == SPEKDlg::kDefault);
  }
  form.SendSystemItem(protocol::kItemSpeakerTypes);
  // The pairs came from the types: a link over them ends.
  if (form.IsLinkOn()) form.EndLink();
  form.ShowEdit(e.Report());
}

void ChannelSetupUi::ToggleLink() {
  MainForm& form = Form();
  if (form.IsLinkOn()) {
    form.EndLink();
    return;
  }
  CH_Link_Dlg dialog(&view_);
  if (RunDialog(dialog) != QDialog::Accepted) return;
  CKTV_Data& model = view_.Document().Model();
  st::PairTable pairs;
  {
    LinkGuard hold(view_.Command().Lock());
    pairs = st::BuildPairs(model.SpeakerTypes());
  }
  if (!st::AnyEnabled(pairs)) {
    platform::messageBox(&view_, "无通道可以联调", "No channels can be linked!");
    return;
  }
  form.ShowLinkOn(pairs);
  edits::ChannelEdits e = form.Edits();
  std::vector<int> copied;
  {
    LinkGuard hold(view_.Command().Lock());
    copied = e.LinkPairs(pairs, dialog.FromLeft());
  }
  for (int ch : copied) form.SendChannelWhole(ch);
  form.ShowEdit(e.Report());
}

void ChannelSetupUi::OpenRouting() {
  if (routing_) return;
  auto apply = [this](int channel, int input, const std::array<int, 16>& levels, int slider, bool moving) {
    edits::ChannelEdits e = Form().Edits();
    LinkGuard hold(view_.Command().Lock());
    edits::SliderReport report(&Form().History(), slider, moving);
    e.SetRoutingLevels(channel, input, levels);
  };
  routing_ = new LimiterDlg(view_.Document().Model(), view_.Command().Lock(), &view_, apply);
  QWidget* ch1 = platform::findControl(&view_, ids::kChannelButton);
  const int x = ch1 ? ch1->mapToGlobal(QPoint(0, 0)).x() + kRoutingOffsetX : kRoutingOffsetX;
  routing_->move(x, kRoutingScreenY);
  Form().AddUndoKeys(routing_);
  routing_->show();
}

void ChannelSetupUi::CloseRouting() {
  if (!routing_) return;
  routing_->hide();
  routing_->deleteLater();
  routing_ = nullptr;
}

}  // namespace app
