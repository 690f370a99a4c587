#pragma once
// The channel-type reset: "Default" (ends with 1) puts the factory speaker
// types and input mixes back, "Empty" (ends with 3) clears them, "Exit"
// changes nothing, and is what Enter presses.

#include <QDialog>

#include "tuner/platform/MessageWindow.h"

namespace controls {
class XPButton;
}

namespace app {

class SPEKDlg : public platform::MessageWindow<QDialog> {
  Q_OBJECT
 public:
  enum Result { kExit = 0, kDefault = 1, kEmpty = 3 };
  static constexpr int kDefaultButton = 1101, kEmptyButton = 1102, kExitButton = 1103;

  explicit SPEKDlg(QWidget* parent);

  QString Question() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace app
