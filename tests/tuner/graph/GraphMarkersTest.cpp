// Markers that can be read: numbered only where a band does something or is
// selected, inside the plot, the selected one on top, a click taking the
// nearest centre.

#include <QImage>

#include <algorithm>
#include <cmath>

#include "tests/tuner/graph/GraphFixture.h"
#include "tuner/filters/FilterResponse.h"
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

// Bands an eighth of an octave apart: their markers touch, and every number
// is still written where no other number covers it, inside the plot.
TEST_F(GraphMarkersTest, MarkerNumbersStayReadableForBandsAnEighthOctaveApart) {
  const QRect plot = g->Mapping().PlotRect();
  for (int count : {2, 5, 9}) {
    SCOPED_TRACE(count);
    for (int b = 0; b < 31; ++b) filter(b).SetGainCode(200, false);  // 0 dB
    for (int k = 0; k < count; ++k) boost(14 + k, static_cast<int>(500 * std::pow(2.0, k / 8.0)), 260 + (k % 2) * 10);
    ASSERT_TRUE(g->MarkerOf(14).intersects(g->MarkerOf(15))) << "the case needs markers that touch";
    const std::vector<graph::MarkerLabel> labels = g->MarkerLabels();
    ASSERT_EQ(labels.size(), g->MarkersInDrawOrder().size());
    for (size_t a = 0; a < labels.size(); ++a) {
      EXPECT_TRUE(plot.contains(labels[a].label)) << "filter " << labels[a].index;
      for (size_t b = a + 1; b < labels.size(); ++b) {
        EXPECT_FALSE(labels[a].label.intersects(labels[b].label))
            << "numbers of filters " << labels[a].index + 1 << " and " << labels[b].index + 1 << " overlap";
      }
    }
  }
  // A number in a tag selects its band without moving it.
  const std::vector<graph::MarkerLabel> labels = g->MarkerLabels();
  const auto tag = std::find_if(labels.begin(), labels.end(), [](const auto& l) { return l.index == 16; });
  ASSERT_NE(tag, labels.end());
  ASSERT_TRUE(tag->HasLeader());
  const int hz = filter(16).Frequency();
  press(tag->label.center());
  release(tag->label.center());
  EXPECT_EQ(g->SelectedFilter(), 16);
  EXPECT_EQ(filter(16).Frequency(), hz);
}

TEST_F(GraphMarkersTest, ACrossoverThatIsOffHasNoMarker) {
  channel().HighPass().SetSlope(filters::kSlopeOff, false);
  EXPECT_FALSE(g->IsMarkerShown(graph::kHighPassIndex));
  EXPECT_TRUE(g->IsMarkerShown(graph::kLowPassIndex));
  channel().LowPass().SetSlope(filters::kSlopeOff, false);
  EXPECT_FALSE(g->IsMarkerShown(graph::kLowPassIndex));
  channel().HighPass().SetSlope(3, false);
  EXPECT_TRUE(g->IsMarkerShown(graph::kHighPassIndex));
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
