#include "tuner/app/MarkerLabels.h"

#include <algorithm>
#include <numeric>

#include "tuner/app/GraphGeometry.h"

namespace graph {

namespace {

constexpr int kTagGap = 2;     // between two tags of a row
constexpr int kLeaderRoom = 8;  // between a cluster and its row of tags
constexpr int kTagSize = kMarkerSize;
constexpr int kRowStep = kTagSize + kTagGap;

QRect Reach(const QRect& marker) { return marker.adjusted(-kMarkerHalo, -kMarkerHalo, kMarkerHalo, kMarkerHalo); }

// Markers whose disks touch, transitively: one group each, by position in `markers`.
std::vector<std::vector<int>> Clusters(const std::vector<MarkerSpot>& markers) {
  std::vector<int> group(markers.size());
  std::iota(group.begin(), group.end(), 0);
  const auto root = [&](int i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (size_t a = 0; a < markers.size(); ++a) {
    for (size_t b = a + 1; b < markers.size(); ++b) {
      if (Reach(markers[a].marker).intersects(Reach(markers[b].marker))) group[root(b)] = root(a);
    }
  }
  std::vector<std::vector<int>> clusters(markers.size());
  for (size_t i = 0; i < markers.size(); ++i) clusters[root(static_cast<int>(i))].push_back(static_cast<int>(i));
  clusters.erase(std::remove_if(clusters.begin(), clusters.end(), [](const auto& c) { return c.empty(); }),
                 clusters.end());
  return clusters;
}

bool OverlapsAny(const QRect& r, const std::vector<QRect>& taken) {
  return std::any_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(r); });
}

// The rows a cluster's tags may take, nearest first: over it, then under it,
// then further out, all inside the plot.
std::vector<int> RowTops(const QRect& cluster, const QRect& plot) {
  std::vector<int> tops;
  const int above = cluster.top() - kMarkerHalo - kLeaderRoom - kTagSize;
  const int below = cluster.bottom() + 1 + kMarkerHalo + kLeaderRoom;
  for (int step = 0; step * kRowStep <= plot.height(); ++step) {
    for (int top : {above - step * kRowStep, below + step * kRowStep}) {
      if (top >= plot.top() && top + kTagSize <= plot.bottom() + 1) tops.push_back(top);
    }
  }
  if (tops.empty()) tops.push_back(plot.top());
  return tops;
}

// The cluster's tags in a row at `top`, centred under the cluster and kept
// inside the plot; members ordered from left to right.
std::vector<QRect> TagRow(const std::vector<MarkerSpot>& markers, const std::vector<int>& members, int top,
                          const QRect& plot) {
  const int count = static_cast<int>(members.size());
  const int width = count * kTagSize + (count - 1) * kTagGap;
  int centre = 0;
  for (int m : members) centre += markers[m].marker.center().x();
  centre /= count;
  const int left = std::clamp(centre - width / 2, plot.left(), std::max(plot.left(), plot.right() + 1 - width));
  std::vector<QRect> row;
  for (int k = 0; k < count; ++k) row.emplace_back(left + k * kRowStep, top, kTagSize, kTagSize);
  return row;
}

}  // namespace

std::vector<MarkerLabel> LayOutMarkerLabels(const std::vector<MarkerSpot>& markers, const QRect& plot) {
  std::vector<MarkerLabel> labels;
  for (const MarkerSpot& s : markers) labels.push_back({s.index, s.marker, s.marker});
  std::vector<std::vector<int>> clusters = Clusters(markers);
  // Single markers keep their numbers; a cluster's row must stay clear of them.
  std::vector<QRect> taken;
  for (const auto& c : clusters) {
    if (c.size() == 1) taken.push_back(markers[c.front()].marker);
  }
  for (auto& members : clusters) {
    if (members.size() == 1) continue;
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
      return markers[a].marker.center().x() < markers[b].marker.center().x();
    });
    QRect extent;
    for (int m : members) extent |= markers[m].marker;
    std::vector<QRect> row;
    for (int top : RowTops(extent, plot)) {
      row = TagRow(markers, members, top, plot);
      if (std::none_of(row.begin(), row.end(), [&](const QRect& r) { return OverlapsAny(r, taken); })) break;
    }
    for (size_t k = 0; k < members.size(); ++k) {
      labels[members[k]].label = row[k];
      taken.push_back(row[k]);
    }
  }
  return labels;
}

}  // namespace graph
