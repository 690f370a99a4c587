#include "tuner/controls/XPButton.h"

#include <QPainter>

#include "tuner/controls/SkinImage.h"

namespace controls {

namespace {
constexpr double kFadedOpacity = 0.45;

QPixmap faded(const QPixmap& image) {
  if (image.isNull()) return image;
  QPixmap out(image.size());
  out.fill(Qt::transparent);
  QPainter p(&out);
  p.setOpacity(kFadedOpacity);
  p.drawPixmap(0, 0, image);
  return out;
}
}  // namespace

XPButton::XPButton(QWidget* parent, int controlId) : ImageButton(parent, controlId) {}

void XPButton::setSkin(const XPSkin& skin) {
  skin_ = skin;
  for (QPixmap* image : {&skin_.normal, &skin_.hover, &skin_.pressed, &skin_.normalOn, &skin_.hoverOn,
                         &skin_.pressedOn}) {
    *image = withTransparentColour(*image, skin.transparent);
  }
  faded_ = {};
  fitTo(skin_.normal);
}

void XPButton::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void XPButton::setLit(bool lit) {
  if (lit_ == lit) return;
  lit_ = lit;
  update();
}

// A disabled button (a type button while channels are linked) is grey,
// whatever its state.
QPixmap XPButton::currentImage() const { return isEnabled() ? imageOfState() : disabledLook(imageOfState()); }

QPixmap XPButton::imageOfState() const {
  if (on_ && !lit_) {
    const int look = isDown() ? 2 : isHovered() ? 1 : 0;
    if (faded_[look].isNull()) {
      const QPixmap& off = look == 2 ? skin_.pressed : look == 1 ? skin_.hover : skin_.normal;
      faded_[look] = faded(off.isNull() ? skin_.normal : off);
    }
    return faded_[look];
  }
  // A look the skin leaves out falls back to the normal image of the state.
  const QPixmap& normal = on_ && !skin_.normalOn.isNull() ? skin_.normalOn : skin_.normal;
  const QPixmap& pressed = on_ ? skin_.pressedOn : skin_.pressed;
  const QPixmap& hover = on_ ? skin_.hoverOn : skin_.hover;
  if (isDown() && !pressed.isNull()) return pressed;
  if (isHovered() && !hover.isNull()) return hover;
  return normal;
}

}  // namespace controls
