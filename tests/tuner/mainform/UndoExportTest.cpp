// Undo and redo on the running program (keys, menu, drags, the link, the
// processor behind it) and the export of the shown curves.

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <filesystem>

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/app/ChannelSetupUi.h"
#include "tuner/app/SPEKDlg.h"
#include "tuner/app/SpeakerPositions.h"
#include "tuner/app/SpeakerTypeMenu.h"
#include "tuner/controls/ControlMessages.h"
#include "tuner/link/ChannelTransfer.h"
#include "tuner/platform/FileDialog.h"
#include "tuner/presets/SlotOperations.h"

using namespace app;

namespace {

constexpr int kGainOffset = 250;  // the gain in the device's channel record

class UndoExportTest : public FormFixture {
 protected:
  void TearDown() override {
    platform::setFileDialogHook(nullptr);
    FormFixture::TearDown();
  }
  int simGain(int ch) {
    const auto rec = sim().ChannelRecord(0, ch);
    return rec[kGainOffset] | (rec[kGainOffset + 1] << 8);
  }
  int gain(int ch) {
    LinkGuard hold(lock());
    return model().Out(ch).Gain();
  }
  // A report of channel ch's gain slider, as the slider posts it.
  void sliderReport(int ch, int code, bool moving) {
    control<controls::BitmapSlider>(ids::kGainSlider + ch)->setPos(code);
    platform::sendMessage(view(), moving ? controls::kMsgSliderMoving : controls::kMsgSliderMoved,
                          ids::kGainSlider + ch, code);
  }
  void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view(), key, modifiers);
    drainEvents();
  }
  static void mouse(QWidget* w, QEvent::Type type, QPoint pos) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
  }
    bool settled() {
    LinkGuard hold(lock());
    return transfer::Settled(model(), view()->Command());
  }
};

}  // namespace

TEST_F(UndoExportTest, UndoOfALinkedGainRestoresBothChannelsAndTheProcessor) {
  startConnected();
  // The read-back's transfer window took the activation with it.
  QApplication::setActiveWindow(frame());
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame()));
  const int before = gain(0);
  {
    LinkGuard hold(lock());
    model().Groups().SetGroup(1, 0);
  }
  QTest::keyClick(control<controls::BitmapSlider>(ids::kGainSlider), Qt::Key_Down);
  const int after = before - 1;
  ASSERT_TRUE(waitUntil([&] { return simGain(0) == after && simGain(1) == after; }));
  ASSERT_TRUE(control(ids::kGainEdit)->hasFocus()) << "the keys reach the form from the slider's edit";

  keys(Qt::Key_Z);
  EXPECT_EQ(gain(0), before);
  EXPECT_EQ(gain(1), before);
  EXPECT_EQ(control<controls::BitmapSlider>(ids::kGainSlider + 1)->pos(), before);
  EXPECT_TRUE(waitUntil([&] { return simGain(0) == before && simGain(1) == before && settled(); }));

  keys(Qt::Key_Y);
  EXPECT_EQ(gain(1), after);
  EXPECT_TRUE(waitUntil([&] { return simGain(0) == after && simGain(1) == after; }));
}

TEST_F(UndoExportTest, UndoAfterARecallDoesNothing) {
  startConnected();
  const int before = gain(0);
  std::vector<uint8_t> slot = sim().ChannelRecord(1, 0);
  slot[kGainOffset] = 33;
  slot[kGainOffset + 1] = 0;
  sim().SetChannelRecord(1, 0, slot);
  sliderReport(0, 45, false);
  ASSERT_TRUE(waitUntil([&] { return simGain(0) == 45; }));

  ASSERT_TRUE(view()->Slots().LoadSlot(1).ok);
  ASSERT_TRUE(waitUntil([&] { return control<controls::BitmapSlider>(ids::kGainSlider)->pos() == 33 && settled(); }));
  form().Undo();
  drainEvents();
  EXPECT_EQ(gain(0), 33);
  EXPECT_FALSE(form().History().CanUndo());
  EXPECT_TRUE(waitUntil([&] { return settled(); }));
  EXPECT_NE(simGain(0), before) << "nothing from before the recall was sent";
}

TEST_F(UndoExportTest, ASliderDragAndAGraphDragAreOneStepEach) {
  startOffline();
  for (int code : {55, 50, 47}) sliderReport(2, code, true);
  sliderReport(2, 44, false);
  EXPECT_EQ(gain(2), 44);

  form().SelectChannel(0);
  graph::CFStatic* g = form().Graph();
  const CFilter::Setting band = model().Out(0).Band(12).Settings();
  const QPoint start = g->MarkerOf(12).center();
  mouse(g, QEvent::MouseButtonPress, start);
  for (int step = 1; step <= 3; ++step) mouse(g, QEvent::MouseMove, start + QPoint(15 * step, -12 * step));
  mouse(g, QEvent::MouseButtonRelease, start + QPoint(45, -36));
  drainEvents();
  ASSERT_NE(model().Out(0).Band(12).Settings(), band);

  form().Undo();
  EXPECT_EQ(model().Out(0).Band(12).Settings(), band) << "the whole graph drag";
  EXPECT_EQ(gain(2), 44);
  form().Undo();
  EXPECT_EQ(gain(2), 60) << "the whole slider drag";
  EXPECT_EQ(control<controls::NumEdit>(ids::kGainEdit + 2)->getPos(), 60);
  form().Redo();
  EXPECT_EQ(gain(2), 44);
}

TEST_F(UndoExportTest, UndoneTypeAndLinkComeOffTheFormToo) {
  startOffline();
  ChannelSetupUi& setup = *view()->ChannelSetup();
  setup.SetDialogRunner([](QDialog&) { return int(SPEKDlg::kEmpty); });
  click(ids::kTypeReset);
  auto chooseType = [&](int ch, int t) {
    setup.SetMenuRunner([t](QMenu& menu) { return FindTypeAction(&menu, t); });
    click(ids::kSpeakerType + ch);
    drainEvents();
  };
  chooseType(0, 1);
  chooseType(1, 7);
  const int rearLeftPosition = PositionOfType(7)->buttonId;
  ASSERT_FALSE(control(rearLeftPosition)->isHidden());
  setup.SetDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
  click(ids::kLink);
  drainEvents();
  ASSERT_TRUE(form().IsLinkOn());

  form().Undo();
  EXPECT_FALSE(form().IsLinkOn());
  EXPECT_TRUE(control(ids::kSpeakerType)->isEnabled());
  form().Undo();
  EXPECT_EQ(model().SpeakerType(1), 0);
  EXPECT_TRUE(control(rearLeftPosition)->isHidden()) << "the car picture follows";
  form().Redo();
  form().Redo();
  EXPECT_TRUE(form().IsLinkOn());
  EXPECT_TRUE(model().Groups().IsLinked(1));
}

TEST_F(UndoExportTest, ShownCurvesGoToCsvAndTheGraphToPng) {
  startOffline();
  {
    LinkGuard hold(lock());
    edits::ChannelEdits e(model(), false);
    e.SetBandGain(0, 17, 260);  // +6 dB at 1 kHz
    e.SetBandGain(2, 5, 100);   // -10 dB at 63 Hz
  }
  click(ids::kLine + 2);
  QTemporaryDir dir;
  QString chosen = dir.filePath("curves");
  platform::setFileDialogHook([&](const platform::FileDialogRequest&) { return chosen; });
  form().RunMenuCommand(kMenuExportCurves);

  QFile file(dir.filePath("curves.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', QString::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1 + filters::kGridPoints);
  EXPECT_EQ(lines[0], "frequency_hz,CH1_db,CH3_db");
  EXPECT_EQ(lines[1].section(',', 0, 0), "19.7");
  EXPECT_EQ(lines.last().section(',', 0, 0), "20000.0");
  {
    LinkGuard hold(lock());
    for (int i : {0, filters::NearestGridIndex(63), filters::NearestGridIndex(1000), filters::kGridPoints - 1}) {
      const QStringList row = lines[1 + i].split(',');
      ASSERT_EQ(row.size(), 3);
      EXPECT_NEAR(row[1].toDouble(), model().Out(0).Filters().SumAt(i), 0.005) << i;
      EXPECT_NEAR(row[2].toDouble(), model().Out(2).Filters().SumAt(i), 0.005) << i;
    }
  }
  EXPECT_NEAR(lines[1 + filters::NearestGridIndex(1000)].section(',', 1, 1).toDouble(), 6.0, 0.1);
  EXPECT_NEAR(lines[1 + filters::NearestGridIndex(63)].section(',', 2, 2).toDouble(), -10.0, 0.1);

  chosen = dir.filePath("graph.png");
  form().RunMenuCommand(kMenuExportGraph);
  const QImage picture(chosen);
  EXPECT_EQ(picture.size(), form().Graph()->size() * form().Graph()->devicePixelRatioF());
  namespace fs = std::filesystem;
  const fs::perms privateFile = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(chosen.toStdString(), privateFile);
  form().RunMenuCommand(kMenuExportGraph);
  EXPECT_EQ(fs::status(chosen.toStdString()).permissions(), privateFile) << "written again, its mode kept";

  platform::MessageBoxRecorder boxes;
  chosen = dir.filePath("missing/curves.csv");
  form().RunMenuCommand(kMenuExportCurves);
  EXPECT_EQ(boxes.texts().size(), 1) << "a file that cannot be written is told";
}

TEST_F(UndoExportTest, AnEqualiserImportIsUndoneInOneStep) {
  startOffline();
  {
    LinkGuard hold(lock());
    edits::ChannelEdits(model(), false).ChangeEqMode(2, 1);  // graphic: the import switches it back
  }
  form().SelectChannel(2);
  const CKTV_OutData::Settings before = model().Out(2).Snapshot();
  QTemporaryDir dir;
  QFile filters(dir.filePath("eq.txt"));
  ASSERT_TRUE(filters.open(QIODevice::WriteOnly));
  filters.write("Filter 1: ON PK Fc 2000 Hz Gain -6 dB Q 4\nFilter 2: ON LSC Fc 90 Hz Gain 3.5 dB Q 0.7\n");
  filters.close();
  platform::setFileDialogHook([&](const platform::FileDialogRequest&) { return filters.fileName(); });
  platform::MessageBoxRecorder boxes;
  form().RunMenuCommand(kMenuEqImport);
  ASSERT_EQ(model().Out(2).EqMode(), 0);

  form().Undo();
  EXPECT_TRUE(model().Out(2).Snapshot() == before);
  EXPECT_FALSE(form().History().CanUndo());
}
