// The engine choice after the tag query: decoder and suffix in, engine and
// stream kind out, row by row and at the edges between rows.
#include "mediahost/media/EngineChoice.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using E = PlayerEngine;
using S = StreamKind;

struct ChoiceCase {
    const char* decoder;
    const char* suffix;
    EngineChoice choice;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.decoder << " ." << c.suffix; }

const ChoiceCase kChoices[] = {
    {"ffaac", "aac", {E::Library, S::Aac}},
    {"ffaac", "m4a", {E::Library, S::Mp4}},
    {"ffaac", "mp4", {}}, // an AAC file of no known suffix stays on what its suffix opened
    {"ffdca", "wav", {E::External, std::nullopt}},
    {"ffac3", "ac3", {E::Library, S::Ac3}},
    {"ffac3", "wav", {E::Library, S::Ac3}},
    {"pcm", "wav", {E::Library, S::Plain}},
    {"pcm", "aiff", {E::External, std::nullopt}},
    {"pcm", "aif", {E::External, std::nullopt}},
    {"pcm", "MP3", {E::External, std::nullopt}},
    {"pcm", "mp3", {}}, // suffixes are compared as written
    {"pcm", "flac", {}},
    {"ffmp3float", "m4a", {E::External, std::nullopt}},
    {"ffmp3float", "wav", {E::External, std::nullopt}},
    {"ffmp3float", "mp3", {}}, // the stream opened by suffix plays it
    {"ffvorbis", "ogg", {E::External, std::nullopt}},
    {"ffwmall", "wma", {E::External, std::nullopt}},
    {"ffwmav2", "wma", {E::External, std::nullopt}},
    {"ffalac", "m4a", {E::External, std::nullopt}},
    {"ffflac", "flac", {}},
    {"", "wav", {}},
    {"FFAAC", "aac", {}},
};

class EngineChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EngineChoiceTable, ChoosesTheRowsEngine)
{
    const ChoiceCase& c = GetParam();
    const EngineChoice got = engineForDecoder(QString::fromLatin1(c.decoder), QString::fromLatin1(c.suffix));
    EXPECT_EQ(got.engine, c.choice.engine);
    EXPECT_EQ(got.stream, c.choice.stream);
}

INSTANTIATE_TEST_SUITE_P(Decoders, EngineChoiceTable, ::testing::ValuesIn(kChoices));

TEST(EngineChoice, NamesAsLoggedAndReported)
{
    EXPECT_EQ(engineName(E::None), QStringLiteral("NULL"));
    EXPECT_EQ(engineName(E::Library), QStringLiteral("ZBplayer"));
    EXPECT_EQ(engineName(E::External), QStringLiteral("Mplayer"));
}

} // namespace
