#pragma once
// The response graph: the summed curves of the current output channel and of
// every channel whose curve is switched on, the acoustic sum of a chosen set
// of channels beside their own curves (level or phase), the markers of the
// current channel's 31 bands and two crossover filters, the width handles of
// the selected peaking band and a caption with the selected filter's values.
// Dragging a marker or handle is an edit through edits::ChannelEdits (link
// group included, under the link lock); the owner is told at most every
// 50 ms by message 1124 and only shows the values.

#include <QBasicTimer>
#include <QWidget>

#include <array>
#include <mutex>
#include <vector>

#include "tuner/app/GraphGeometry.h"
#include "tuner/app/MarkerLabels.h"
#include "tuner/filters/FrequencyGrid.h"
#include "tuner/link/LinkLock.h"
#include "tuner/model/ParamImage.h"

class CFilter;
class QMenu;
class CKTV_Data;
class CKTV_OutData;

namespace acoustics {
class ChannelResponses;
}  // namespace acoustics

namespace edits {
class ChannelEdits;
class EditHistory;
}  // namespace edits

namespace graph {

// Posted to the owner: wParam = index of the filter changed (0 ... 30 bands,
// 31 high-pass, 32 low-pass), lParam = the notification code.
constexpr int kMsgGraphChanged = 1124;
// Notification code of output channel n: record kind 3 times 256 plus n.
constexpr int kOutputChannelCode = 3 * 256;
constexpr int kHighPassIndex = 31, kLowPassIndex = 32;
constexpr int kNotifyPeriodMs = 50;

// Curve colour of each output channel.
QColor CurveColour(int channel);

class CFStatic : public QWidget {
  Q_OBJECT
 public:
  CFStatic(QWidget* parent, int controlId);

  // The model shown and the lock its edits are made under (may be null when
  // no link exists, as in tests of the drawing alone).
  void Bind(CKTV_Data* model, LinkMutex* lock);
  // Where drags are recorded for undo, one step per drag (none: not recorded).
  void SetHistory(edits::EditHistory* history) { history_ = history; }

  // Shows output channel n with no current filter.
  void SetChannel(int n);
  int Channel() const { return channel_; }
  // Caption of filter `index`, or of the current filter for -1; repaints.
  void Redraw(int index = -1);

  // Curve switches of the ten output channels.
  void SetCurveVisible(int channel, bool visible);
  bool IsCurveVisible(int channel) const { return visible_[channel]; }

  // The channels whose acoustic sum (gains, polarities, delays and mutes
  // included) is drawn, in white, beside their own curves; none: no sum.
  void SetSumMember(int channel, bool member);
  bool IsSumMember(int channel) const { return summed_[channel]; }
  std::vector<int> SumMembers() const;
  // Every curve as its phase in degrees (+180 top, -180 bottom) instead of
  // its level.
  void SetShowPhase(bool phase);
  bool ShowsPhase() const { return showPhase_; }
  // What the graph says of the white curve: "Sum: CH1 + CH5"; empty without one.
  QString SumLegend() const;
  // The sum as the last paint drew it (dB or degrees); empty without one.
  const std::vector<double>& DrawnSum() const { return drawnSum_; }
  // The right-click menu: level or phase, and the channels of the sum.
  void FillContextMenu(QMenu& menu);

  // Geometry of the current channel's filters, for tests and the owner.
  const PlotMapping& Mapping() const { return mapping_; }
  QRect MarkerOf(int index) const;
  // The filter whose caption is shown (the last one hit or edited), or -1.
  int SelectedFilter() const;
  // Markers are drawn for the crossovers that are on, for the bands that
  // change the curve (on, not bypassed, not at 0 dB) and for the selected filter.
  bool IsMarkerShown(int index) const;
  // The markers drawn, bottom first: the last filter first, the selected one
  // last so that it is on top where two overlap.
  std::vector<int> MarkersInDrawOrder() const;
  // Each drawn marker with where its number is written (in draw order).
  std::vector<MarkerLabel> MarkerLabels() const;
  // The filter a click at p takes: of the drawn markers under p the one with
  // the nearest centre; where none is drawn, a flat band whose marker would
  // be there (so a flat band can still be taken up); -1 for none.
  int FilterAt(QPoint p) const;
  std::pair<QRect, QRect> HandlesOf(int index) const;
  bool IsDragging() const { return drag_ != Drag::None; }
  // The caption drawn now (empty when none).
  QString Caption() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  enum class Drag { None, Marker, LeftHandle, RightHandle };

  CKTV_OutData* Shown() const;
  CFilter* Current() const;
  bool ShowsHandles() const;
  // Holds the link lock, when one is bound, while the model is read or edited.
  std::unique_lock<LinkMutex> Guard() const;
  edits::ChannelEdits Edits();

  void DragBand(CFilter& f, QPoint p);
  void DragHandle(CFilter& f, QPoint p);
  void DragCrossover(CFilter& f, QPoint p);

  void PaintFrame(QPainter& painter);
  void PaintGrid(QPainter& painter);
  // Phase curves and the sum share each channel's evaluated response.
  void PaintCurve(QPainter& painter, int channel, acoustics::ChannelResponses& responses);
  void PaintSum(QPainter& painter, acoustics::ChannelResponses& responses);
  // A curve of the grid's points, broken where a phase wraps round.
  void PaintPoints(QPainter& painter, const filters::Response& values, const QPen& pen);
  void PaintMarkers(QPainter& painter);

  CKTV_Data* model_ = nullptr;
  LinkMutex* lock_ = nullptr;
  edits::EditHistory* history_ = nullptr;
  PlotMapping mapping_;
  int channel_ = -1;
  int current_ = -1;         // filter pointed at or dragged
  int captionIndex_ = -1;    // -1: the current filter's caption
  int selected_ = -1;        // last filter hit
  Drag drag_ = Drag::None;
  bool changePending_ = false;
  std::array<bool, layout::kChannelCount> visible_{};
  std::array<bool, layout::kChannelCount> summed_{};
  bool showPhase_ = false;
  std::vector<double> drawnSum_;
  QBasicTimer notifyTimer_;
};

}  // namespace graph
