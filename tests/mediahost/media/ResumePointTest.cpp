// The resume point: the kept path found again under whichever directory its
// device is mounted at this time, the minute sought once, the records sent.
#include "mediahost/media/ResumePoint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ResumePoint, FindsTheKeptFileUnderTheDevicesNewMountPoint)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString mount = root.filePath(QStringLiteral("sdb1"));
    ASSERT_TRUE(QDir().mkpath(mount + QStringLiteral("/Pop/Live")));
    QFile song(mount + QStringLiteral("/Pop/Live/a b.flac"));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    const Deviceinformation device{"sdb1", "vfat", "CAR", "U-1", mount};

    struct Case {
        const char* kept; // below the media root
        bool found;
    };
    const Case cases[] = {
        {"/sda1/Pop/Live/a b.flac", true}, // mounted at sda1 when it was kept
        {"/sdb1/Pop/Live/a b.flac", true},
        {"/sda1/Pop/Live/gone.flac", false},
        {"/sda1", false}, // no file below the device's directory
        {"", false},
    };
    for (const Case& c : cases) {
        ResumePoint resume(root.path());
        const QString kept = *c.kept ? root.path() + QLatin1String(c.kept) : QString();
        resume.set(3, kept, QStringLiteral("U-1"));
        const std::optional<MediaObjectInfo> file = resume.takeFileOn(device);
        ASSERT_EQ(file.has_value(), c.found) << c.kept;
        EXPECT_EQ(resume.takeSeek().has_value(), c.found) << c.kept;
        if (!file)
            continue;
        EXPECT_EQ(*file, (MediaObjectInfo{"a b.flac", song.fileName(), "flac", "U-1"}));
    }
}

TEST(ResumePoint, SeeksToTheKeptMinuteOnceAndKeepsWhatStarts)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("sda1"))));
    QFile song(root.filePath(QStringLiteral("sda1/x.mp3")));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));

    ResumePoint resume(root.path());
    resume.set(7, song.fileName(), QStringLiteral("U-2"));
    EXPECT_FALSE(resume.takeSeek()); // nothing taken yet
    ASSERT_TRUE(resume.takeFileOn({"sda1", "vfat", "", "U-2", root.filePath(QStringLiteral("sda1"))}));
    EXPECT_EQ(resume.takeSeek(), 7 * 60);
    EXPECT_FALSE(resume.takeSeek());

    const PlayFileinfo& started = resume.fileStarted({"y.mp3", "/m/sdc1/y.mp3", "mp3", "U-3"});
    EXPECT_EQ(started.pathText(), QStringLiteral("/m/sdc1/y.mp3"));
    EXPECT_EQ(started.deviceIdText(), QStringLiteral("U-3"));
    EXPECT_EQ(started.minute, 7);
    EXPECT_EQ(resume.deviceId(), QStringLiteral("U-3"));

    EXPECT_FALSE(resume.positionReached(7 * 60 + 30)); // still the kept minute
    const std::optional<PlayFileinfo> next = resume.positionReached(8 * 60);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->minute, 8);
    EXPECT_EQ(resume.savedMinute(), 8);
    EXPECT_EQ(resume.minuteZero().minute, 0);
    EXPECT_EQ(resume.savedMinute(), 0);
}

// Once files have played, a later arrival of the stick seeks to the minute
// last written, not to the one the DSP gave at start-up.
TEST(ResumePoint, ALaterArrivalSeeksToTheMinuteLastWritten)
{
    QTemporaryDir root;
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("sda1"))));
    QFile song(root.filePath(QStringLiteral("sda1/x.mp3")));
    ASSERT_TRUE(song.open(QIODevice::WriteOnly));
    const Deviceinformation stick{"sda1", "vfat", "", "U-2", root.filePath(QStringLiteral("sda1"))};
    const MediaObjectInfo x{"x.mp3", song.fileName(), "mp3", "U-2"};

    ResumePoint resume(root.path());
    resume.set(2, song.fileName(), QStringLiteral("U-2"));
    ASSERT_TRUE(resume.takeFileOn(stick));
    EXPECT_EQ(resume.takeSeek(), 2 * 60);

    resume.fileStarted(x);
    resume.minuteZero();
    ASSERT_TRUE(resume.takeFileOn(stick));
    EXPECT_EQ(resume.takeSeek(), 0);

    resume.fileStarted(x);
    ASSERT_TRUE(resume.positionReached(65));
    ASSERT_TRUE(resume.takeFileOn(stick));
    EXPECT_EQ(resume.takeSeek(), 60);
}

// The kept path is the text the file was shown by; on the stick its folder
// is GBK and its name Latin-1.
TEST(ResumePoint, FindsAKeptFileWhoseNamesAreNotUtf8)
{
    QTemporaryDir root;
    const QByteArray folder = QFile::encodeName(root.filePath(QStringLiteral("sda1"))) + "/\xd2\xf4\xc0\xd6";
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("sda1"))));
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const int fd = ::open((folder + "/caf\xe9.flac").constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    ResumePoint resume(root.path());
    resume.set(2, root.filePath(QStringLiteral("sda1/音乐/caf\uFFFD.flac")), QStringLiteral("U-4"));
    const std::optional<MediaObjectInfo> file =
        resume.takeFileOn({"sdb1", "vfat", "", "U-4", root.filePath(QStringLiteral("sda1"))});
    std::error_code error;
    std::filesystem::remove_all(QFile::encodeName(root.path()).toStdString(), error);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filePath, root.filePath(QStringLiteral("sda1/音乐/caf\uFFFD.flac")));
    EXPECT_EQ(file->localPath(), folder + "/caf\xe9.flac");
}

} // namespace
