#pragma once
// The program's command line.

#include "mediahost/core/HostOptions.h"

#include <QString>
#include <QStringList>

#include <optional>

// Parses --dsp-port, --panel-port, --media-root, --port and --http-port (a
// port may be "any"); nothing on an unknown option or a bad value (the message
// says why).
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString* message);
