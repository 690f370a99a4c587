/*
 * Tests the tuner application's small dialogs in both languages chosen by platform::setChinese:
 * the about box's version texts, the name dialog that writes into a caller's char buffer, and two
 * notices. platform::MessageBoxRecorder captures message boxes so the tests can check their texts
 * and buttons. Texts are compared exactly, including the spaces shown for an unknown device and
 * the point where a long version is cut.
 */
#include <QLineEdit>
#include <QTest>

#include <cstring>

#include "tests/tuner/app/AppFixture.h"
#include "tuner/app/AboutSoftDlg.h"
#include "tuner/app/CMsgBox.h"
#include "tuner/app/DisplayDlg.h"
#include "tuner/app/InputSourceNameDlg.h"
#include "tuner/platform/GuiNotifier.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"

using namespace app;

TEST(AboutSoftDlg, ShowsTheVersionsOrSpacesForADeviceNeverIdentified) {
  // The language is set before the dialog is built, and the title is checked in the language that
  // was current at that moment.
  platform::setChinese(false);
  AboutSoftDlg about(nullptr, "DSD-770-31EQ-V3.0");
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_EQ(about.SoftwareVersionText(), "DSD-770-PC-V1.0.4");
  EXPECT_EQ(about.DeviceVersionText(), "DSD-770-31EQ-V3.0");

  platform::setChinese(true);
  AboutSoftDlg none(nullptr, "");
  EXPECT_EQ(none.windowTitle(), QString::fromUtf8("关于"));
  // An empty device version still fills the field, with 18 spaces.
  EXPECT_EQ(none.DeviceVersionText(), QString(18, ' '));
  AboutSoftDlg longer(nullptr, "DSD-770-31EQ-V3.0-BETA");
  // The 22-character version is cut to its first 18: "DSD-770-31EQ-V3.0-" ends at the 18th
  // character.
  EXPECT_EQ(longer.DeviceVersionText(), "DSD-770-31EQ-V3.0-");
}

TEST(InputSourceNameDlg, OkWritesTheNameWithinTheCallersBufferAndCancelKeepsIt) {
  platform::setChinese(false);
  // The extra 8 bytes are pre-filled with '#', so any byte written at index kCallerBufferSize or
  // beyond would show.
  char buffer[InputSourceNameDlg::kCallerBufferSize + 8];
  std::memset(buffer, '#', sizeof buffer);
  std::strcpy(buffer, "Rock");
  {
    InputSourceNameDlg dlg(nullptr, buffer);
    EXPECT_EQ(dlg.windowTitle(), "Group name");
    EXPECT_EQ(dlg.Edit()->text(), "Rock");
    dlg.Edit()->clear();
    // 150 characters are typed, far more than the buffer holds, so the test can see how far the
    // dialog writes.
    QTest::keyClicks(dlg.Edit(), QString(150, 'a'));
    dlg.accept();
  }
  // Only 99 bytes of name are kept, and the byte at kCallerBufferSize is left as '#'.
  EXPECT_EQ(std::strlen(buffer), 99u);
  EXPECT_EQ(buffer[InputSourceNameDlg::kCallerBufferSize], '#') << "nothing written past the buffer";

  {
    // Three-byte characters: 33 fit in 99 bytes, the 34th does not.
    InputSourceNameDlg dlg(nullptr, buffer);
    dlg.Edit()->clear();
    for (int i = 0; i < 40; ++i) {
      // Each character is sent as its own key event, so the edit refuses the extra ones as they
      // arrive: of the 40 sent, 7 are refused.
      QTest::sendKeyEvent(QTest::Click, dlg.Edit(), Qt::Key_unknown, QString(QChar(0x97F3)), Qt::NoModifier);
    }
    EXPECT_EQ(dlg.Edit()->text().size(), 33);
    dlg.accept();
  }
  EXPECT_EQ(QString::fromUtf8(buffer), QString(33, QChar(0x97F3)));

  {
    InputSourceNameDlg dlg(nullptr, buffer);
    QTest::keyClicks(dlg.Edit(), "changed");
    // Rejecting after typing leaves the caller's buffer exactly as the previous accept wrote it.
    dlg.reject();
  }
  EXPECT_EQ(QString::fromUtf8(buffer), QString(33, QChar(0x97F3)));
}

TEST(InputSourceNameDlg, ANameOutsideGbkIsRefusedAndTheDialogStaysOpen) {
  platform::setChinese(false);
  platform::MessageBoxRecorder boxes;
  platform::GuiNotifier notifier(nullptr);
  char buffer[InputSourceNameDlg::kCallerBufferSize] = "Rock";
  InputSourceNameDlg dlg(nullptr, buffer);
  // The guitar emoji is a character GBK cannot hold.
  dlg.Edit()->setText(QString::fromUtf8("Bass 🎸"));
  dlg.accept();
  // The refused accept leaves the dialog unaccepted and the buffer unchanged, and exactly one box
  // names the offending character.
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_STREQ(buffer, "Rock");
  ASSERT_EQ(boxes.texts().size(), 1);
  EXPECT_TRUE(boxes.texts()[0].contains(QString::fromUtf8("🎸"))) << boxes.texts()[0].toStdString();

  // On the same dialog, a Chinese name is then accepted and stored as UTF-8, matching the literal
  // byte for byte.
  dlg.Edit()->setText(QString::fromUtf8("低音炮"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_STREQ(buffer, "低音炮");
}

TEST(SmallWindows, NotConnectedNoticeAndTransferDisplayFollowTheLanguage) {
  platform::MessageBoxRecorder boxes;
  QWidget owner;
  CMsgBox msgBox(&owner);
  DisplayDlg display(&owner);
  // The language is switched between calls: each ShowNotConnected records one box, in call order,
  // and the caption follows the language current at ShowTransfer.
  platform::setChinese(true);
  msgBox.ShowNotConnected();
  display.ShowTransfer();
  EXPECT_EQ(display.Caption(), QString::fromUtf8("数据传输中"));
  platform::setChinese(false);
  msgBox.ShowNotConnected();
  display.ShowTransfer();
  EXPECT_EQ(display.Caption(), "Data transmissionning");
  EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("无法连接设备"), "unable to connect"}));
  // The English notice offers only an OK button.
  EXPECT_EQ(boxes.shown()[1].buttons, platform::MessageButtons::Ok);
}
