#include "tuner/platform/MessageBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <vector>

#include "tuner/platform/DialogLook.h"
#include "tuner/platform/Language.h"

namespace platform {

namespace {

MessageBoxHook& hook() {
  static MessageBoxHook h;
  return h;
}

// Every box of the program carries the application's title.
const char* const kTitle = "DSP-330-PRO";

struct Choice {
  QMessageBox::ButtonRole role;
  const char* zh;
  const char* en;
  int answer;
};

struct ButtonSet {
  MessageButtons buttons;
  QMessageBox::Icon icon;
  std::vector<Choice> choices;  // the affirmative first, the safe answer last
};

const std::vector<ButtonSet>& buttonSets() {
  static const std::vector<ButtonSet> sets = {
      {MessageButtons::Ok, QMessageBox::Information, {{QMessageBox::AcceptRole, "确定", "OK", IDOK}}},
      {MessageButtons::OkCancel,
       QMessageBox::Question,
       {{QMessageBox::AcceptRole, "确定", "OK", IDOK}, {QMessageBox::RejectRole, "取消", "Cancel", IDCANCEL}}},
      {MessageButtons::YesNo,
       QMessageBox::Question,
       {{QMessageBox::YesRole, "是", "Yes", IDYES}, {QMessageBox::NoRole, "否", "No", IDNO}}},
      {MessageButtons::SendReadCancel,
       QMessageBox::Question,
       {{QMessageBox::YesRole, "发送到设备", "Send to processor", IDYES},
        {QMessageBox::NoRole, "读取设备", "Read processor", IDNO},
        {QMessageBox::RejectRole, "取消", "Cancel", IDCANCEL}}},
      {MessageButtons::SendSaveDiscardCancel,
       QMessageBox::Warning,
       {{QMessageBox::AcceptRole, "发送到设备", "Send to processor", IDSEND},
        {QMessageBox::ActionRole, "保存到文件", "Save to file", IDSAVE},
        {QMessageBox::DestructiveRole, "放弃更改", "Discard", IDDISCARD},
        {QMessageBox::RejectRole, "取消", "Cancel", IDCANCEL}}},
  };
  return sets;
}

const ButtonSet& buttonSet(MessageButtons buttons) {
  for (const ButtonSet& set : buttonSets()) {
    if (set.buttons == buttons) return set;
  }
  return buttonSets().front();
}

int showDialog(QWidget* parent, const MessageBoxRequest& request) {
  const ButtonSet& set = buttonSet(request.buttons);
  QMessageBox box(set.icon, request.title, request.text, QMessageBox::NoButton, parent);
  look::applyDialogLook(&box);  // before the default button: new window flags move the focus
  std::vector<QAbstractButton*> buttons;
  for (const Choice& c : set.choices) {
    QPushButton* b = box.addButton(text2(c.zh, c.en), c.role);
    if (c.answer == request.defaultAnswer) box.setDefaultButton(b);
    buttons.push_back(b);
  }
  box.setEscapeButton(buttons.back());
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (box.clickedButton() == buttons[i]) return set.choices[i].answer;
  }
  return set.choices.back().answer;  // closed by the window manager: the safe answer
}

}  // namespace

void setMessageBoxHook(MessageBoxHook h) { hook() = std::move(h); }

int messageBoxText(QWidget* parent, const QString& text, MessageButtons buttons, DefaultButton preferred) {
  const std::vector<Choice>& choices = buttonSet(buttons).choices;
  const int answer = preferred == DefaultButton::Safe ? choices.back().answer : choices.front().answer;
  const MessageBoxRequest request{QString::fromLatin1(kTitle), text, buttons, answer};
  if (hook()) return hook()(request);
  return showDialog(parent, request);
}

int messageBox(QWidget* parent, const char* zh, const char* en, MessageButtons buttons, DefaultButton preferred) {
  return messageBoxText(parent, text2(zh, en), buttons, preferred);
}

MessageBoxRecorder::MessageBoxRecorder(int answer) : answer_(answer) {
  setMessageBoxHook([this](const MessageBoxRequest& r) {
    shown_.push_back(r);
    return answer_;
  });
}

MessageBoxRecorder::~MessageBoxRecorder() { setMessageBoxHook({}); }

QStringList MessageBoxRecorder::texts() const {
  QStringList list;
  for (const auto& r : shown_) list << r.text;
  return list;
}

}  // namespace platform
