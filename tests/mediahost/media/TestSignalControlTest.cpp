// Test signals in place of music, with real files and the real player (the
// null sink): what shows while one plays, what ends it, and the file that
// comes back where it was.

#include "MediaSandbox.h"
#include "MusicBoxProbe.h"
#include "TestSupport.h"
#include "mediahost/core/StateKeys.h"
#include "mediahost/media/MusicBox.h"
#include "mediahost/remote/QHttpServer.h"
#include "tests/mediahost/fixtures/AudioFixtures.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr const char* StickA = "5151-AAAA";
constexpr const char* StickB = "5151-BBBB";
constexpr int RenewalMs = 1500;

class TestSignalControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        options.mediaRoot = box.mediaRoot();
        options.timings = quickTimings();
        options.timings.library.testSignalRenewalMs = RenewalMs;
        tone("sda1/long.flac", 200, 440);
        tone("sda1/next.flac", 30, 523);
        tone("sdb1/other.flac", 30, 659);
        plug(true);
        server = new QHttpServer(box.mediaRoot());
        lib = std::make_unique<MusicBox>(options, nullptr, server);
        beats = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::Uploadheartbeat);
        fileInfos = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::UploadFeilInfo);
        ASSERT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() == 3; }));
        ASSERT_TRUE(playing(long_));
    }

    QString mp(const QString& relative) const { return box.mediaRoot() + "/" + relative; }
    void tone(const QString& relative, double seconds, double frequency)
    {
        QDir().mkpath(QFileInfo(mp(relative)).path());
        ASSERT_TRUE(fixtures::encodeTone(mp(relative).toStdString(), fixtures::Tone{frequency, seconds, 44100}));
    }
    // Stick A always; stick B when `withB`.
    void plug(bool withB)
    {
        QString lsblk = MediaSandbox::lsblkLine("sda1", "vfat", "CAR", StickA, mp("sda1"));
        QString mount = MediaSandbox::mountLine("/dev/sda1", mp("sda1"), "CAR");
        if (withB) {
            lsblk += MediaSandbox::lsblkLine("sdb1", "vfat", "MORE", StickB, mp("sdb1"));
            mount += MediaSandbox::mountLine("/dev/sdb1", mp("sdb1"), "MORE");
        }
        box.setLsblk(lsblk);
        box.setMount(mount);
    }

    bool playing(const QString& path)
    {
        return waitFor([&] {
            Player* p = probe(*lib).player();
            return probe(*lib).current().filePath == path && p->playerName() == QLatin1String("ZBplayer")
                && p->stream() != 0 && p->isStreamActive();
        });
    }
    QString field(QLatin1String key) const { return server->field(key).toString(); }
    bool testSignalShown() const { return !field(StateKey::Testsignal).isEmpty(); }

    // Moves the music to `seconds` and starts a sweep once the position shows.
    void sweepAt(int seconds)
    {
        ASSERT_TRUE(probe(*lib).player()->setStreamPosition(seconds));
        ASSERT_TRUE(waitFor([&] { return server->field(StateKey::Playbacktime).toInt() >= seconds; }));
        server->execute(QStringLiteral("/R4/Set/Testsignal/sweep/:1:-20"));
        ASSERT_EQ(field(StateKey::Testsignal), QStringLiteral("sweep"));
    }

    MediaSandbox box;
    HostOptions options;
    QHttpServer* server = nullptr; // owned by the library
    std::unique_ptr<MusicBox> lib;
    std::unique_ptr<QSignalSpy> beats;
    std::unique_ptr<QSignalSpy> fileInfos;
    const QString long_ = mp("sda1/long.flac");
};

TEST_F(TestSignalControl, ReplacesTheMusicIsShownAndTheFileComesBackWhereItWas)
{
    ASSERT_NO_FATAL_FAILURE(sweepAt(42));
    // The music has stopped; the remote, the panel and the DSP are told.
    EXPECT_EQ(probe(*lib).player()->stream(), 0u);
    EXPECT_FALSE(probe(*lib).player()->isPlaying());
    EXPECT_TRUE(lib->isPlayerRunning());
    EXPECT_EQ(field(StateKey::Currentlyname), QStringLiteral("Test signal: sweep 1 s -20 dBFS"));
    const CurfileInfo shown = fileInfos->last().at(0).value<CurfileInfo>();
    EXPECT_EQ(utf16Text(shown.name, shown.nameUnits()), field(StateKey::Currentlyname));
    ASSERT_TRUE(waitFor([&] {
        const Heartbeat hb = beats->last().at(0).value<Heartbeat>();
        return hb.lengthSeconds == 3 && hb.trackNumber == 0; // 0.75 + 1 + 1 s, rounded
    }));

    // The same command again starts it anew; stop brings the file back at 42 s.
    server->execute(QStringLiteral("/R4/Set/Testsignal/sweep/:1:-20"));
    server->execute(QStringLiteral("/R4/Set/Testsignal/stop"));
    EXPECT_FALSE(testSignalShown());
    ASSERT_TRUE(playing(long_));
    ASSERT_TRUE(waitFor([&] { return server->field(StateKey::Playbacktime).toInt() >= 42; }));
    EXPECT_LT(server->field(StateKey::Playbacktime).toInt(), 50);
    EXPECT_EQ(field(StateKey::Currentlyname), QStringLiteral("long.flac"));
}

TEST_F(TestSignalControl, APlayCommandEndsItAndPlaysWhatItAsks)
{
    for (const char* command : {"/R4/Set/Playbackstatus/2", "/R4/Set/File"}) {
        ASSERT_NO_FATAL_FAILURE(sweepAt(5));
        const QString path = QString::fromUtf8(command).endsWith(QLatin1String("File")) ? mp("sdb1/other.flac") : QString();
        server->execute(path.isEmpty() ? QString::fromUtf8(command) : QString::fromUtf8(command) + path);
        EXPECT_FALSE(testSignalShown()) << command;
        ASSERT_TRUE(playing(path.isEmpty() ? mp("sda1/next.flac") : path)) << command;
        lib->SetplayTackPath(long_);
        ASSERT_TRUE(playing(long_));
    }
    // A key does it too.
    ASSERT_NO_FATAL_FAILURE(sweepAt(5));
    lib->LastSong();
    EXPECT_FALSE(testSignalShown());
    EXPECT_TRUE(playing(mp("sdb1/other.flac")) || playing(mp("sda1/next.flac")));
}

TEST_F(TestSignalControl, AStickPullEndsItTheFileComesBackUnlessItWasOnThatStick)
{
    ASSERT_NO_FATAL_FAILURE(sweepAt(30));
    plug(false); // stick B pulled: the file on A comes back
    ASSERT_TRUE(MediaSandbox::scan(*lib));
    EXPECT_FALSE(testSignalShown());
    ASSERT_TRUE(playing(long_));
    ASSERT_TRUE(waitFor([&] { return server->field(StateKey::Playbacktime).toInt() >= 30; }));

    ASSERT_NO_FATAL_FAILURE(sweepAt(30));
    box.setLsblk(QString());
    box.setMount(QString());
    ASSERT_TRUE(MediaSandbox::scan(*lib));
    EXPECT_FALSE(testSignalShown());
    EXPECT_EQ(probe(*lib).player()->stream(), 0u);
    EXPECT_TRUE(field(StateKey::Currentlyname).isEmpty());
}

TEST_F(TestSignalControl, EndsWithoutARenewalInTimeAndARenewalKeepsItGoing)
{
    QElapsedTimer clock;
    ASSERT_NO_FATAL_FAILURE(sweepAt(10));
    clock.start();
    ASSERT_TRUE(waitFor([&] { return !testSignalShown(); }, 10000));
    EXPECT_GE(clock.elapsed(), RenewalMs - 100);
    ASSERT_TRUE(playing(long_));

    ASSERT_NO_FATAL_FAILURE(sweepAt(10));
    clock.restart();
    // Renewed at 1 s, it lasts past the first deadline and ends a full wait later.
    ASSERT_TRUE(waitFor([&] { return clock.elapsed() >= 1000; }));
    server->execute(QStringLiteral("/R4/Set/Testsignal/renew"));
    ASSERT_TRUE(waitFor([&] { return clock.elapsed() >= RenewalMs + 300; }));
    EXPECT_TRUE(testSignalShown());
    ASSERT_TRUE(waitFor([&] { return !testSignalShown(); }, 10000));
    EXPECT_GE(clock.elapsed(), 1000 + RenewalMs - 100);
    EXPECT_TRUE(playing(long_));
}

TEST_F(TestSignalControl, ThePlayRulePausesAndResumesItAndARefusedSignalLeavesTheMusic)
{
    ASSERT_NO_FATAL_FAILURE(sweepAt(5));
    lib->togglePlayer();
    EXPECT_FALSE(lib->isPlayerRunning());
    lib->togglePlayer();
    EXPECT_TRUE(lib->isPlayerRunning());
    lib->stopTestSignal();
    ASSERT_TRUE(playing(long_));

    // A level above the cap is refused by the library too: the music stays.
    TestSignalRequest tooLoud{TestSignalRequest::Kind::Sweep, 3, -5, 0};
    lib->playTestSignal(tooLoud);
    EXPECT_FALSE(testSignalShown());
    EXPECT_TRUE(playing(long_));
}

} // namespace
