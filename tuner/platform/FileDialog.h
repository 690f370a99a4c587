#pragma once
// The standard open and save file dialogs, with a hook through which tests
// (and any headless run) choose the file instead of a dialog.

#include <QString>

#include <functional>

class QWidget;

namespace platform {

struct FileDialogRequest {
  bool save = false;
  QString filter;  // the design's filter, e.g. "*.dsps;*.dspa"
  QString folder;
};

// Returns the chosen path, or an empty text when the user cancelled.
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
void setFileDialogHook(FileDialogHook hook);

QString openFileName(QWidget* parent, const QString& filter, const QString& folder = QString());
QString saveFileName(QWidget* parent, const QString& filter, const QString& folder = QString());

}  // namespace platform
