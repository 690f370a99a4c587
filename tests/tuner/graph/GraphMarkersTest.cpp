// Markers that can be read: numbered only where a band does something or is
// selected, inside the plot, the selected one on top, a click taking the
// nearest centre.

#include <QImage>

#include "tests/tuner/graph/GraphFixture.h"
#include "tuner/model/Globals.h"

namespace {

class GraphMarkersTest : public GraphFixture {
 protected:
  void boost(int band, int hz, int gainCode) {
    filter(band).SetFrequency(hz, false);
    filter(band).SetGainCode(gainCode, EditsAreMarked());
  }
  std::vector<int> shown() {
    std::vector<int> s;
    for (int i = 0; i < channel().Filters().Count(); ++i) {
      if (g->IsMarkerShown(i)) s.push_back(i);
    }
    return s;
  }
};

TEST_F(GraphMarkersTest, OnlyBandsThatAreNotFlatAndTheSelectedOneAreNumbered) {
  EXPECT_EQ(shown(), (std::vector<int>{graph::kHighPassIndex, graph::kLowPassIndex}));
  boost(17, 1000, 260);
  boost(4, 51, 150);
  EXPECT_EQ(shown(), (std::vector<int>{4, 17, graph::kHighPassIndex, graph::kLowPassIndex}));
  g->Redraw(9);  // the panel selected band 10
  EXPECT_EQ(shown(), (std::vector<int>{4, 9, 17, graph::kHighPassIndex, graph::kLowPassIndex}));
  EXPECT_EQ(g->MarkersInDrawOrder().back(), 9) << "the selected one is drawn last, on top";
  filter(17).Bypass(1);
  EXPECT_FALSE(g->IsMarkerShown(17)) << "a bypassed band is flat";
}

// After an automatic equalisation nine bands sit between 500 and 1,100 Hz.
TEST_F(GraphMarkersTest, OverlappingMarkersSelectedOnTopAndClicksTakeTheNearestCentre) {
  const int hz[] = {500, 560, 620, 680, 750, 820, 980, 1000, 1100};
  for (int k = 0; k < 9; ++k) boost(14 + k, hz[k], 260 + (k % 2) * 10);
  const QRect a = g->MarkerOf(20), b = g->MarkerOf(21);
  ASSERT_TRUE(a.intersects(b)) << "the case needs two overlapping markers";
  const QPoint nearB = b.center(), nearA = a.center();
  ASSERT_TRUE(a.contains(nearB) && b.contains(nearA));
  press(nearB);
  release(nearB);
  EXPECT_EQ(g->SelectedFilter(), 21);
  EXPECT_EQ(g->MarkersInDrawOrder().back(), 21);
  press(nearA);
  release(nearA);
  EXPECT_EQ(g->SelectedFilter(), 20);

  // A drawn marker wins over a flat band hidden under it, even one whose
  // centre is nearer; with nothing drawn there the flat band can still be
  // taken up from its place.
  filter(9).SetFrequency(200, false);
  boost(7, 204, 210);
  const QPoint hiddenCentre = g->MarkerOf(9).center();
  ASSERT_TRUE(g->MarkerOf(7).contains(hiddenCentre));
  press(hiddenCentre);
  release(hiddenCentre);
  EXPECT_EQ(g->SelectedFilter(), 7);
  const QPoint flatSpot = g->MarkerOf(25).center();
  press(flatSpot);
  release(flatSpot);
  EXPECT_EQ(g->SelectedFilter(), 25);
  EXPECT_TRUE(g->IsMarkerShown(25));
}

TEST_F(GraphMarkersTest, MarkersStayInsideThePlotAwayFromTheAxisLabels) {
  const QRect plot = g->Mapping().PlotRect();
  const int halo = graph::kMarkerHalo;
  const struct {
    int band, hz, gainCode;
  } extremes[] = {{0, 20, 400}, {1, 20, 0}, {8, 21, 330}, {30, 20000, 400}, {29, 19500, 0}};
  for (const auto& e : extremes) {
    boost(e.band, e.hz, e.gainCode);
    EXPECT_TRUE(plot.contains(g->MarkerOf(e.band).adjusted(-halo, -halo, halo, halo)))
        << "band " << e.band + 1 << " at " << e.hz << " Hz";
  }
  channel().HighPass().SetFrequency(20, false);
  channel().LowPass().SetFrequency(20000, false);
  for (int xover : {graph::kHighPassIndex, graph::kLowPassIndex}) {
    EXPECT_TRUE(plot.contains(g->MarkerOf(xover).adjusted(-halo, -halo, halo, halo))) << xover;
  }

  // Nothing of a marker is drawn outside the plot, where the level and
  // frequency labels are.
  const QImage with = g->grab().toImage();
  for (const auto& e : extremes) filter(e.band).SetOff(1, false);
  const QImage without = g->grab().toImage();
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      if (plot.contains(x, y)) continue;
      ASSERT_EQ(with.pixel(x, y), without.pixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
