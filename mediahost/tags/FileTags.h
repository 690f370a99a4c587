#pragma once
// The album and artist a playing file names in its own tags, for the web
// remote's now-playing view.

#include <QString>

struct FileTags {
    QString album;
    QString artist;
};

// Only the header of a regular file is read (a pipe on a stick would never
// end), and the path is never taken for a URL. Empty tags when the file has
// none or cannot be read.
FileTags readFileTags(const QString& path);
