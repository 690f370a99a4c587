// Names as sticks written with other character sets hold them: the text
// shown, and whether the bytes can be named by that text alone.
#include "mediahost/browse/FileNameText.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameText, ShowsUtf8AsItIsGbkDecodedAndOtherBytesAsReplacementCharacters)
{
    struct Case {
        QByteArray bytes;
        QString shown;
        bool text;
    };
    const Case cases[] = {
        {"plain.mp3", QStringLiteral("plain.mp3"), true},
        {"\xe9\x9f\xb3\xe4\xb9\x90.flac", QStringLiteral("音乐.flac"), true},         // UTF-8
        {"\xd2\xf4\xc0\xd6.flac", QStringLiteral("音乐.flac"), false},                 // GBK
        {"\xc4\xe3\xba\xc3 world.ogg", QStringLiteral("你好 world.ogg"), false},       // GBK among ASCII
        {"caf\xe9.mp3", QStringLiteral("caf\uFFFD.mp3"), false},                        // Latin-1: \xe9 before "." is no GBK
        {"\xe0 bient\xf4t.ogg", QStringLiteral("\uFFFD bient\uFFFDt.ogg"), false},      // Latin-1
        {"caf\xe9\xd2\xf4\xff.mp3", QStringLiteral("caf\uFFFD\uFFFD\uFFFD\uFFFD.mp3"), false}, // partly GBK: none of it taken
        {"\xd2", QStringLiteral("\uFFFD"), false},                                      // half a GBK character
        {"\xed\xa0\x80\xff.wav", QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD.wav"), false}, // an encoded surrogate is no UTF-8
        {"\x80\x80\x80\x80\x80\x80", QStringLiteral("\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC"), false}, // GBK's one-byte euro: 3 bytes each
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readableFileName(c.bytes), c.shown) << c.bytes.toHex().constData();
        EXPECT_EQ(isTextFileName(c.bytes), c.text) << c.bytes.toHex().constData();
    }
}

} // namespace
