#pragma once
// Where the response graph writes its marker numbers. A marker clear of the
// others carries its number itself; markers that touch (bands an eighth of
// an octave apart, as an automatic equaliser places them) form a cluster
// whose numbers go into a row of tags over it (under it near the top of the
// plot), in the markers' order from left to right, each joined to its marker
// by a leader line. No two numbers overlap and every one stays in the plot.
// The one layout the graph draws, hit-tests and is tested by.

#include <QRect>

#include <vector>

namespace graph {

struct MarkerLabel {
  int index = -1;  // the filter
  QRect marker;    // the marker, where the filter's handle is
  QRect label;     // where its number is written
  bool HasLeader() const { return label != marker; }
};

struct MarkerSpot {
  int index;
  QRect marker;
};

// Labels for the markers given (any order; the result keeps it).
std::vector<MarkerLabel> LayOutMarkerLabels(const std::vector<MarkerSpot>& markers, const QRect& plot);

}  // namespace graph
