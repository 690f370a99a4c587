// The firmware update dialog against the built-in processor simulator.

#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <fstream>
#include <numeric>

#include "tests/tuner/app/AppFixture.h"
#include "tuner/app/UpdateDlg.h"
#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/ViewLink.h"
#include "tuner/link/FirmwareUpdate.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"
#include "tuner/sim/ProcessorSimulator.h"

using namespace app;

namespace {

class UpdateDlgTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    CommandLine cl;
    cl.simulator = true;
    start(cl);
    platform::setChinese(false);  // the program starts in Chinese
    ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
  }
  void TearDown() override { platform::setFileDialogHook(nullptr); }

  ProcessorSimulator& sim() { return *view()->Link()->Simulator(); }

  QString WriteImage(const char* name, size_t n) {
    const QString path = settingsDir.path() + "/" + name;
    std::vector<char> bytes(n);
    std::iota(bytes.begin(), bytes.end(), 5);
    std::ofstream(path.toStdString(), std::ios::binary).write(bytes.data(), std::streamsize(n));
    return path;
  }
};

bool Shown(const platform::MessageBoxRecorder& r, const QString& text) { return r.texts().contains(text); }

}  // namespace

TEST_F(UpdateDlgTest, UpdateRunsToTheEndAndRefusesToCloseMeanwhile) {
  SimulatorFaults faults;
  faults.restartMs = 200;
  faults.loader.slowStageMs = 100;
  sim().SetFaults(faults);
  platform::MessageBoxRecorder boxes;
  UpdateDlg dlg(*view());
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Device Firmware Update");
  dlg.FileEdit()->setText(WriteImage("new.dsp", 100));
  QTest::mouseClick(dlg.UpdateButton(), Qt::LeftButton);
  EXPECT_TRUE(dlg.IsBusy());
  QTest::mouseClick(dlg.CloseButton(), Qt::LeftButton);
  QTest::mouseClick(dlg.BrowseButton(), Qt::LeftButton);
  QTest::mouseClick(dlg.FactoryResetButton(), Qt::LeftButton);
  const QString busy = "Don't close up the update!";
  EXPECT_EQ(boxes.texts(), (QStringList{busy, busy, busy}));
  EXPECT_TRUE(dlg.isVisible());

  ASSERT_TRUE(waitUntil([&] { return Shown(boxes, "Update successfully!"); }, 15000));
  EXPECT_EQ(dlg.Status(), "Update successfully!");
  EXPECT_EQ(dlg.Progress()->value(), 6);
  EXPECT_EQ(dlg.Progress()->maximum(), 6) << "the bar ends full";
  EXPECT_FALSE(dlg.IsBusy());
  EXPECT_EQ(sim().CompletedUpdates(), 1);
  EXPECT_EQ(sim().LoadedDspImage().size(), 144u);
  QTest::mouseClick(dlg.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());

  // The processor is back with its new firmware: connected and read back
  // without a press of Connect.
  ASSERT_TRUE(waitUntil([&] { return g_bConnected.load() == 1 && view()->Link()->Link().IsConnected(); }, 15000));
  EXPECT_FALSE(view()->Link()->IsReconnecting());
}

// Offline edits made while the processor restarts after an update are not
// replaced silently: the reconnect asks first.
TEST_F(UpdateDlgTest, TheReconnectAfterAnUpdateAsksAboutOfflineEdits) {
  SimulatorFaults faults;
  faults.restartMs = 200;
  sim().SetFaults(faults);
  platform::MessageBoxRecorder boxes(platform::IDCANCEL);
  UpdateDlg dlg(*view());
  dlg.FileEdit()->setText(WriteImage("new.dsp", 100));
  QTest::mouseClick(dlg.UpdateButton(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return Shown(boxes, "Update successfully!"); }, 15000));
  ASSERT_TRUE(view()->Link()->IsReconnecting());
  {
    LinkGuard hold(view()->Command().Lock());
    view()->Document().Model().Out(3).SetGain(20, false);
  }
  ASSERT_TRUE(waitUntil([&] { return !view()->Link()->IsReconnecting(); }, 15000));
  ASSERT_EQ(boxes.shown().back().buttons, platform::MessageButtons::SendReadCancel);
  EXPECT_TRUE(boxes.texts().last().contains("CH4: gain"));
  EXPECT_FALSE(view()->Link()->Link().IsConnected()) << "cancelled: the form keeps its edit";
  EXPECT_EQ(view()->Document().Model().Out(3).Gain(), 20);
}

TEST_F(UpdateDlgTest, BrowsingRemembersTheFileAndBadFilesAreRefused) {
  platform::MessageBoxRecorder boxes;
  const QString upper = WriteImage("old.DSP", 100);
  QString filter, startFolder;
  platform::setFileDialogHook([&](const platform::FileDialogRequest& r) {
    filter = r.filter;
    startFolder = r.folder;
    return upper;
  });
  UpdateDlg dlg(*view());
  QTest::mouseClick(dlg.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(filter, "*.contr;*.dsp");
  EXPECT_EQ(dlg.FileEdit()->text(), upper);
  platform::SettingsStore store;
  QString name, path;
  ASSERT_TRUE(store.readString(kSettingsKey, "Name", &name));
  ASSERT_TRUE(store.readString(kSettingsKey, "Path", &path));
  EXPECT_EQ(name, upper);
  EXPECT_EQ(path, QFileInfo(upper).absolutePath()) << "the folder the file is in";
  QTest::mouseClick(dlg.BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(startFolder, path) << "the next choice starts where the user was";

  QTest::mouseClick(dlg.UpdateButton(), Qt::LeftButton);
  EXPECT_TRUE(Shown(boxes, "Wrong type of update file! (.dsp or .contr)"));
  EXPECT_FALSE(dlg.IsBusy());
  EXPECT_TRUE(view()->Link()->Link().IsConnected()) << "a refused file leaves the link alone";
}

TEST_F(UpdateDlgTest, FactoryResetAsksAndClosesTheDialog) {
  sim().SetSlotName(4, "Club");
  platform::MessageBoxRecorder boxes(platform::IDNO);
  UpdateDlg dlg(*view());
  dlg.show();
  QTest::mouseClick(dlg.FactoryResetButton(), Qt::LeftButton);
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].buttons, platform::MessageButtons::YesNo);
  EXPECT_EQ(boxes.shown()[0].defaultAnswer, platform::IDNO);
  EXPECT_TRUE(boxes.texts()[0].startsWith("After restoring the factory settings"));
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(sim().SlotName(4), "Club");

  boxes.setAnswer(platform::IDYES);
  QTest::mouseClick(dlg.FactoryResetButton(), Qt::LeftButton);
  EXPECT_FALSE(dlg.isVisible());
  ASSERT_TRUE(waitUntil([&] { return sim().SlotName(4).empty(); }));
}
