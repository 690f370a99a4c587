#pragma once
// The media host's fixed device names, ports and timings; the command line
// may override the names and ports for tests and demos.

#include "mediahost/core/HostTimings.h"

#include <QString>

struct HostOptions {
    QString dspPort = QStringLiteral("/dev/ttyS2");
    QString panelPort = QStringLiteral("/dev/ttyS1");
    // Where storage devices are mounted.
    QString mediaRoot = QStringLiteral("/run/media");
    // TCP port of the command server.
    quint16 remotePort = 8080;
    // TCP port of the web remote; 0 turns it off.
    quint16 httpPort = 8081;
    HostTimings timings;
};
