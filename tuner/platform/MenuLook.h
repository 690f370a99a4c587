#pragma once
// Pop-up menus of the tuner: the dialogs' dark look, and lists of ticks that
// stay open while several entries are ticked.

#include <QString>

class QMenu;

namespace platform::look {

// The style sheet of a pop-up menu and its sub-menus.
QString menuStyleSheet();

// Gives menu (and the sub-menus made under it) the dark look.
void applyMenuLook(QMenu* menu);

// A tickable entry of menu toggles without closing the menu, so that
// several can be ticked in one go; other entries close it as usual.
void keepOpenWhileTicking(QMenu* menu);

}  // namespace platform::look
