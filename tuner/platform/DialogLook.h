#pragma once
// The one look of the tuner's dialogs and message boxes: the main form's dark
// panel colours, a title bar with a close button and nothing to maximise,
// a size fixed to the contents, and the same OK and Cancel.

#include <QRgb>
#include <QString>

class QDialog;
class QDialogButtonBox;

namespace platform::look {

constexpr QRgb kAccent = qRgb(255, 150, 28);    // amber
constexpr QRgb kPanel = qRgb(24, 27, 33);       // panel fill
constexpr QRgb kPanelEdge = qRgb(64, 71, 86);   // panel border
constexpr QRgb kLabel = qRgb(226, 230, 238);    // label text
constexpr QRgb kDimLabel = qRgb(138, 146, 162);  // secondary text

// The style sheet of a dialog and everything in it.
QString dialogStyleSheet();

// Call once the dialog's contents are laid out.
void applyDialogLook(QDialog* dialog);

// OK (pressed by Enter) and Cancel in the language of the moment, wired to
// the dialog's accept and reject.
QDialogButtonBox* okCancelButtons(QDialog* dialog);

}  // namespace platform::look
