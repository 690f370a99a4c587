#pragma once
// A button with six images: normal, hover and pressed, each for its off and
// its on state. The owner sets the state (mute, phase, toggles) and calls
// setSkin again with the other language's images when the language changes.

#include <QColor>

#include <array>

#include "tuner/controls/ImageButton.h"

namespace controls {

struct XPSkin {
  QPixmap normal, hover, pressed;        // off state
  QPixmap normalOn, hoverOn, pressedOn;  // on state
  QColor transparent;                    // key colour of the images, if any
};

class XPButton : public ImageButton {
  Q_OBJECT
 public:
  XPButton(QWidget* parent, int controlId);

  void setSkin(const XPSkin& skin);
  void setOn(bool on);
  bool isOn() const { return on_; }
  // An on button that is not lit draws its off images, faded: it is on by a
  // rule rather than by the user's hand. The state itself is unchanged.
  void setLit(bool lit);
  bool isLit() const { return lit_; }

 protected:
  QPixmap currentImage() const override;

 private:
  XPSkin skin_;
  bool on_ = false;
  bool lit_ = true;
  QPixmap imageOfState() const;

  mutable std::array<QPixmap, 3> faded_;  // normal, hover, pressed; made when first drawn
};

}  // namespace controls
