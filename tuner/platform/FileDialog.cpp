#include "tuner/platform/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

namespace platform {

namespace {

FileDialogHook& hook() {
  static FileDialogHook h;
  return h;
}

// The folder itself, or the nearest one above it that exists: a dialog
// started in a folder that is not there offers the folder's name as a file.
QString ExistingFolder(const QString& folder) {
  if (folder.isEmpty()) return folder;
  QDir dir(folder);
  while (!dir.exists()) {
    if (!dir.cdUp()) return QString();
  }
  return dir.path();
}

QString choose(QWidget* parent, const FileDialogRequest& request) {
  if (hook()) return hook()(request);
  // Qt separates patterns by spaces where the design writes ';'.
  const QString filter = QString(request.filter).replace(';', ' ');
  const QString folder = ExistingFolder(request.folder);
  const QString start = request.name.isEmpty() ? folder : QDir(folder).filePath(request.name);
  // Qt answers with '/' on every system; the user sees and keeps the system's own form.
  return QDir::toNativeSeparators(request.save ? QFileDialog::getSaveFileName(parent, request.title, start, filter)
                                               : QFileDialog::getOpenFileName(parent, request.title, folder, filter));
}

}  // namespace

void setFileDialogHook(FileDialogHook h) { hook() = std::move(h); }

QString openFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title) {
  return choose(parent, {false, filter, folder, title, QString()});
}

QString saveFileName(QWidget* parent, const QString& filter, const QString& folder, const QString& title,
                     const QString& name) {
  return choose(parent, {true, filter, folder, title, name});
}

QString fileNameOf(const QString& name, const QString& fallback) {
  static const QRegularExpression kRefused(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
  const QString cleaned = QString(name).replace(kRefused, QStringLiteral("_")).trimmed();
  return cleaned.isEmpty() || cleaned == "." || cleaned == ".." ? fallback : cleaned;
}

}  // namespace platform
