// A path as it is shown, taken back to the bytes on the stick: what the
// folder query, the serial browsers and the resume point open.
#include "mediahost/browse/LocalPath.h"
#include "mediahost/browse/PlayableFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray GbkMusic = "/\xd2\xf4\xc0\xd6";            // 音乐
const QByteArray Utf8Music = "/\xe9\x9f\xb3\xe4\xb9\x90";   // 音乐
const QByteArray GbkHello = "/\xc4\xe3\xba\xc3";            // 你好
const QByteArray Utf8Hello = "/\xe4\xbd\xa0\xe5\xa5\xbd";   // 你好

class LocalPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QFile::encodeName(dir.path());
        // The same text in two character sets, each holding other files, and
        // a folder known only by its GBK name.
        for (const QByteArray& folder : {GbkMusic, Utf8Music, GbkHello})
            ASSERT_EQ(::mkdir((root + folder).constData(), 0755), 0);
        for (const QByteArray& file : {GbkMusic + "/caf\xe9.flac", Utf8Music + GbkHello + ".ogg",
                                       Utf8Music + Utf8Hello + ".ogg", GbkHello + "/a.mp3"}) {
            const int fd = ::open((root + file).constData(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0) << file.constData();
            ::close(fd);
        }
    }
    // Qt removes by text and cannot name what is not UTF-8.
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(root.toStdString(), error);
    }

    QTemporaryDir dir;
    QByteArray root;
};

TEST_F(LocalPath, FindsTheBytesOfEachPartShownReadable)
{
    struct Case {
        QString shown;    // below the root
        QByteArray local; // below the root
    };
    const Case cases[] = {
        {QStringLiteral("/音乐"), Utf8Music}, // as written, when it exists
        {QStringLiteral("/音乐/你好.ogg"), Utf8Music + Utf8Hello + ".ogg"},
        {QStringLiteral("/音乐/caf\uFFFD.flac"), GbkMusic + "/caf\xe9.flac"}, // past the UTF-8 twin
        {QStringLiteral("/你好/"), GbkHello + "/"},
        {QStringLiteral("/你好/a.mp3"), GbkHello + "/a.mp3"},
        {QStringLiteral("/你好/../你好/a.mp3"), GbkHello + "/.." + GbkHello + "/a.mp3"},
        // Nothing shown by that text: the text as it is, where nothing is found.
        {QStringLiteral("/音乐/gone.flac"), Utf8Music + "/gone.flac"},
        {QStringLiteral("/nowhere/caf\uFFFD.flac"), "/nowhere/caf\xef\xbf\xbd.flac"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localPathOf(dir.path() + c.shown), root + c.local) << c.shown.toStdString();
    EXPECT_EQ(localPathOf(QString()), QByteArray());
}

TEST_F(LocalPath, AFolderShownReadableIsListedByThatText)
{
    const QString shownFolder = dir.path() + QStringLiteral("/你好");
    const QVector<BriwserFileInfo> entries = listMediaFolder(shownFolder + QLatin1Char('/'));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.at(0).name, QStringLiteral("a.mp3"));
    EXPECT_EQ(entries.at(0).path, shownFolder + QStringLiteral("/a.mp3"));
    EXPECT_EQ(entries.at(0).pathBytes, root + GbkHello + "/a.mp3");
}

} // namespace
