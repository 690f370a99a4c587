#pragma once
// The keys of the command server's state object, as clients read them in its
// JSON. A misspelt key would only be a warning at run time; a misspelt name
// here does not compile.

#include "mediahost/core/Latin1.h"

namespace StateKey {

constexpr QLatin1String Playbacktime = latin1("Playbacktime");
constexpr QLatin1String Totaltime = latin1("Totaltime");
constexpr QLatin1String Currentlypath = latin1("Currentlypath");
constexpr QLatin1String Currentlyname = latin1("Currentlyname");
constexpr QLatin1String Albumname = latin1("Albumname");
constexpr QLatin1String Artistname = latin1("Artistname");
constexpr QLatin1String Currentlydecoder = latin1("Currentlydecoder");
constexpr QLatin1String ListPath = latin1("ListPath");
constexpr QLatin1String Systemvolume = latin1("Systemvolume");
constexpr QLatin1String Playbackmode = latin1("Playbackmode");
constexpr QLatin1String IsHiFi = latin1("IsHiFi");
constexpr QLatin1String Currentdevicename = latin1("Currentdevicename");
constexpr QLatin1String Soundsource = latin1("Soundsource");
constexpr QLatin1String SysMute = latin1("SysMute");
constexpr QLatin1String CurrentlyID = latin1("CurrentlyID");
constexpr QLatin1String TotalID = latin1("TotalID");
// The test signal playing in place of music ("sweep", "pink"), or empty.
constexpr QLatin1String Testsignal = latin1("Testsignal");

} // namespace StateKey
