#pragma once
// Where a drop-down list goes: under its button when it fits on the screen,
// else above it, else on the side with more room, moved onto the screen.
// Pure geometry, in global coordinates.

#include <QRect>

namespace controls {

// anchor: the button; list: the list's size; screen: the screen's
// available area. A list taller than the screen is cut to it.
QRect PlaceDropList(const QRect& anchor, const QSize& list, const QRect& screen);

}  // namespace controls
