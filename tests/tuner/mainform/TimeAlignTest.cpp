// Time alignment from the delay area: distances in, delays set as one undo
// step, in the unit the delays are shown in; rows left blank keep their
// delay, as tunerctl align does; what was typed is shown again.

#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include "tests/tuner/cli/TunerctlRun.h"
#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/app/TimeAlignDlg.h"
#include "tuner/model/ParamImage.h"

using namespace app;

namespace {

class TimeAlignTest : public FormFixture {
 protected:
  int delayOf(int ch) {
    LinkGuard hold(lock());
    return model().Out(ch).Delay();
  }
  // Opens the dialog from its button and answers it: distances by channel,
  // then OK (or Cancel).
  void align(std::map<int, double> distances, bool ok = true, double celsius = 20) {
    bool answered = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TimeAlignDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      shownTexts.clear();
      for (int r = 0; r < dlg->RowCount(); ++r) {
        shownTexts[dlg->ChannelOfRow(r)] = dlg->Distance(r)->text();
        const auto it = distances.find(dlg->ChannelOfRow(r));
        dlg->Distance(r)->setText(it == distances.end() ? QString() : QString::number(it->second, 'f', 1));
      }
      dlg->Temperature()->setValue(celsius);
      seen = dlg->DelayText(0);
      answered = true;
      ok ? dlg->accept() : dlg->reject();
    });
    click(ids::kTimeAlign);
    ASSERT_TRUE(answered);
  }
  QString seen;
  std::map<int, QString> shownTexts;  // each row's distance as the dialog opened
};

// CH1 at `nearest`, every other channel at `rest`.
std::map<int, double> Seats(double nearest, double rest) {
  std::map<int, double> d;
  for (int ch = 0; ch < 10; ++ch) d[ch] = ch == 0 ? nearest : rest;
  return d;
}

}  // namespace

// The factory types: CH1 FL-Tweeter ... CH5 FL-Woofer, ten positions in use.
TEST_F(TimeAlignTest, DistancesSetTheDelaysAsOneUndoStep) {
  startOffline();
  {
    LinkGuard hold(lock());
    model().Out(2).SetDelay(7, false);
    EXPECT_EQ(AlignableRows(model()).size(), 10u);
  }
  align(Seats(100, 130));
  EXPECT_EQ(seen, "0.875 ms") << "the nearest speaker's delay, as the processor holds code 42, is shown before OK";
  EXPECT_EQ(delayOf(0), 42);
  EXPECT_EQ(delayOf(2), 0);
  EXPECT_EQ(delayOf(4), 0);
  EXPECT_EQ(control<controls::NumEdit>(2580)->spin()->pos(), 42) << "the FL-Tweeter chip shows it";

  form().Undo();
  EXPECT_EQ(delayOf(0), 0);
  EXPECT_EQ(delayOf(2), 7);
  form().Redo();
  EXPECT_EQ(delayOf(0), 42);
  EXPECT_EQ(delayOf(2), 0);

  align(Seats(500, 130), false);
  EXPECT_EQ(delayOf(0), 42) << "Cancel changes nothing";
}

TEST_F(TimeAlignTest, InchesWhenTheDelaysShowInches) {
  startOffline();
  click(ids::kUnitInch);
  align(Seats(100 / 2.54, 130 / 2.54));
  EXPECT_EQ(delayOf(0), 42);
  EXPECT_EQ(delayOf(4), 0);
  // Colder air is slower, so the same gap asks for more.
  align(Seats(100 / 2.54, 130 / 2.54), true, -20);
  EXPECT_EQ(delayOf(0), 45);
}

TEST_F(TimeAlignTest, NoPositionInUseSaysSo) {
  startOffline();
  setTypes({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}});
  platform::MessageBoxRecorder boxes(platform::IDOK);
  click(ids::kTimeAlign);
  ASSERT_EQ(boxes.shown().size(), 1u);
}

// The same two distances through the dialog and through tunerctl align, on
// the same state: the same delays, and the eight channels nobody measured
// keep theirs. The distances come back when the dialog opens again.
TEST_F(TimeAlignTest, BlankRowsKeepTheirDelayAsTunerctlAlignDoes) {
  const std::string cliState = settingsDir.filePath("cli.sim").toStdString();
  const QString formState = settingsDir.filePath("form.sim");
  {
    ProcessorSimulator initial;
    for (int ch = 0; ch < 10; ++ch) {
      auto rec = initial.ChannelRecord(0, ch);
      rec[layout::kDelay] = static_cast<uint8_t>(7 + ch);
      initial.SetChannelRecord(0, ch, rec);
    }
    ASSERT_TRUE(initial.Save(cliState));
    ASSERT_TRUE(initial.Save(formState.toStdString()));
  }
  ASSERT_EQ(Tunerctl("--simulator=" + cliState + " align --distance CH1=100 --distance CH5=130").status, 0);

  start(app::ParseCommandLine({"--simulator=" + formState}));
  ASSERT_TRUE(waitUntil([] { return g_bConnected.load() == 1; }));
  align({{0, 100}, {4, 130}});
  EXPECT_EQ(seen, "0.875 ms");
  for (const auto& [ch, text] : shownTexts) EXPECT_EQ(text, "") << "CH" << ch + 1 << " opens blank";
  ASSERT_TRUE(waitUntil([&] {
    return sim().ChannelRecord(0, 4)[layout::kDelay] == 0 && sim().ChannelRecord(0, 0)[layout::kDelay] == 42;
  }));
  align({{0, 100}, {4, 130}}, false);
  EXPECT_EQ(shownTexts[0], "100.0") << "remembered for this processor";
  EXPECT_EQ(shownTexts[4], "130.0");
  EXPECT_EQ(shownTexts[1], "");
  EXPECT_TRUE(app::RememberedAlignment("another processor").centimetres.empty());
  application.ExitInstance();

  ProcessorSimulator byCli, byForm;
  ASSERT_TRUE(byCli.Load(cliState));
  ASSERT_TRUE(byForm.Load(formState.toStdString()));
  EXPECT_EQ(byForm.ChannelRecord(0, 0)[layout::kDelay], 42);
  EXPECT_EQ(byForm.ChannelRecord(0, 1)[layout::kDelay], 8) << "CH2 was not measured";
  for (int ch = 0; ch < 10; ++ch) {
    EXPECT_EQ(byForm.ChannelRecord(0, ch), byCli.ChannelRecord(0, ch)) << "CH" << ch + 1;
  }
}

// The title bar has room for the whole title, in both languages.
TEST_F(TimeAlignTest, TheTitleFitsItsWindow) {
  startOffline();
  for (bool chinese : {true, false}) {
    platform::setChinese(chinese);
    TimeAlignDlg dlg(view(), {{0, "FL-Tweeter"}}, false);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The title's text plus an icon, a close button and margins.
    EXPECT_GE(dlg.width(), QFontMetrics(dlg.font()).horizontalAdvance(dlg.windowTitle()) + 100) << chinese;
  }
  platform::setChinese(true);
}
