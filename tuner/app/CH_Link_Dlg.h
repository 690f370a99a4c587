#pragma once
// Which side of each left/right pair is copied over the other when the link
// is switched on: "Copy from left to right" (chosen at start) or "Copy from
// right to left". OK accepts, Cancel or closing rejects.

#include <QDialog>

#include "tuner/platform/MessageWindow.h"

namespace controls {
class XPButton;
}

namespace app {

class CH_Link_Dlg : public platform::MessageWindow<QDialog> {
  Q_OBJECT
 public:
  static constexpr int kOk = 2418, kCancel = 2419, kFromLeft = 2420, kFromRight = 2421;

  explicit CH_Link_Dlg(QWidget* parent);

  bool FromLeft() const { return fromLeft_; }
  void Choose(bool fromLeft);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  controls::XPButton* left_;
  controls::XPButton* right_;
  bool fromLeft_ = true;
};

}  // namespace app
