// mplayer's slave answers, line by line, as real mplayer prints them.
#include "mediahost/media/MplayerAnswer.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Kind = MplayerAnswerKind;

struct AnswerCase {
    const char* line;
    Kind kind;
    const char* text;
    double number;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

const AnswerCase kAnswers[] = {
    {"ANS_AUDIO_CODEC='ffvorbis'", Kind::AudioCodec, "ffvorbis", 0},
    {"ANS_AUDIO_SAMPLES='44100 Hz, 2 ch.'", Kind::AudioSamples, "44100 Hz", 0},
    {"ANS_AUDIO_SAMPLES='96000 Hz'", Kind::AudioSamples, "96000 Hz", 0},
    {"ANS_AUDIO_BITRATE='128 kbps'", Kind::AudioBitrate, "128 kbps", 0},
    {"ANS_META_ALBUM='Live = Loud'", Kind::MetaAlbum, "Loud", 0}, // after the last "=", as the design reads it
    {"ANS_META_ARTIST=''", Kind::MetaArtist, "", 0},
    {"ANS_META_ARTIST=", Kind::MetaArtist, "", 0},
    {" author: Ada Artist", Kind::Author, " Ada Artist", 0},
    {"ANS_LENGTH=30.00", Kind::Length, "", 30.0},
    {"ANS_LENGTH=2.97", Kind::Length, "", 2.97},
    {"ANS_LENGTH=", Kind::Length, "", 0},
    {"ANS_TIME_POSITION=121.4", Kind::TimePosition, "", 121.4},
    {"ANS_PERCENT_POSITION=47", Kind::PercentPosition, "", 47},
    {"ANS_PERCENT_POSITION=abc", Kind::PercentPosition, "", 0},
    {"ANS_LENGTH=nan", Kind::Length, "", 0},
    {"ANS_LENGTH=1e300", Kind::Length, "", 2147483647.0}, // bounded: callers make an int of it
    {"ANS_TIME_POSITION=-inf", Kind::TimePosition, "", 0},
    {"ANS_ERROR=PROPERTY_UNAVAILABLE", Kind::Other, "", 0},
    {"Starting playback...", Kind::Other, "", 0},
    {"", Kind::Other, "", 0},
    {"  ANS_LENGTH=3", Kind::Other, "", 0}, // answers start the line
};

class MplayerAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MplayerAnswers, GiveTheirKindAndValue)
{
    const AnswerCase& c = GetParam();
    const MplayerAnswer a = parseMplayerAnswer(QString::fromUtf8(c.line));
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.text, QString::fromUtf8(c.text));
    EXPECT_DOUBLE_EQ(a.number, c.number);
}

INSTANTIATE_TEST_SUITE_P(Lines, MplayerAnswers, ::testing::ValuesIn(kAnswers));

} // namespace
