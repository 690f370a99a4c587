#pragma once
// The model's value texts as the drop-down lists show them, in the language
// of the moment: one list for the form's and the panel's slope buttons.

#include <QStringList>

namespace app {

// "6dB/Oct" ... "48dB/Oct", then "关闭" or "OFF".
QStringList CrossoverSlopeEntries();

}  // namespace app
