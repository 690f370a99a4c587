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
  QString title;   // what is opened or saved, in the language of the moment
  QString name;    // the file name offered when saving
};

// Returns the chosen path, or an empty text when the user cancelled.
using FileDialogHook = std::function<QString(const FileDialogRequest&)>;
void setFileDialogHook(FileDialogHook hook);

QString openFileName(QWidget* parent, const QString& filter, const QString& folder = QString(),
                     const QString& title = QString());
QString saveFileName(QWidget* parent, const QString& filter, const QString& folder = QString(),
                     const QString& title = QString(), const QString& name = QString());
// A name the user gave (a preset's) made fit for a file name: no folder
// separators or characters a file system refuses; `fallback` when nothing is left.
QString fileNameOf(const QString& name, const QString& fallback);

}  // namespace platform
