#include "tuner/app/CFStatic.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tuner/filters/FilterResponse.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelPaths.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/EditHistory.h"
#include "tuner/model/Globals.h"
#include "tuner/model/ValueTables.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MenuLook.h"
#include "tuner/platform/WindowMessage.h"

namespace graph {

namespace {

const QColor kBackground(28, 28, 30);
const QColor kLabelColour(100, 100, 100);
const QColor kGridColour(62, 62, 65);
const QColor kMarkerColour(100, 100, 100);
const QColor kCaptionColour(220, 220, 224);
const QColor kSelectedTagText(255, 150, 28);  // the selected band's number in a tag
constexpr int kFrameCorner = 8;
constexpr int kMarkerFontPixels = 12;  // 9 points at the form's 96 pixels per inch, at any display scaling
constexpr double kTagCorner = 3.0;
constexpr int kLabelFontPixels = 12;
constexpr int kLabelX = 6;
constexpr int kLabelBoxWidth = 30, kLabelBoxHeight = 14;
constexpr int kGridRows = 8;
constexpr double kCurveWidth = 2.0;
const QColor kSumColour(255, 255, 255);
constexpr double kSumWidth = 2.5;
constexpr int kLegendMargin = 4, kLegendGap = 4, kLegendStroke = 16;
// Neighbouring phase points further apart than this have wrapped round.
constexpr double kPhaseWrapDegrees = 180.0;
constexpr int kLowestHz = 20, kHighestHz = 20000;

// Curve colours of CH1 ... CH10.
const QColor kCurveColours[layout::kChannelCount] = {
    {255, 14, 198}, {255, 0, 0},   {255, 127, 39}, {255, 180, 0},  {0, 255, 0},
    {0, 0, 255},    {255, 128, 192}, {45, 244, 235}, {23, 255, 139}, {72, 153, 206},
};

constexpr double kGridLinesHz[] = {30,   40,   50,   60,   70,   80,   90,   100,  200,
                                   300,  400,  500,  600,  700,  800,  900,  1000, 2000,
                                   3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000};

constexpr const char* kLevelLabels[] = {"+20", "+15", "+10", "+5", "0dB", "-5", "-10", "-15", "-20"};
constexpr const char* kPhaseLabels[] = {"+180", "+135", "+90", "+45", "0°", "-45", "-90", "-135", "-180"};

struct FrequencyLabel {
  const char* text;
  double hz;   // 0: placed at a fixed x
  int shift;
};
constexpr FrequencyLabel kFrequencyLabels[] = {
    {"20", 0, 30}, {"100", 100, 25}, {"1K", 1000, 27}, {"10K", 10000, 25}, {"20K", 20000, 20}};

// A band that changes nothing: switched off, bypassed or at 0 dB.
bool IsFlat(const CFilter& f) { return f.IsBand() && (f.IsInactive() || f.Gain() == 0.0); }
bool IsCrossoverOff(const CFilter& f) { return !f.IsBand() && f.Slope() == filters::kSlopeOff; }

QString MarkerText(const CFilter& f, int index) {
  if (f.IsBand()) return QString::number(index + 1);
  return f.Type() == filters::kHighPass ? QStringLiteral("Hi") : QStringLiteral("Lo");
}

int ClampedFrequency(double hz) { return std::clamp(static_cast<int>(std::lround(hz)), kLowestHz, kHighestHz); }

}  // namespace

QColor CurveColour(int channel) { return kCurveColours[channel]; }

CFStatic::CFStatic(QWidget* parent, int controlId) : QWidget(parent) {
  platform::setControlId(this, controlId);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  mapping_ = PlotMapping(size());
}

void CFStatic::Bind(CKTV_Data* model, LinkMutex* lock) {
  model_ = model;
  lock_ = lock;
  update();
}

std::unique_lock<LinkMutex> CFStatic::Guard() const {
  return lock_ ? std::unique_lock<LinkMutex>(*lock_) : std::unique_lock<LinkMutex>();
}

edits::ChannelEdits CFStatic::Edits() {
  return history_ ? history_->NewAction(EditsAreMarked()) : edits::ChannelEdits(*model_, EditsAreMarked());
}

void CFStatic::SetChannel(int n) {
  channel_ = n;
  current_ = -1;
  captionIndex_ = -1;
  drag_ = Drag::None;
  update();
}

void CFStatic::Redraw(int index) {
  captionIndex_ = index;
  update();
}

void CFStatic::SetCurveVisible(int channel, bool visible) {
  if (channel < 0 || channel >= layout::kChannelCount) return;
  visible_[channel] = visible;
  update();
}

void CFStatic::SetSumMember(int channel, bool member) {
  if (channel < 0 || channel >= layout::kChannelCount) return;
  summed_[channel] = member;
  update();
}

std::vector<int> CFStatic::SumMembers() const {
  std::vector<int> members;
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    if (summed_[ch]) members.push_back(ch);
  }
  return members;
}

void CFStatic::SetShowPhase(bool phase) {
  showPhase_ = phase;
  update();
}

void CFStatic::FillContextMenu(QMenu& menu) {
  QAction* phase = menu.addAction(platform::text2("相位", "Phase"), [this](bool on) { SetShowPhase(on); });
  phase->setCheckable(true);
  phase->setChecked(showPhase_);
  QMenu* sum = menu.addMenu(platform::text2("声学叠加", "Acoustic sum"));
  platform::look::keepOpenWhileTicking(sum);  // several channels ticked in one go
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    QString name = QString("CH%1").arg(ch + 1);
    if (model_) {
      auto hold = Guard();
      if (model_->SpeakerType(ch) != 0) name += " " + QString::fromUtf8(values::SpeakerTypeName(model_->SpeakerType(ch)));
    }
    QAction* member = sum->addAction(name, [this, ch](bool on) { SetSumMember(ch, on); });
    member->setCheckable(true);
    member->setChecked(summed_[ch]);
  }
  sum->addSeparator();
  sum->addAction(platform::text2("清除", "None"), [this] {
    summed_.fill(false);
    update();
  });
}

void CFStatic::contextMenuEvent(QContextMenuEvent* e) {
  if (IsDragging()) return;
  QMenu menu(this);
  platform::look::applyMenuLook(&menu);
  FillContextMenu(menu);
  menu.exec(e->globalPos());
}

CKTV_OutData* CFStatic::Shown() const {
  if (!model_ || channel_ < 0 || channel_ >= layout::kChannelCount) return nullptr;
  return &model_->Out(channel_);
}

CFilter* CFStatic::Current() const {
  CKTV_OutData* out = Shown();
  if (!out || current_ < 0 || current_ >= out->Filters().Count()) return nullptr;
  return &out->Filters().Filter(current_);
}

bool CFStatic::ShowsHandles() const {
  const CFilter* f = Current();
  return f && f->IsBand() && f->Type() == filters::kPeaking && Shown()->EqMode() == 0;
}

int CFStatic::SelectedFilter() const { return captionIndex_ >= 0 ? captionIndex_ : current_; }

bool CFStatic::IsMarkerShown(int index) const {
  CKTV_OutData* out = Shown();
  if (!out || index < 0 || index >= out->Filters().Count()) return false;
  auto hold = Guard();
  const CFilter& f = out->Filters().Filter(index);
  if (IsCrossoverOff(f)) return false;
  return !IsFlat(f) || index == SelectedFilter();
}

std::vector<int> CFStatic::MarkersInDrawOrder() const {
  std::vector<int> order;
  CKTV_OutData* out = Shown();
  if (!out) return order;
  const int selected = SelectedFilter();
  for (int i = out->Filters().Count() - 1; i >= 0; --i) {
    if (i != selected && IsMarkerShown(i)) order.push_back(i);
  }
  if (IsMarkerShown(selected)) order.push_back(selected);
  return order;
}

std::vector<MarkerLabel> CFStatic::MarkerLabels() const {
  CKTV_OutData* out = Shown();
  if (!out) return {};
  auto hold = Guard();
  std::vector<MarkerSpot> spots;
  for (int i : MarkersInDrawOrder()) spots.push_back({i, MarkerRect(out->Filters().Filter(i), mapping_)});
  return LayOutMarkerLabels(spots, mapping_.PlotRect());
}

int CFStatic::FilterAt(QPoint p) const {
  CKTV_OutData* out = Shown();
  if (!out) return -1;
  auto hold = Guard();
  // Drawn markers before hidden flat bands, then the nearest centre, then
  // the selected one.
  auto rank = [&](int i) {
    const QPoint d = MarkerRect(out->Filters().Filter(i), mapping_).center() - p;
    return std::tuple(!IsMarkerShown(i), QPoint::dotProduct(d, d), i != SelectedFilter());
  };
  int best = -1;
  for (int i = 0; i < out->Filters().Count(); ++i) {
    if (!MarkerRect(out->Filters().Filter(i), mapping_).contains(p)) continue;
    if (best < 0 || rank(i) < rank(best)) best = i;
  }
  return best;
}

QRect CFStatic::MarkerOf(int index) const {
  CKTV_OutData* out = Shown();
  if (!out || index < 0 || index >= out->Filters().Count()) return {};
  auto hold = Guard();
  return MarkerRect(out->Filters().Filter(index), mapping_);
}

std::pair<QRect, QRect> CFStatic::HandlesOf(int index) const {
  CKTV_OutData* out = Shown();
  if (!out || index < 0 || index >= out->Filters().Count()) return {};
  auto hold = Guard();
  return WidthHandles(out->Filters().Filter(index), mapping_);
}

QString CFStatic::Caption() const {
  CKTV_OutData* out = Shown();
  if (!out) return {};
  const int index = SelectedFilter();
  if (index < 0 || index >= out->Filters().Count()) return {};
  auto hold = Guard();
  return CaptionText(out->Filters().Filter(index));
}

void CFStatic::resizeEvent(QResizeEvent*) {
  mapping_ = PlotMapping(size());
  notifyTimer_.start(kNotifyPeriodMs, this);
}

// ---- mouse editing ----

void CFStatic::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  CKTV_OutData* out = Shown();
  if (!out) return;
  auto hold = Guard();
  if (ShowsHandles()) {
    const auto handles = WidthHandles(*Current(), mapping_);
    if (handles.first.contains(e->pos())) drag_ = Drag::LeftHandle;
    if (handles.second.contains(e->pos())) drag_ = Drag::RightHandle;
  }
  // A number in a tag selects its band; the band moves only by its marker.
  for (const MarkerLabel& l : MarkerLabels()) {
    if (l.HasLeader() && l.label.contains(e->pos())) {
      current_ = selected_ = l.index;
      captionIndex_ = -1;
      update();
      return;
    }
  }
  if (drag_ == Drag::None) {
    const int hit = FilterAt(e->pos());
    if (hit >= 0) {
      current_ = selected_ = hit;
      captionIndex_ = -1;
      drag_ = Drag::Marker;
    }
  }
  if (drag_ != Drag::None) {
    if (history_) history_->BeginDrag(platform::controlId(this));
    setCursor(Qt::ArrowCursor);
  }
  update();
}

void CFStatic::mouseMoveEvent(QMouseEvent* e) {
  if (drag_ == Drag::None) return;
  auto hold = Guard();
  CFilter* f = Current();
  if (!f) return;
  if (drag_ != Drag::Marker) {
    DragHandle(*f, e->pos());
  } else if (f->IsBand()) {
    DragBand(*f, e->pos());
  } else {
    DragCrossover(*f, e->pos());
  }
  update();
}

void CFStatic::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (drag_ != Drag::None && history_) history_->EndDrag();
  drag_ = Drag::None;
  unsetCursor();
  update();
}

void CFStatic::DragBand(CFilter& f, QPoint p) {
  const int x = std::clamp(p.x() - kPlotLeft, 0, mapping_.Width());
  const int y = std::clamp(p.y() - kPlotTop, 0, mapping_.Height());
  int hz = f.GraphicMode() ? f.Frequency() : ClampedFrequency(mapping_.FrequencyAt(x));
  const int db = std::clamp(mapping_.GainAt(y), -20, 20);
  const int code = (db + 20) * 10;
  if (hz == f.Frequency() && code == f.GainCode()) return;
  if (f.Type() == filters::kLowShelf) hz = std::min(hz, static_cast<int>(kShelfSplitHz));
  if (f.Type() == filters::kHighShelf) hz = std::max(hz, static_cast<int>(kShelfSplitHz));
  Edits().DragBand(channel_, f.Index(), hz, code);
  changePending_ = true;
}

void CFStatic::DragHandle(CFilter& f, QPoint p) {
  const double pointed = mapping_.FrequencyAt(p.x() - kPlotLeft);
  const double ratio = drag_ == Drag::RightHandle ? pointed / f.Frequency() : f.Frequency() / pointed;
  const double octaves = std::clamp(std::log2(ratio), 0.05, 3.0);
  const int index = static_cast<int>((octaves - 0.05) / 0.01 + 0.05);
  if (index == f.BandwidthIndex()) return;
  Edits().SetBandQ(channel_, f.Index(), index);
  changePending_ = true;
}

// Crossover limits by the filter's speaker class: class 5 stays, class 6
// keeps tweeter-like ranges, classes 8 and 9 and every other class keep the
// high-pass at or below the low-pass.
void CFStatic::DragCrossover(CFilter& f, QPoint p) {
  const int x = std::clamp(p.x() - kPlotLeft, 0, mapping_.Width());
  int hz = ClampedFrequency(mapping_.FrequencyAt(x));
  if (hz == f.Frequency()) return;
  const CKTV_OutData& out = *Shown();
  const bool highPass = f.Type() == filters::kHighPass;
  const int other = highPass ? out.LowPass().Frequency() : out.HighPass().Frequency();
  switch (f.SpeakerClass()) {
    case 5:
      return;
    case 6:
      hz = highPass ? std::min({hz, 1000, other}) : std::max({hz, 5000, other});
      break;
    default:
      hz = highPass ? std::min(hz, other) : std::max(hz, other);
      if (highPass && x < 1) hz = kLowestHz;
      break;
  }
  if (hz == f.Frequency()) return;
  Edits().SetCrossoverFrequency(edits::Surface::kGraph, channel_, highPass, hz);
  changePending_ = true;
}

void CFStatic::timerEvent(QTimerEvent* e) {
  if (e->timerId() != notifyTimer_.timerId()) return QWidget::timerEvent(e);
  if (!Shown() || !changePending_) return;
  changePending_ = false;
  platform::postMessage(platform::controlOwner(this), kMsgGraphChanged, selected_, kOutputChannelCode + channel_);
}

// ---- painting ----

void CFStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintFrame(painter);
  PaintGrid(painter);
  CKTV_OutData* out = Shown();
  if (!out) return;
  auto hold = Guard();
  acoustics::ChannelResponses responses(*model_);
  painter.save();
  painter.setClipRect(mapping_.PlotRect());
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < layout::kChannelCount; ++i) {
    if ((visible_[i] || summed_[i]) && i != channel_) PaintCurve(painter, i, responses);
  }
  PaintCurve(painter, channel_, responses);
  PaintSum(painter, responses);
  painter.restore();
  PaintMarkers(painter);
}

void CFStatic::PaintFrame(QPainter& painter) {
  painter.fillRect(rect(), parentWidget() ? parentWidget()->palette().window() : QBrush(kBackground));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kBackground);
  painter.drawRoundedRect(rect(), kFrameCorner / 2.0, kFrameCorner / 2.0);
  painter.setRenderHint(QPainter::Antialiasing, false);

  QFont font("Arial");
  font.setPixelSize(kLabelFontPixels);
  painter.setFont(font);
  painter.setPen(kLabelColour);
  const int h = mapping_.Height();
  for (int k = 0; k <= kGridRows; ++k) {
    const int y = k == 0 ? 5 : k == kGridRows ? h : k * (h / kGridRows) + 3;
    painter.drawText(QRect(kLabelX, y, kLabelBoxWidth, kLabelBoxHeight), Qt::AlignLeft | Qt::AlignTop,
                     QString::fromUtf8(showPhase_ ? kPhaseLabels[k] : kLevelLabels[k]));
  }
  const int labelTop = kPlotTop + h + 2;
  for (const FrequencyLabel& l : kFrequencyLabels) {
    const int x = l.hz > 0 ? mapping_.X(l.hz) + l.shift : l.shift;
    painter.drawText(QRect(x, labelTop, kLabelBoxWidth, kLabelBoxHeight), Qt::AlignLeft | Qt::AlignTop, l.text);
  }
}

void CFStatic::PaintGrid(QPainter& painter) {
  const QRect plot = mapping_.PlotRect();
  painter.fillRect(plot, kBackground);
  painter.setPen(QPen(kGridColour, 1, Qt::DotLine));
  for (double hz : kGridLinesHz) {
    const int x = mapping_.X(hz) + kPlotLeft;
    painter.drawLine(x, plot.top(), x, plot.top() + plot.height());
  }
  for (int k = 1; k <= kGridRows; ++k) {
    const int y = plot.top() + k * plot.height() / kGridRows;
    painter.drawLine(plot.left(), y, plot.left() + plot.width(), y);
  }
}

void CFStatic::PaintCurve(QPainter& painter, int channel, acoustics::ChannelResponses& responses) {
  filters::Response values{};
  if (showPhase_) {
    responses.Phase(channel, values);
  } else {
    model_->Out(channel).Filters().Sum(values);
  }
  PaintPoints(painter, values, QPen(CurveColour(channel), kCurveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void CFStatic::PaintSum(QPainter& painter, acoustics::ChannelResponses& responses) {
  const std::vector<int> members = SumMembers();
  drawnSum_.clear();
  if (members.empty()) return;
  const acoustics::SumCurves sum = responses.SumOf(members);
  const filters::Response& values = showPhase_ ? sum.degrees : sum.db;
  drawnSum_.assign(values.begin(), values.end());
  const QPen pen(kSumColour, kSumWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  PaintPoints(painter, values, pen);
  // The legend in the plot's top right corner: a stroke of the curve, then its channels.
  QFont font("Arial");
  font.setPixelSize(kLabelFontPixels);
  painter.setFont(font);
  const QString legend = SumLegend();
  const QRect plot = mapping_.PlotRect();
  const int textWidth = painter.fontMetrics().horizontalAdvance(legend);
  const QRect text(plot.right() - kLegendMargin - textWidth, plot.top() + kLegendMargin, textWidth, kLabelBoxHeight);
  const int y = text.center().y();
  painter.setPen(pen);
  painter.drawLine(text.left() - kLegendGap - kLegendStroke, y, text.left() - kLegendGap, y);
  painter.setPen(kSumColour);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, legend);
}

QString CFStatic::SumLegend() const {
  QStringList names;
  for (int ch : SumMembers()) names << QString("CH%1").arg(ch + 1);
  if (names.isEmpty()) return {};
  return platform::text2("叠加: ", "Sum: ") + names.join(" + ");
}

void CFStatic::PaintPoints(QPainter& painter, const filters::Response& values, const QPen& pen) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(pen);
  QPolygonF run;
  auto stroke = [&] {
    for (const QPolygonF& piece : StrokePieces(run)) painter.drawPolyline(piece);
    run.clear();
  };
  for (int i = 0; i < filters::kGridPoints; ++i) {
    const double y = showPhase_ ? mapping_.YDegreesF(values[i]) : mapping_.YF(values[i]);
    if (showPhase_ && i > 0 && std::fabs(values[i] - values[i - 1]) > kPhaseWrapDegrees) stroke();
    run.append(QPointF(mapping_.XF(filters::kGridHz[i]) + kPlotLeft, y + kPlotTop));
  }
  stroke();
}

void CFStatic::PaintMarkers(QPainter& painter) {
  const CKTVEQ& eq = Shown()->Filters();
  QFont font("Arial");
  font.setPixelSize(kMarkerFontPixels);
  painter.setFont(font);
  painter.save();
  painter.setClipRect(mapping_.PlotRect());
  const std::vector<MarkerLabel> labels = MarkerLabels();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const MarkerLabel& l : labels) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkerColour);
    painter.drawEllipse(l.marker.adjusted(-kMarkerHalo, -kMarkerHalo, kMarkerHalo, kMarkerHalo));
    if (!l.HasLeader()) continue;
    painter.setPen(QPen(kMarkerColour, 1));
    const QPoint end(l.label.center().x(), l.label.center().y() < l.marker.center().y() ? l.label.bottom() : l.label.top());
    painter.drawLine(l.marker.center(), end);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(l.label, kTagCorner, kTagCorner);
  }
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const MarkerLabel& l : labels) {
    painter.setPen(l.index == SelectedFilter() && l.HasLeader() ? kSelectedTagText : Qt::white);
    painter.drawText(l.label, Qt::AlignCenter | Qt::TextDontClip, MarkerText(eq.Filter(l.index), l.index));
  }
  painter.restore();
  if (ShowsHandles()) {
    const auto handles = WidthHandles(*Current(), mapping_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kMarkerColour);
    painter.drawEllipse(handles.first);
    painter.drawEllipse(handles.second);
  }
  const int captioned = SelectedFilter();
  if (captioned >= 0 && captioned < eq.Count()) {
    const CFilter& f = eq.Filter(captioned);
    painter.setPen(kCaptionColour);
    painter.drawText(CaptionRect(f, mapping_), Qt::AlignCenter | Qt::TextDontClip, CaptionText(f));
  }
}

}  // namespace graph
