#pragma once
// The keys of the command server's state object, as clients read them in its
// JSON. A misspelt key would only be a warning at run time; a misspelt name
// here does not compile.

#include <QLatin1String>

namespace StateKey {

constexpr QLatin1String Playbacktime("Playbacktime");
constexpr QLatin1String Totaltime("Totaltime");
constexpr QLatin1String Currentlypath("Currentlypath");
constexpr QLatin1String Currentlyname("Currentlyname");
constexpr QLatin1String Albumname("Albumname");
constexpr QLatin1String Artistname("Artistname");
constexpr QLatin1String Currentlydecoder("Currentlydecoder");
constexpr QLatin1String ListPath("ListPath");
constexpr QLatin1String Systemvolume("Systemvolume");
constexpr QLatin1String Playbackmode("Playbackmode");
constexpr QLatin1String IsHiFi("IsHiFi");
constexpr QLatin1String Currentdevicename("Currentdevicename");
constexpr QLatin1String Soundsource("Soundsource");
constexpr QLatin1String SysMute("SysMute");
constexpr QLatin1String CurrentlyID("CurrentlyID");
constexpr QLatin1String TotalID("TotalID");

} // namespace StateKey
