#pragma once
// The answer lines of mplayer's slave mode, as one pure function: a line in,
// its kind and value out. Both readers of the player (the tag query and the
// playing process) use it.

#include <QString>

enum class MplayerAnswerKind {
    Other, // not an answer the player reads
    AudioCodec,
    AudioSamples,
    AudioBitrate,
    MetaAlbum,
    MetaArtist,
    Author, // clip information printed before the answers
    Length,
    TimePosition,    // seconds
    PercentPosition, // percent of the length
};

struct MplayerAnswer {
    MplayerAnswerKind kind = MplayerAnswerKind::Other;
    QString text;      // the text answers (codec, sample rate, bitrate, album, artist, author)
    double number = 0; // the number answers (length, time, percent); unreadable is 0
};

// `line` without its line feed.
MplayerAnswer parseMplayerAnswer(const QString& line);
