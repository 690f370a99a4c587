#pragma once
// From a path as it is shown back to the bytes the file system holds. Names
// that are not UTF-8 are shown readable (FileNameText.h), so a client, the
// panel or the kept resume point may name a file or folder by text that the
// file system knows under other bytes.

#include <QByteArray>
#include <QString>

// The path's bytes: the text as it is when that exists, else the first path
// whose parts are each the part as written or an entry of its folder shown
// by that text. When nothing is found, the text as it is, so the caller
// finds nothing there.
QByteArray localPathOf(const QString& shown);
