#pragma once
// The speaker-type pop-up menu of a channel button, in the language of the
// moment: its entries carry the command ids base + type (32793 Chinese,
// 32833 English), types in use are ticked and greyed, and the types that
// other channels' types exclude are greyed.

#include <QMenu>

#include "tuner/model/SpeakerTypes.h"

namespace app {

// Builds the menu for channel `current` (the caller shows it).
QMenu* BuildSpeakerTypeMenu(QWidget* parent, const speaker_types::TypeTable& types, int current);
// The type a command id of the menu in the current language stands for; -1 when none.
int TypeOfMenuCommand(int commandId);
// The action of a type in a built menu (searched through its sub-menus).
QAction* FindTypeAction(QMenu* menu, int type);

}  // namespace app
