#pragma once
// What the two UART link targets share: a small stick for the folder browser
// to walk (names with newlines, quotes and bytes that are not UTF-8), and the
// input cut into reads: the first byte sets options and the read size, the
// rest arrives in reads of that size.

#include "fuzz/FuzzSupport.h"
#include "mediahost/core/Records.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

struct FuzzStick {
    QString root;     // the device root
    Deviceinformation device;
    MediaObjectInfo playing;
};

inline const FuzzStick& fuzzStick()
{
    static QTemporaryDir dir;
    static const FuzzStick stick = [] {
        FuzzStick s;
        s.root = dir.path();
        const QString music = s.root + QStringLiteral("/sda1/Music");
        QDir().mkpath(music + QStringLiteral("/Live"));
        QDir().mkpath(s.root + QStringLiteral("/sda1/folder.flac"));
        const char* names[] = {"a.flac", "b.mp3", "line\nbreak.wav", "\"quoted\".ogg", "\xff\xfe bytes.ape",
                               "c.txt",  "d.dsf", "e.aac",           "f.ac3",          "g.wma"};
        for (const char* name : names) {
            QFile f(music + QLatin1Char('/') + QFile::decodeName(name));
            f.open(QIODevice::WriteOnly);
        }
        s.device = {QStringLiteral("sda1"), QStringLiteral("vfat"), QStringLiteral("STICK"),
                    QStringLiteral("1234-ABCD"), s.root + QStringLiteral("/sda1")};
        s.playing = {QStringLiteral("b.mp3"), music + QStringLiteral("/b.mp3"), QStringLiteral("mp3"),
                     QStringLiteral("1234-ABCD")};
        return s;
    }();
    return stick;
}

// Calls `read` with each read of the input; returns the option bit.
inline bool forEachRead(const uint8_t* data, size_t size, const std::function<void(const QByteArray&)>& read)
{
    if (size == 0)
        return false;
    const bool option = data[0] & 1;
    const size_t readSize = size_t(data[0] >> 1) + 1;
    for (size_t at = 1; at < size; at += readSize)
        read(bytesOf(data + at, std::min(readSize, size - at)));
    return option;
}
