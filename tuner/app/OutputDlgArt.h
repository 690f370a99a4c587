#pragma once
// The pictures of the output channel panel, in the look of the main form:
// its background in each language and the faces of its small buttons.

#include <QPixmap>

#include "tuner/controls/XPButton.h"

namespace app::art {

// The 1050 x 236 background of the panel.
QPixmap OutputPanelBackground(bool chinese);

// The "BY" button of a band column (lit when bypassed).
controls::XPSkin BandBypassSkin(QSize size);

}  // namespace app::art
