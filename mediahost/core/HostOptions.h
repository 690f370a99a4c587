#pragma once
// The media host's fixed device names, ports and timings; the command line
// may override the names and ports for tests and demos.

#include "mediahost/core/HostTimings.h"
#include "mediahost/core/Latin1.h"

#include <QString>

// Where storage devices are mounted unless the command line says otherwise.
constexpr QLatin1String DefaultMediaRoot = latin1("/run/media");

// A port option's value for any free port, picked by the system when the
// server listens (the log names the port).
constexpr int AnyPort = -1;

struct HostOptions {
    QString dspPort = QStringLiteral("/dev/ttyS2");
    QString panelPort = QStringLiteral("/dev/ttyS1");
    // Where storage devices are mounted.
    QString mediaRoot = DefaultMediaRoot;
    // TCP port of the command server, or AnyPort.
    int remotePort = 8080;
    // TCP port of the web remote, or AnyPort; 0 turns it off.
    int httpPort = 8081;
    HostTimings timings;
};
