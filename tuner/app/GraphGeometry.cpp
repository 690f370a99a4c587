#include "tuner/app/GraphGeometry.h"

#include <algorithm>
#include <cmath>

#include "tuner/model/CFilter.h"
#include "tuner/model/ValueTables.h"

namespace graph {

namespace {

constexpr double kPlotLowestHz = 20.0, kPlotHighestHz = 20000.0;
constexpr double kRangeDb = 40.0, kTopDb = 20.0;
constexpr double kRangeDegrees = 360.0, kTopDegrees = 180.0;
constexpr int kHalfMarker = kMarkerSize / 2;
constexpr int kHandleOffsetY = 10, kHandleHalfHeight = 6;
constexpr int kRightHandleFrom = 39, kRightHandleTo = 52;
constexpr int kLeftHandleFrom = 18, kLeftHandleTo = 31;
constexpr int kCaptionShift = 25, kCaptionBottomGap = 15;
constexpr int kPeakingCaptionWidth = 210, kPeakingCaptionWidthAtEdge = 200;
constexpr int kShelfCaptionWidth = 90, kShelfCaptionWidthAtEdge = 116;
constexpr int kCrossoverCaptionWidth = 80, kCrossoverCaptionGap = 15;
constexpr double kStrokeTolerance = 0.2;  // pixels
constexpr double kStrokeSpan = 48.0;      // pixels

bool IsShelf(int type) { return type == filters::kLowShelf || type == filters::kHighShelf; }

// Width caption boxes start at the marker's left, or end at the plot's right
// edge when they would pass it.
void PlaceCaption(QRect& r, int markerLeft, int width, int widthAtEdge, const PlotMapping& m) {
  const int plotRight = kPlotLeft + m.Width();
  if (markerLeft + width > plotRight) {
    r.setLeft(plotRight - widthAtEdge);
    r.setWidth(widthAtEdge);
  } else {
    r.setLeft(markerLeft);
    r.setWidth(width);
  }
}

// Whether the points strictly between a and b lie near the line a-b.
bool NearLine(const QPolygonF& run, int a, int b) {
  const QPointF direction = run[b] - run[a];
  const double length = std::hypot(direction.x(), direction.y());
  for (int k = a + 1; k < b; ++k) {
    const QPointF off = run[k] - run[a];
    const double distance = length > 0 ? std::fabs(direction.x() * off.y() - direction.y() * off.x()) / length
                                       : std::hypot(off.x(), off.y());
    if (distance > kStrokeTolerance) return false;
  }
  return true;
}

QString FormatGain(const CFilter& f) { return QString::asprintf("%.1f", f.IsInactive() ? 0.0 : f.Gain()); }

}  // namespace

PlotMapping::PlotMapping(QSize client)
    : width_(std::max(0, client.width() - kPlotLeft - kPlotRight)),
      height_(std::max(0, client.height() - kPlotTop - kPlotBottom)) {}

double PlotMapping::XF(double hz) const { return std::log10(hz / kPlotLowestHz) * Decade(); }
int PlotMapping::X(double hz) const { return static_cast<int>(XF(hz)); }
double PlotMapping::YF(double db) const { return height_ / kRangeDb * (kTopDb - db); }
double PlotMapping::YDegreesF(double degrees) const { return height_ / kRangeDegrees * (kTopDegrees - degrees); }
int PlotMapping::Y(double db) const { return static_cast<int>(YF(db) + 0.5); }

double PlotMapping::FrequencyAt(int x) const {
  const double hz = kPlotLowestHz * std::pow(10.0, static_cast<double>(x) / Decade());
  return std::clamp(hz, kPlotLowestHz, kPlotHighestHz);
}

int PlotMapping::GainAt(int y) const {
  if (height_ <= 0) return 0;
  return static_cast<int>(std::round(kTopDb - y * kRangeDb / height_));
}

QRect MarkerRect(const CFilter& f, const PlotMapping& m) {
  const auto inside = [](int v, int extent) {
    return std::clamp(v, kMarkerHalo, std::max(kMarkerHalo, extent - kMarkerSize - kMarkerHalo));
  };
  const int left = inside(m.X(f.Frequency()) - kHalfMarker, m.Width());
  double db = f.Type() == filters::kHighPass ? kHighPassMarkerDb : kLowPassMarkerDb;
  if (f.IsBand()) db = f.IsInactive() ? 0.0 : f.Gain();
  const int top = inside(m.Y(db) - kHalfMarker, m.Height());
  return {left + kPlotLeft, top + kPlotTop, kMarkerSize, kMarkerSize};
}

std::pair<QRect, QRect> WidthHandles(const CFilter& f, const PlotMapping& m) {
  const QRect marker = MarkerRect(f, m);
  const double p = std::pow(2.0, f.Bandwidth());
  const int y = marker.center().y() + (f.Gain() < 0 ? -kHandleOffsetY : kHandleOffsetY);
  auto span = [y](int x, int from, int to) {
    return QRect(QPoint(x + from, y - kHandleHalfHeight), QPoint(x + to, y + kHandleHalfHeight));
  };
  return {span(m.X(f.Frequency() / p), kLeftHandleFrom, kLeftHandleTo),
          span(m.X(f.Frequency() * p), kRightHandleFrom, kRightHandleTo)};
}

std::vector<QPolygonF> StrokePieces(const QPolygonF& run) {
  std::vector<QPolygonF> pieces;
  if (run.size() < 2) return pieces;
  QPolygonF piece;
  piece << run.front();
  int anchor = 0;  // the point of run that piece ends with
  auto keep = [&](int k) {
    piece.append(run[k]);
    anchor = k;
  };
  for (int i = 1; i < run.size(); ++i) {
    if (!NearLine(run, anchor, i)) keep(i - 1);
    if (run[i].x() - piece.front().x() >= kStrokeSpan) {
      keep(i);
      pieces.push_back(piece);
      piece.clear();
      piece << run[i];
    }
  }
  if (anchor != run.size() - 1) keep(run.size() - 1);
  if (piece.size() > 1) pieces.push_back(piece);
  return pieces;
}

QRect CaptionRect(const CFilter& f, const PlotMapping& m) {
  const QRect marker = MarkerRect(f, m);
  QRect r;
  if (f.IsBand()) {
    const bool nearBottom = marker.bottom() + kCaptionBottomGap >= kPlotTop + m.Height();
    const int shift = nearBottom ? -kCaptionShift : kCaptionShift;
    r.setTop(marker.top() + shift);
    r.setBottom(marker.bottom() + shift);
    if (IsShelf(f.Type())) {
      PlaceCaption(r, marker.left(), kShelfCaptionWidth, kShelfCaptionWidthAtEdge, m);
    } else {
      PlaceCaption(r, marker.left(), kPeakingCaptionWidth, kPeakingCaptionWidthAtEdge, m);
    }
  } else {
    if (f.Type() == filters::kHighPass) {
      r.setTop(marker.bottom() + kCrossoverCaptionGap);
    } else {
      r.setTop(marker.top() - kCrossoverCaptionGap - kMarkerSize);
    }
    r.setHeight(kMarkerSize);
    PlaceCaption(r, marker.left(), kCrossoverCaptionWidth, kCrossoverCaptionWidth, m);
  }
  return r;
}

QString CaptionText(const CFilter& f) {
  const int hz = f.Frequency();
  switch (f.Type()) {
    case filters::kPeaking: {
      const QString qText = QString::fromStdString(values::QText(f.BandwidthIndex()));  // the panel's number
      return QString("G:%1-F:%2-Q:%3").arg(FormatGain(f)).arg(hz).arg(qText);
    }
    case filters::kLowShelf:
      return QString("Lo %1-%2 G%3").arg(hz).arg(QString::fromStdString(values::ShelfSlopeText(f.Slope())))
          .arg(FormatGain(f));
    case filters::kHighShelf:
      return QString("Hi F:%1-%2 G:%3").arg(hz).arg(QString::fromStdString(values::ShelfSlopeText(f.Slope())))
          .arg(FormatGain(f));
    default:
      return QString("F:%1").arg(hz);
  }
}

}  // namespace graph
