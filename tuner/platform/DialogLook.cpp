#include "tuner/platform/DialogLook.h"

#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>

#include "tuner/platform/Language.h"

namespace platform::look {

namespace {
QString css(QRgb colour) { return QColor(colour).name(); }
}  // namespace

QString dialogStyleSheet() {
  return QString(
             "QDialog, QMessageBox { background: %1; }"
             "QLabel { color: %2; background: transparent; }"
             "QPushButton { color: %2; background: #30343f; border: 1px solid %3; border-radius: 3px;"
             " padding: 4px 12px; min-height: 18px; }"
             "QPushButton:hover { border-color: %4; }"
             "QPushButton:default { border: 1px solid %4; }"
             "QPushButton:pressed, QPushButton:checked { background: %4; color: black; }"
             "QPushButton:disabled { color: %5; }"
             "QLineEdit { color: %2; background: #101216; border: 1px solid %3; padding: 3px;"
             " selection-background-color: %4; selection-color: black; }"
             "QAbstractSpinBox { color: %2; background: #101216;"
             " selection-background-color: %4; selection-color: black; }"
             "QProgressBar { color: %2; background: #101216; border: 1px solid %3; text-align: center; }"
             "QProgressBar::chunk { background: %4; }")
      .arg(css(kPanel), css(kLabel), css(kPanelEdge), css(kAccent), css(kDimLabel));
}

void applyDialogLook(QDialog* dialog) {
  const Qt::WindowFlags kept = dialog->windowFlags() & ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint |
                                                          Qt::WindowContextHelpButtonHint | Qt::FramelessWindowHint);
  dialog->setWindowFlags(kept | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  dialog->setStyleSheet(dialogStyleSheet());
  if (QLayout* layout = dialog->layout()) {
    layout->setSizeConstraint(QLayout::SetFixedSize);
  } else {
    dialog->setFixedSize(dialog->size());
  }
}

QDialogButtonBox* okCancelButtons(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  buttons->addButton(text2("确定", "OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(text2("取消", "Cancel"), QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

}  // namespace platform::look
