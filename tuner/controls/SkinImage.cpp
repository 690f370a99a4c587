#include "tuner/controls/SkinImage.h"

#include <QBitmap>
#include <QImage>

namespace controls {

QPixmap withTransparentColour(const QPixmap& image, const QColor& key) {
  if (image.isNull() || !key.isValid()) return image;
  QPixmap out = image;
  out.setMask(image.createMaskFromColor(key, Qt::MaskInColor));
  return out;
}

QPixmap disabledLook(const QPixmap& image) {
  if (image.isNull()) return image;
  constexpr int kAlphaShare = 2;  // half as opaque
  QImage picture = image.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const int grey = qGray(row[x]);
      row[x] = qRgba(grey, grey, grey, qAlpha(row[x]) / kAlphaShare);
    }
  }
  return QPixmap::fromImage(picture);
}

}  // namespace controls
