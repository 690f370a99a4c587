#pragma once
// Whether a file holds sound, told when it is chosen: a file is shown as the
// current one from its choice on, before either engine has opened it, so one
// that cannot play (empty, damaged, only a header) must be known at once.

#include <QByteArray>

// FFmpeg reads the file (`path` as the file system names it) and decodes its
// first audio frame. Anything but a readable regular file is not opened: a
// pipe named like a song would never answer.
bool hasPlayableAudio(const QByteArray& path);
