#include "tuner/app/LimiterDlg.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "tuner/app/AppResources.h"
#include "tuner/app/SkinArt.h"
#include "tuner/controls/BitmapSlider.h"
#include "tuner/controls/ControlMessages.h"
#include "tuner/controls/NumEdit.h"
#include "tuner/controls/NumSpin.h"
#include "tuner/controls/XPButton.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/DisplayFormat.h"
#include "tuner/platform/ControlId.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/WindowMessage.h"

namespace app {

namespace ri = routingids;

namespace {

constexpr int kDragBandHeight = 30;
constexpr int kLabelWidth = 96;
constexpr int kHeaderHeight = 24;
constexpr int kColumnWidth = 100;
constexpr int kRowHeight = 22;
constexpr QSize kSliderSize(62, 16);
constexpr QSize kEditSize(32, 18);
constexpr QSize kThumbSize(8, 14);
constexpr QSize kCloseSize(24, 20);
const QSize kDialogSize(kLabelWidth + ri::kChannels * kColumnWidth + 8,
                        kDragBandHeight + kHeaderHeight + ri::kShownInputs * kRowHeight + 10);

QPoint CellOrigin(int channel, int input) {
  return {kLabelWidth + channel * kColumnWidth, kDragBandHeight + kHeaderHeight + input * kRowHeight};
}

// Input names by row: six single inputs, then five left/right pairs.
QString InputLabel(int input, bool chinese) {
  if (input < 6) return QString(chinese ? "输入%1" : "Input %1").arg(input + 1);
  const int pair = (input - 6) / 2 + 1;
  const bool left = (input - 6) % 2 == 0;
  return chinese ? QString::fromUtf8("立体声%1 %2").arg(pair).arg(QString::fromUtf8(left ? "左" : "右"))
                 : QString("Stereo %1 %2").arg(pair).arg(left ? "L" : "R");
}

QPixmap MatrixBackground(QSize size, bool chinese) {
  QPixmap pixmap(size);
  QPainter p(&pixmap);
  p.fillRect(pixmap.rect(), art::kPanel);
  p.setPen(art::kPanelEdge);
  p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  p.drawLine(0, kDragBandHeight - 1, size.width(), kDragBandHeight - 1);
  p.setFont(ArialPixels(14));
  p.setPen(art::kAccent);
  p.drawText(QRect(10, 0, size.width() - 60, kDragBandHeight), Qt::AlignVCenter | Qt::AlignLeft,
             chinese ? QString::fromUtf8("输入路由矩阵") : QString("Input Routing Matrix"));
  p.setFont(ArialPixels(12));
  p.setPen(art::kLabel);
  for (int c = 0; c < ri::kChannels; ++c) {
    const QPoint o = CellOrigin(c, 0);
    p.drawText(QRect(o.x(), kDragBandHeight, kColumnWidth, kHeaderHeight), Qt::AlignCenter,
               QString("CH%1").arg(c + 1));
  }
  for (int j = 0; j < ri::kShownInputs; ++j) {
    const QPoint o = CellOrigin(0, j);
    if (j % 2 == 1) p.fillRect(QRect(4, o.y(), size.width() - 8, kRowHeight), art::kPanel.lighter(115));
    p.drawText(QRect(8, o.y(), kLabelWidth - 12, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
               InputLabel(j, chinese));
  }
  return pixmap;
}

}  // namespace

LimiterDlg::LimiterDlg(CKTV_Data& model, LinkMutex& lock, QWidget* view, ApplyLevels apply)
    // A window of its own, not the view's child: its control numbers 3400 ...
    // must never be found in a lookup on the main form.
    : MessageWindow(nullptr, Qt::Tool | Qt::FramelessWindowHint), model_(model), lock_(lock), view_(view),
      apply_(std::move(apply)) {
  setFixedSize(kDialogSize);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(ArialPixels(11));
  close_ = new controls::XPButton(this, ri::kClose);
  close_->setSkin(art::MakeXPSkin(kCloseSize, "X"));
  close_->setGeometry(QRect(QPoint(width() - kCloseSize.width() - 6, 5), kCloseSize));
  CreateCells();
  RegisterHandlers();
  Relabel();
  Refresh();
  dragBand_ = QRect(0, 0, width(), kDragBandHeight);
}

void LimiterDlg::CreateCells() {
  for (int c = 0; c < ri::kChannels; ++c) {
    for (int j = 0; j < ri::kInputs; ++j) {
      const int k = ri::Cell(c, j);
      auto* slider = new controls::BitmapSlider(this, ri::kSlider + k, Qt::Horizontal);
      slider->setChannelImages(art::SliderChannel(kSliderSize, Qt::Horizontal, false));
      slider->setThumbImages(art::SliderThumb(kThumbSize, Qt::Horizontal, false),
                             art::SliderThumb(kThumbSize, Qt::Horizontal, true));
      slider->setRange(0, 100);
      slider->setPageSize(10);
      auto* edit = new controls::NumEdit(this, ri::kEdit + k);
      auto* spin = new controls::NumSpin(this, ri::kSpin + k);
      spin->setBuddy(edit);
      edit->setScaleOffset(1.0, 0.0);
      edit->setDisplayType(display::kPosition);
      edit->setMaxLength(6);
      spin->setRange(0, 100);
      edit->installEventFilter(this);
      slider->installEventFilter(this);
      slider->bindNumEdit(edit);
      const QPoint o = CellOrigin(c, j);
      slider->move(o + QPoint(2, (kRowHeight - kSliderSize.height()) / 2));
      edit->setGeometry(QRect(o + QPoint(kSliderSize.width() + 4, (kRowHeight - kEditSize.height()) / 2), kEditSize));
      const bool shown = j < ri::kShownInputs;
      slider->setVisible(shown);
      edit->setVisible(shown);
      slider_[k] = slider;
      edit_[k] = edit;
    }
  }
}

void LimiterDlg::RegisterHandlers() {
  const int last = ri::kChannels * ri::kInputs - 1;
  for (int msg : {controls::kMsgSliderMoving, controls::kMsgSliderMoved}) {
    const bool moving = msg == controls::kMsgSliderMoving;
    Messages().onControl(msg, ri::kSlider, ri::kSlider + last,
                        [this, moving](int id, platform::LPARAM) { OnSlider(id - ri::kSlider, moving); });
  }
  Messages().onCommand(ri::kEdit, ri::kEdit + last, [this](int id) { OnEdit(id - ri::kEdit); });
  Messages().onCommand(ri::kSpin, ri::kSpin + last, [this](int id) { OnEdit(id - ri::kSpin); });
  Messages().onCommand(ri::kClose, [this] { platform::postMessage(view_, ri::kMsgClosed); });
}

void LimiterDlg::Refresh() {
  LinkGuard hold(lock_);
  for (int c = 0; c < ri::kChannels; ++c) {
    for (int j = 0; j < ri::kInputs; ++j) {
      const int level = model_.Out(c).RoutingLevel(j);
      slider_[ri::Cell(c, j)]->setPos(level);
      edit_[ri::Cell(c, j)]->spin()->setPos(level);
    }
  }
}

void LimiterDlg::Relabel() {
  background_[0] = MatrixBackground(size(), false);
  background_[1] = MatrixBackground(size(), true);
  setWindowTitle(platform::text2("输入路由矩阵", "Input Routing Matrix"));
  update();
}

// All sixteen levels go together; the changed row decides which half is marked.
void LimiterDlg::OnSlider(int cell, bool moving) {
  const int c = cell / ri::kInputs;
  const int j = cell % ri::kInputs;
  std::array<int, ri::kInputs> levels{};
  for (int i = 0; i < ri::kInputs; ++i) levels[i] = slider_[ri::Cell(c, i)]->pos();
  if (apply_) apply_(c, j, levels, ri::kSlider + cell, moving);
  edit_[cell]->spin()->setPos(slider_[cell]->pos());
}

void LimiterDlg::OnEdit(int cell) {
  slider_[cell]->setPos(edit_[cell]->spin()->pos());
  OnSlider(cell);
}

void LimiterDlg::FocusNextEdit(int cell) {
  const int count = ri::kChannels * ri::kInputs;
  for (int step = 1; step <= count; ++step) {
    const int next = (cell + step) % count;
    // Rows 14 and 15 are not shown and cannot take the focus.
    if (next % ri::kInputs < ri::kShownInputs) {
      edit_[next]->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// No dialog keys: Tab, Enter and Escape neither walk the controls nor close
// the window; Enter in a matrix edit commits it and moves to the next one.
bool LimiterDlg::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return QWidget::eventFilter(watched, e);
  const int key = static_cast<QKeyEvent*>(e)->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && e->type() == QEvent::KeyPress) {
    if (auto* edit = qobject_cast<controls::NumEdit*>(watched)) {
      const int id = platform::controlId(edit);
      if (id >= ri::kEdit && id < ri::kEdit + ri::kChannels * ri::kInputs) FocusNextEdit(id - ri::kEdit);
    }
    return true;
  }
  if (enter || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Escape) return true;
  return QWidget::eventFilter(watched, e);
}

void LimiterDlg::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
      key == Qt::Key_Escape) {
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

void LimiterDlg::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.drawPixmap(e->rect(), background_[platform::isChinese() ? 1 : 0], e->rect());
}

void LimiterDlg::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && dragBand_.contains(e->pos())) {
    dragging_ = true;
    grab_ = e->pos();
    grabMouse();
  }
}

void LimiterDlg::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) move(e->globalPos() - grab_);
}

void LimiterDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (dragging_ && e->button() == Qt::LeftButton) {
    dragging_ = false;
    releaseMouse();
  }
}

}  // namespace app
