#include "tuner/app/SpeakerChip.h"

#include <QPainter>

#include "tuner/app/AppResources.h"
#include "tuner/app/SkinArt.h"

namespace app {

SpeakerChip::SpeakerChip(QWidget* parent, int labelWidth) : QWidget(parent), labelWidth_(labelWidth) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(ArialPixels(10));
}

void SpeakerChip::setName(const QString& name) {
  if (name_ == name) return;
  name_ = name;
  update();
}

void SpeakerChip::setCurrent(bool current) {
  if (current_ == current) return;
  current_ = current;
  update();
}

void SpeakerChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(current_ ? art::kAccent : art::kPanelEdge, 1));
  p.setBrush(QColor(6, 7, 9, 215));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  p.setPen(QColor(255, 255, 255, 28));
  p.drawLine(QPointF(labelWidth_ + 0.5, 3), QPointF(labelWidth_ + 0.5, height() - 3));
  p.setPen(current_ ? art::kAccent : art::kDimLabel);
  p.drawText(QRect(4, 0, labelWidth_ - 6, height()), Qt::AlignLeft | Qt::AlignVCenter,
             fontMetrics().elidedText(name_, Qt::ElideRight, labelWidth_ - 6));
}

}  // namespace app
