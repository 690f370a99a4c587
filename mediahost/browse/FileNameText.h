#pragma once
// File names as the sticks hold them: bytes, in whatever character set the
// stick was written with. The bytes stay the file's identity (what is opened);
// the text is only what is shown.

#include <QByteArray>
#include <QString>

// UTF-8 when the bytes are UTF-8; else GBK when they are GBK (as FAT sticks
// written on Chinese systems give); else UTF-8 with a replacement character
// for every byte that is no character.
QString readableFileName(const QByteArray& bytes);

// The bytes are UTF-8 and a path made of them survives the trip through
// text: the file can be named by its text alone.
bool isTextFileName(const QByteArray& bytes);
