#pragma once
// What counts as music, and how a folder is listed for browsing and walking:
// shared by the serial folder browsers, the file-enumeration worker and the
// command server's folder query.

#include "mediahost/core/Records.h"

#include <QStringList>
#include <QVector>

// The playable suffixes, compared case-sensitively ("track.FLAC" is not one).
const QStringList& playableSuffixes();
// The suffix of `fileName` (after its last dot) when it is playable, else a
// null string. The text returned is shared with the table: a media list of
// 100,000 files holds no copies of its own.
QString playableSuffixOf(const QString& fileName);

// The entries of `folder` without ".", ".." and hidden names, sorted by name
// (case-sensitive, by code unit), sub-folders first; folders as isFile false,
// files only when playable. Each path is folder + "/" + name (any trailing "/"
// of `folder` is not doubled). A missing or unreadable folder gives nothing.
// Names are shown readable (FileNameText.h); each entry keeps its path's bytes.
// `folder` is a path as shown (LocalPath.h).
QVector<BriwserFileInfo> listMediaFolder(const QString& folder);
// The folder named by its bytes, `folder` the text its entries' paths begin with.
QVector<BriwserFileInfo> listMediaFolder(const QByteArray& folderBytes, const QString& folder);
