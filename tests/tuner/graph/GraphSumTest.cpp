// The acoustic sum on the graph: drawn beside its members' curves, level or
// phase, recomputed with every paint so that a drag or a delay shows at once.

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "tests/tuner/graph/GraphFixture.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/ChannelPaths.h"
#include "tuner/model/Globals.h"
#include "tuner/platform/Language.h"

namespace {

// Sets CH1 and the shown channel up as a crossover pair, both members of the sum. The helpers grab
// the widget, which paints it, before reading what was drawn.
class GraphSumTest : public GraphFixture {
 protected:
  // CH1 a Linkwitz-Riley 24 dB/octave high-pass at 1 kHz, CH3 (shown) the
  // low-pass, both in the sum.
  void SetUp() override {
    // The base SetUp comes first so that the graph exists and is bound before the filters and the
    // sum members are set.
    GraphFixture::SetUp();
    for (auto [ch, high] : {std::pair{0, true}, std::pair{kChannel, false}}) {
      CFilter& f = high ? model.Out(ch).HighPass() : model.Out(ch).LowPass();
      f.SetCrossoverType(filters::kLinkwitzRiley, false);
      f.SetSlope(3, false);
      f.SetFrequency(1000, false);
    }
    // Members are added after the filters are set. SumMembers then lists them in channel order,
    // {0, kChannel}.
    g->SetSumMember(0, true);
    g->SetSumMember(kChannel, true);
  }
  QImage shot() { return g->grab().toImage(); }
  // DrawnSum holds what the last paint produced, so a grab is taken first. The value is read at
  // the grid point nearest hz, not at hz itself.
  double drawnAt(double hz) {
    shot();
    return g->DrawnSum().at(filters::NearestGridIndex(hz));
  }
  // Looks at five pixels in one column, from y − 2 to y + 2, so a line drawn a pixel or two off
  // still counts. A pixel counts as white when every channel is above 200.
  static bool whiteNear(const QImage& img, QPointF p) {
    for (int dy = -2; dy <= 2; ++dy) {
      const QColor c = img.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()) + dy);
      if (c.red() > 200 && c.green() > 200 && c.blue() > 200) return true;
    }
    return false;
  }
  QPointF plotPoint(double hz, double y) const {
    return {g->Mapping().XF(hz) + graph::kPlotLeft, y + graph::kPlotTop};
  }
};

TEST_F(GraphSumTest, CrossoverPairSumsFlatAndAnInvertedMemberNotchesAtOnce) {
  EXPECT_EQ(g->SumMembers(), (std::vector<int>{0, kChannel}));
  shot();
  ASSERT_EQ(g->DrawnSum().size(), static_cast<size_t>(filters::kGridPoints));
  for (double db : g->DrawnSum()) ASSERT_NEAR(db, 0.0, 0.1);

  {
    // The edit is made under the lock the graph was bound with, and the lock is released before
    // painting.
    LinkGuard hold(lock);
    edits::ChannelEdits(model, false).SetPhase(0, 1);
  }
  g->Redraw();
  EXPECT_LT(drawnAt(1000), -40);
  {
    LinkGuard hold(lock);
    edits::ChannelEdits(model, false).SetSoundOn(0, 0);
  }
  // A Linkwitz-Riley low-pass is at about −6 dB at its crossover frequency, so with CH1 muted the
  // sum is that one curve.
  EXPECT_NEAR(drawnAt(1000), -6.0, 0.1) << "a muted member leaves the other alone";
  EXPECT_TRUE(whiteNear(shot(), plotPoint(1000, g->Mapping().YF(-6)))) << "drawn in white over its members";
}

// The sum is read after the move and before the release, while the drag is still going on. It must
// equal SumOf of the model exactly, so the curve reflects the mid-drag edit and not a cached one.
TEST_F(GraphSumTest, DraggingAMembersBandRedrawsTheSum) {
  const QPoint start = g->MarkerOf(17).center();
  press(start);
  moveTo(at(1000, 10));
  const double drawn = drawnAt(1000);
  release(at(1000, 10));
  EXPECT_GT(drawn, 5.0);
  EXPECT_DOUBLE_EQ(drawn, acoustics::SumOf(model, {0, kChannel}).db[filters::NearestGridIndex(1000)]);
}

TEST_F(GraphSumTest, PhaseModeDrawsDegrees) {
  g->SetShowPhase(true);
  const QImage img = shot();
  const acoustics::SumCurves sum = acoustics::SumOf(model, {0, kChannel});
  ASSERT_EQ(g->DrawnSum().size(), static_cast<size_t>(filters::kGridPoints));
  for (int i = 0; i < filters::kGridPoints; ++i) ASSERT_EQ(g->DrawnSum()[i], sum.degrees[i]);
  const int i300 = filters::NearestGridIndex(300);
  // Uses the grid's own frequency for x, so the point lies exactly on a plotted vertex.
  EXPECT_TRUE(whiteNear(img, plotPoint(filters::kGridHz[i300], g->Mapping().YDegreesF(sum.degrees[i300]))));

  g->SetSumMember(0, false);
  g->SetSumMember(kChannel, false);
  shot();
  EXPECT_TRUE(g->DrawnSum().empty());
}

// The first action toggles phase. The second opens a list in which action i is channel i and the
// last action clears every member.
TEST_F(GraphSumTest, ContextMenuSwitchesPhaseAndMembers) {
  QMenu menu;
  g->FillContextMenu(menu);
  QAction* phase = menu.actions().at(0);
  phase->trigger();
  EXPECT_TRUE(g->ShowsPhase());
  QMenu* sum = menu.actions().at(1)->menu();
  ASSERT_NE(sum, nullptr);
  sum->actions().at(4)->trigger();  // CH5
  EXPECT_TRUE(g->IsSumMember(4));
  sum->actions().at(0)->trigger();  // CH1 was a member
  EXPECT_FALSE(g->IsSumMember(0));
  sum->actions().back()->trigger();  // none
  EXPECT_TRUE(g->SumMembers().empty());
}

// The channels are ticked in one open list: ticking one leaves it open for
// the next.
TEST_F(GraphSumTest, SeveralChannelsAreTickedInOneOpenList) {
  g->SetSumMember(0, false);
  g->SetSumMember(kChannel, false);
  QMenu menu;
  g->FillContextMenu(menu);
  QMenu* sum = menu.actions().at(1)->menu();
  ASSERT_NE(sum, nullptr);
  // Pops the list up so that Return goes through the menu's own key handling. The list must still
  // be showing after each tick.
  sum->popup(QPoint(0, 0));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(sum));
  for (int ch : {1, 4, 6}) {
    sum->setActiveAction(sum->actions().at(ch));
    QTest::keyClick(sum, Qt::Key_Return);
    EXPECT_TRUE(sum->isVisible()) << "still open after ticking CH" << ch + 1;
  }
  EXPECT_EQ(g->SumMembers(), (std::vector<int>{1, 4, 6}));
  sum->close();
}

// The graph says which channels the white curve holds.
TEST_F(GraphSumTest, TheGraphNamesTheSummedChannels) {
  // The legend is compared in English; the last line turns Chinese on again.
  platform::setChinese(false);
  EXPECT_EQ(g->SumLegend(), QString("Sum: CH1 + CH%1").arg(kChannel + 1));
  const QImage with = shot();
  const QRect plot = g->Mapping().PlotRect();
  // A 140 × 22 strip at the plot's top right must look different once the members are removed.
  const QRect corner(plot.right() - 140, plot.top(), 140, 22);
  g->SetSumMember(0, false);
  g->SetSumMember(kChannel, false);
  EXPECT_TRUE(g->SumLegend().isEmpty());
  const QImage without = shot();
  EXPECT_NE(with.copy(corner), without.copy(corner)) << "the legend is drawn in the top right corner";
  platform::setChinese(true);
}

}  // namespace
