#include "tuner/platform/FileDialog.h"

#include <QFileDialog>

namespace platform {

namespace {

FileDialogHook& hook() {
  static FileDialogHook h;
  return h;
}

QString choose(QWidget* parent, const FileDialogRequest& request) {
  if (hook()) return hook()(request);
  // Qt separates patterns by spaces where the design writes ';'.
  const QString filter = QString(request.filter).replace(';', ' ');
  return request.save ? QFileDialog::getSaveFileName(parent, QString(), request.folder, filter)
                      : QFileDialog::getOpenFileName(parent, QString(), request.folder, filter);
}

}  // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

QString openFileName(QWidget* parent, const QString& filter, const QString& folder) {
  return choose(parent, {false, filter, folder});
}

QString saveFileName(QWidget* parent, const QString& filter, const QString& folder) {
  return choose(parent, {true, filter, folder});
}

}  // namespace platform
