// Time alignment from the delay area: distances in, delays set as one undo
// step, in the unit the delays are shown in.

#include <QDoubleSpinBox>
#include <QTimer>

#include "tests/tuner/mainform/FormFixture.h"
#include "tuner/app/TimeAlignDlg.h"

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
      for (int r = 0; r < dlg->RowCount(); ++r) {
        const auto it = distances.find(dlg->Distances()[r].channel);
        if (it != distances.end()) dlg->Distance(r)->setValue(it->second);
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
  EXPECT_EQ(seen, "0.874 ms") << "the nearest speaker's delay is shown before OK";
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
