#pragma once
// What the Qt fuzz targets share: one application object, and the debug log
// silenced (the links log every odd frame, and writing it would slow every
// execution).

#include <QCoreApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

inline void startQuietQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}
