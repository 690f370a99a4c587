#pragma once
// The input routing matrix: one column per output channel, one row per
// input, each cell a slider, a numeric edit and its hidden spin. Modeless,
// frameless, dragged by its top band; closing asks the view (message 1327)
// to destroy it. Rows 14 and 15 exist and are written but not shown.

#include <QPixmap>
#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>

#include "tuner/link/LinkLock.h"
#include "tuner/platform/MessageWindow.h"

class CKTV_Data;

namespace controls {
class BitmapSlider;
class NumEdit;
class XPButton;
}  // namespace controls

namespace app {

namespace routingids {
constexpr int kSlider = 3000, kEdit = 3400, kSpin = 3700, kClose = 3999;
constexpr int kChannels = 10, kInputs = 16, kShownInputs = 14;
constexpr int kMsgClosed = 1327;  // to the view: destroy the dialog
inline int Cell(int channel, int input) { return 16 * channel + input; }
}  // namespace routingids

class LimiterDlg : public platform::MessageWindow<QWidget> {
  Q_OBJECT
 public:
  // What the dialog asks of the model: all sixteen levels of a channel, the
  // input whose row the user changed, and the slider's report (its id, and
  // whether it is still moving) or -1 for an edit.
  using ApplyLevels = std::function<void(int channel, int changedInput, const std::array<int, 16>& levels,
                                         int slider, bool moving)>;

  LimiterDlg(CKTV_Data& model, LinkMutex& lock, QWidget* view, ApplyLevels apply);

  // Every slider and spin from the model's levels.
  void Refresh();
  void Relabel();
  // Where the drag band ends (the top 30 pixels).
  QRect DragBand() const { return dragBand_; }

  controls::BitmapSlider* Slider(int channel, int input) const { return slider_[routingids::Cell(channel, input)]; }
  controls::NumEdit* Edit(int channel, int input) const { return edit_[routingids::Cell(channel, input)]; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void CreateCells();
  void RegisterHandlers();
  void OnSlider(int cell, bool moving = false);
  void OnEdit(int cell);
  // Enter in a matrix edit: the next shown edit by control number, wrapping.
  void FocusNextEdit(int cell);

  CKTV_Data& model_;
  LinkMutex& lock_;
  QWidget* view_;
  ApplyLevels apply_;
  std::array<controls::BitmapSlider*, routingids::kChannels * routingids::kInputs> slider_{};
  std::array<controls::NumEdit*, routingids::kChannels * routingids::kInputs> edit_{};
  controls::XPButton* close_ = nullptr;
  QPixmap background_[2];  // English, Chinese
  QRect dragBand_;
  bool dragging_ = false;
  QPoint grab_;
};

}  // namespace app
