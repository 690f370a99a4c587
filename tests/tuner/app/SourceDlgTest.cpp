// The preset load and save dialogs end to end against the built-in processor
// simulator.

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "tests/tuner/app/AppFixture.h"
#include "tuner/app/AboutSoftDlg.h"
#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/DisplayDlg.h"
#include "tuner/app/InputSourceNameDlg.h"
#include "tuner/app/MainFormIds.h"
#include "tuner/app/SourceLoadDlg.h"
#include "tuner/app/SourceSaveDlg.h"
#include "tuner/app/TimeAlignDlg.h"
#include "tuner/app/UpdateDlg.h"
#include "tuner/app/ViewLink.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/DialogLook.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"
#include "tuner/sim/ProcessorSimulator.h"

using namespace app;

namespace {

class SourceDlgTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    CommandLine cl;
    cl.simulator = true;
    start(cl);
    platform::setChinese(false);
    ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
  }
  void TearDown() override { platform::setFileDialogHook(nullptr); }

  ProcessorSimulator& sim() { return *view()->Link()->Simulator(); }
  // No transfer running and the live settings applied.
  bool Idle() { return !view()->TransferDisplay()->isVisible() && g_bConnected.load() == 1; }

  // Answers the name entry that the next click opens.
  static void EnterName(const QString& name) {
    QTimer::singleShot(0, [name] {
      auto* entry = qobject_cast<InputSourceNameDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(entry, nullptr);
      entry->Edit()->setText(name);
      entry->accept();
    });
  }

  QString Captions(SourceDlg& dlg) {
    QStringList texts;
    for (int slot = 1; slot <= 6; ++slot) texts << dlg.SlotButton(slot)->text();
    return texts.join(",");
  }
  QString FormPresetName() {
    return platform::findControl<QLabel>(view(), ids::kPresetNameShown)->text();
  }
};

}  // namespace

TEST_F(SourceDlgTest, CaptionsFollowTheConnection) {
  sim().SetSlotName(2, "Jazz");
  view()->Link()->Link().Disconnect();
  ASSERT_TRUE(view()->Link()->ConnectFirst());
  ASSERT_TRUE(waitUntil([&] { return g_bConnected.load() == 1; }));
  SourceLoadDlg load(*view());
  EXPECT_EQ(load.windowTitle(), "Source Load");
  EXPECT_EQ(Captions(load), "Source1,Jazz,Source3,Source4,Source5,Source6");

  view()->Link()->Link().Disconnect();
  SourceLoadDlg offline(*view());
  EXPECT_EQ(Captions(offline), "Source1,Source2,Source3,Source4,Source5,Source6");
  platform::setChinese(true);
  SourceSaveDlg save(*view());
  EXPECT_EQ(save.windowTitle(), QString::fromUtf8("音效保存"));
  EXPECT_EQ(save.SlotButton(1)->text(), QString::fromUtf8("音效1"));
  platform::setChinese(false);
}

TEST_F(SourceDlgTest, SaveRecallAndDeleteSlotThree) {
  SourceSaveDlg save(*view());
  EnterName("Evening");
  QTest::mouseClick(save.SlotButton(3), Qt::LeftButton);
  EXPECT_EQ(save.SlotButton(3)->text(), "Evening");
  EXPECT_EQ(FormPresetName(), "Evening");
  ASSERT_TRUE(waitUntil([&] { return sim().SlotName(3) == "Evening" && Idle(); }));
  {
    platform::MessageBoxRecorder overwrite(platform::IDCANCEL);
    QTest::mouseClick(save.SlotButton(3), Qt::LeftButton);
    ASSERT_EQ(overwrite.shown().size(), 1u);
    EXPECT_EQ(overwrite.texts()[0], "Overwrite the Source Data of this slot?");
    EXPECT_EQ(overwrite.shown()[0].defaultAnswer, platform::IDCANCEL);
    EXPECT_EQ(save.SlotButton(3)->text(), "Evening");
  }
  {
    LinkGuard hold(view()->Command().Lock());
    const uint8_t* live = view()->Document().Model().Image().ChannelRecord(0, 4);
    EXPECT_EQ(sim().ChannelRecord(3, 4), std::vector<uint8_t>(live, live + 296));
  }

  // The processor's slot 3 differs from the live setting: recalling it brings it in.
  std::vector<uint8_t> record = sim().ChannelRecord(3, 4);
  record[252] = 96;  // 2 ms delay
  sim().SetChannelRecord(3, 4, record);
  SourceLoadDlg load(*view());
  QTest::mouseClick(load.SlotButton(3), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    LinkGuard hold(view()->Command().Lock());
    return Idle() && view()->Document().Model().Out(4).Delay() == 96;
  }));
  EXPECT_EQ(FormPresetName(), "Evening");

  platform::MessageBoxRecorder boxes(platform::IDCANCEL);
  load.RunSlotMenu(3, kSlotMenuDelete);
  EXPECT_EQ(boxes.texts(), QStringList{"Are you delete this Source Data?"});
  EXPECT_EQ(boxes.shown()[0].defaultAnswer, platform::IDCANCEL);
  EXPECT_EQ(sim().SlotName(3), "Evening");
  boxes.setAnswer(platform::IDOK);
  load.RunSlotMenu(3, kSlotMenuDelete);
  EXPECT_EQ(load.RightClickedSlot(), 3);
  EXPECT_EQ(load.SlotButton(3)->text(), "Source3");
  ASSERT_TRUE(waitUntil([&] { return sim().SlotName(3).empty() && Idle(); }));
  EXPECT_EQ(sim().ChannelRecord(3, 4), record) << "the slot keeps its channels";
}

TEST_F(SourceDlgTest, LongNamesAreCutAndBlankNamesRefused) {
  SourceSaveDlg save(*view());
  platform::MessageBoxRecorder boxes;
  EnterName("ABCDEFGHIJKLMNOPQRST");
  QTest::mouseClick(save.SlotButton(2), Qt::LeftButton);
  const QString cut = "ABCDEFGHIJKLM";  // one width: the button, the header and the processor
  EXPECT_EQ(save.SlotButton(2)->text(), cut);
  EXPECT_EQ(FormPresetName(), cut);
  EXPECT_EQ(boxes.texts(), QStringList{"The name is too long; it was cut to \"" + cut + "\""});
  ASSERT_TRUE(waitUntil([&] { return sim().SlotName(2) == cut.toStdString() && Idle(); }));

  for (const char* blank : {"", "   "}) {
    EnterName(blank);
    QTest::mouseClick(save.SlotButton(5), Qt::LeftButton);
  }
  const QString refused = "The name can not be all spaces!";
  EXPECT_EQ(boxes.texts().mid(1), (QStringList{refused, refused}));
  EXPECT_EQ(save.SlotButton(5)->text(), "Source5");
  EXPECT_TRUE(sim().SlotName(5).empty());
}

TEST_F(SourceDlgTest, FileButtonsSaveTheCurrentPresetAndLoadItBack) {
  const QString chosen = settingsDir.path() + "/bass";
  {
    LinkGuard hold(view()->Command().Lock());
    view()->Document().Model().SetPresetName(0, "Club/Night");
  }
  platform::setFileDialogHook([&](const platform::FileDialogRequest& r) {
    EXPECT_EQ(r.filter, r.save ? "*.dsps" : "*.dsps;*.dspa");
    EXPECT_EQ(r.title, r.save ? "Save Current Preset" : "Open Preset File");
    EXPECT_EQ(r.name, r.save ? "Club_Night.dsps" : "") << "the preset's name, fit for a file";
    return r.save ? chosen : chosen + ".dsps";
  });
  SourceSaveDlg save(*view());
  EXPECT_TRUE(save.CurrentPresetChoice()->isChecked());
  QTest::mouseClick(save.CurrentPresetChoice(), Qt::LeftButton);
  EXPECT_TRUE(save.CurrentPresetChoice()->isChecked()) << "clicking the one that is on changes nothing";
  EXPECT_FALSE(save.AllSlotsChoice()->isChecked());
  QTest::mouseClick(save.FileButton(), Qt::LeftButton);
  EXPECT_EQ(QFileInfo(chosen + ".dsps").size(), 3404);
  EXPECT_EQ(FormPresetName(), "bass");

  SourceLoadDlg load(*view());
  QTest::mouseClick(load.FileButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return Idle(); }));
  EXPECT_EQ(FormPresetName(), "bass");
}

// The slot dialogs have a close button of their own.
TEST_F(SourceDlgTest, SlotDialogsCloseByTheirOwnButton) {
  SourceLoadDlg load(*view());
  SourceSaveDlg save(*view());
  for (SourceDlg* dlg : std::initializer_list<SourceDlg*>{&load, &save}) {
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
    ASSERT_TRUE(dlg->CloseButton()->isVisible());
    EXPECT_EQ(dlg->CloseButton()->text(), "Close");
    QTest::mouseClick(dlg->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
  }
}

// Preset load and save, the name entry, the firmware update, the about box
// and the distances share the form's dark look, cannot be resized or
// maximised, and can be closed.
TEST_F(SourceDlgTest, EveryDialogHasTheFormsLookAFixedSizeAndAClose) {
  char name[InputSourceNameDlg::kCallerBufferSize] = "Rock";
  const std::vector<std::pair<const char*, std::function<QDialog*()>>> dialogs = {
      {"load", [&] { return new SourceLoadDlg(*view()); }},
      {"save", [&] { return new SourceSaveDlg(*view()); }},
      {"name", [&] { return new InputSourceNameDlg(view(), name); }},
      {"update", [&] { return new UpdateDlg(*view()); }},
      {"about", [&] { return new AboutSoftDlg(view(), "DSD-770-31EQ-V3.0"); }},
      {"distances", [&] { return new TimeAlignDlg(view(), {{0, "FL-Tweeter"}, {1, "FR-Tweeter"}}, false); }},
  };
  for (const auto& [what, make] : dialogs) {
    SCOPED_TRACE(what);
    std::unique_ptr<QDialog> dlg(make());
    dlg->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    const Qt::WindowFlags flags = dlg->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint | Qt::FramelessWindowHint));
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_EQ(dlg->styleSheet(), platform::look::dialogStyleSheet());
    EXPECT_LT(dlg->grab().toImage().pixelColor(1, dlg->height() - 2).value(), 64) << "dark";
    dlg->close();
  }
}
