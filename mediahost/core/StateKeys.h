#pragma once
// The keys of the command server's state object, as clients read them in its
// JSON. A misspelt key would only be a warning at run time; a misspelt name
// here does not compile.

#include <QLatin1String>

#include <cstddef>

namespace StateKey {

// The length from the literal itself: QLatin1String's own constructor counts
// with strlen, which clang does not evaluate at compile time.
template <std::size_t N>
constexpr QLatin1String Key(const char (&text)[N]) {
  return QLatin1String(text, static_cast<int>(N - 1));
}

constexpr QLatin1String Playbacktime = Key("Playbacktime");
constexpr QLatin1String Totaltime = Key("Totaltime");
constexpr QLatin1String Currentlypath = Key("Currentlypath");
constexpr QLatin1String Currentlyname = Key("Currentlyname");
constexpr QLatin1String Albumname = Key("Albumname");
constexpr QLatin1String Artistname = Key("Artistname");
constexpr QLatin1String Currentlydecoder = Key("Currentlydecoder");
constexpr QLatin1String ListPath = Key("ListPath");
constexpr QLatin1String Systemvolume = Key("Systemvolume");
constexpr QLatin1String Playbackmode = Key("Playbackmode");
constexpr QLatin1String IsHiFi = Key("IsHiFi");
constexpr QLatin1String Currentdevicename = Key("Currentdevicename");
constexpr QLatin1String Soundsource = Key("Soundsource");
constexpr QLatin1String SysMute = Key("SysMute");
constexpr QLatin1String CurrentlyID = Key("CurrentlyID");
constexpr QLatin1String TotalID = Key("TotalID");

} // namespace StateKey
