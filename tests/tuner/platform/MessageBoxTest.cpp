#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <thread>

#include "tuner/platform/DialogLook.h"
#include "tuner/platform/GuiNotifier.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"
#include "tests/tuner/platform/QtTestSupport.h"

using namespace platform;

TEST(MessageBox, PicksTheLanguageWhenShownAndReturnsTheHooksAnswer) {
  MessageBoxRecorder boxes(IDCANCEL);
  setChinese(true);
  EXPECT_EQ(messageBox(nullptr, "是否恢复所有EQ的初始值", "Whether the reset all EQ?", MessageButtons::OkCancel),
            IDCANCEL);
  setChinese(false);
  boxes.setAnswer(IDOK);
  EXPECT_EQ(messageBox(nullptr, "无法连接设备", "unable to connect"), IDOK);

  ASSERT_EQ(boxes.shown().size(), 2u);
  EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("是否恢复所有EQ的初始值"), "unable to connect"}));
  EXPECT_EQ(boxes.shown()[0].buttons, MessageButtons::OkCancel);
  EXPECT_EQ(boxes.shown()[1].title, "DSP-330-PRO");
  setChinese(true);
}

TEST(MessageBox, CoreTextsFromThePumpThreadAreShownOnTheUserInterfaceThread) {
  MessageBoxRecorder boxes;
  GuiNotifier notifier;
  setChinese(true);
  std::thread pump([] { ShowMessage("数据回传错误!", "Please Update the Firmware!"); });
  pump.join();
  EXPECT_TRUE(boxes.shown().empty());
  waitUntil([&] { return !boxes.shown().empty(); });
  EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8("数据回传错误!")});

  ShowMessage("字符长度错误!", "char Len error!");  // on this thread: shown at once
  EXPECT_EQ(boxes.shown().size(), 2u);
}

// Enter on a real box presses its default button: the affirmative one, or
// the safe one of a question that destroys something.
TEST(MessageBox, EnterPressesTheDefaultButton) {
  struct Case {
    MessageButtons buttons;
    DefaultButton preferred;
    int answer;
  };
  const Case cases[] = {
      {MessageButtons::Ok, DefaultButton::Affirmative, IDOK},
      {MessageButtons::OkCancel, DefaultButton::Affirmative, IDOK},
      {MessageButtons::OkCancel, DefaultButton::Safe, IDCANCEL},
      {MessageButtons::YesNo, DefaultButton::Safe, IDNO},
      {MessageButtons::SendReadCancel, DefaultButton::Safe, IDCANCEL},
      {MessageButtons::SendSaveDiscardCancel, DefaultButton::Safe, IDCANCEL},
      {MessageButtons::SendSaveDiscardCancel, DefaultButton::Affirmative, IDSEND},
  };
  setChinese(false);
  for (const Case& c : cases) {
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        press.stop();
        EXPECT_TRUE(box->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(box->styleSheet(), look::dialogStyleSheet()) << "the form's dark look";
        QTest::keyClick(box, Qt::Key_Return);
      }
    });
    press.start(20);
    EXPECT_EQ(messageBox(nullptr, "问题", "A question", c.buttons, c.preferred), c.answer) << int(c.buttons);
  }
  setChinese(true);
}
