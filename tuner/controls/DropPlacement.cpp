#include "tuner/controls/DropPlacement.h"

#include <algorithm>

namespace controls {

QRect PlaceDropList(const QRect& anchor, const QSize& list, const QRect& screen) {
  const int height = std::min(list.height(), screen.height());
  const int width = std::min(list.width(), screen.width());
  const int roomBelow = screen.bottom() - anchor.bottom();
  const int roomAbove = anchor.top() - screen.top();
  int top = anchor.bottom() + 1;
  if (height > roomBelow && (height <= roomAbove || roomAbove > roomBelow)) top = anchor.top() - height;
  top = std::clamp(top, screen.top(), screen.bottom() + 1 - height);
  const int left = std::clamp(anchor.left(), screen.left(), screen.right() + 1 - width);
  return QRect(left, top, width, height);
}

}  // namespace controls
