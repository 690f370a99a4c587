#pragma once
// Which engine plays a file, from the decoder mplayer's tag query names and
// the file's suffix: one table, free of the player.

#include <QString>

#include <optional>

// Which engine plays the current file.
enum class PlayerEngine { None, Library, External };
// The engine's name as logged and reported: "NULL", "ZBplayer", "Mplayer".
QString engineName(PlayerEngine engine);

// The kinds of stream the audio library opens.
enum class StreamKind { Plain, Dsd, Flac, Ape, Aac, Mp4, Ac3 };

// The external player, a new library stream, or neither (the stream opened
// by suffix, if any, stays).
struct EngineChoice {
    PlayerEngine engine = PlayerEngine::None;
    std::optional<StreamKind> stream;

    bool operator==(const EngineChoice& o) const { return engine == o.engine && stream == o.stream; }
};

// Suffixes compare case-sensitively: the table's "MP3" is not "mp3".
EngineChoice engineForDecoder(const QString& decoder, const QString& suffix);
