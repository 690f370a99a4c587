// The library's play control with real files and the real player (output to
// the null sink): the update tick, the minute save, the end of a file by
// mode, remote play commands and resume at the saved minute.

#include "MediaSandbox.h"
#include "MusicBoxProbe.h"
#include "TestSupport.h"
#include "mediahost/media/MusicBox.h"
#include "mediahost/remote/QHttpServer.h"
#include "tests/mediahost/fixtures/AudioFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>
#include <random>

namespace {

constexpr const char* Uuid = "7777-AAAA";

class PlayControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        options.mediaRoot = box.mediaRoot();
        // Orders and counts of ticks are checked, not the designed delays.
        options.timings = quickTimings();
        box.setMount(MediaSandbox::mountLine("/dev/sda1", mp("sda1"), "CAR"));
    }

    QString mp(const QString& relative) const { return box.mediaRoot() + "/" + relative; }

    void tone(const QString& relative, double seconds, double frequency = 440)
    {
        QDir().mkpath(QFileInfo(mp(relative)).path());
        ASSERT_TRUE(fixtures::encodeTone(mp(relative).toStdString(), fixtures::Tone{frequency, seconds, 44100}));
    }

    // The library with the stick mounted as `device` and every file listed.
    std::unique_ptr<MusicBox> startLibrary(int files, const QString& device = QStringLiteral("sda1"))
    {
        box.setLsblk(MediaSandbox::lsblkLine(device, "vfat", "CAR", Uuid, mp(device)));
        box.setMount(MediaSandbox::mountLine("/dev/" + device, mp(device), "CAR"));
        server = new QHttpServer(box.mediaRoot());
        QObject::connect(server, &RemoteService::fieldChanged, server, [this](const QString& key) {
            if (key == QLatin1String("Currentlyname"))
                namesShown << server->field(key).toString();
        });
        auto lib = std::make_unique<MusicBox>(options, nullptr, server);
        minutes = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::DspsavesendTimerdata);
        started = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::UpdatePlayerInfor);
        fileInfos = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::UploadFeilInfo);
        EXPECT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() == files; }));
        return lib;
    }

    // Waits until the library stream plays `path`.
    static bool playing(MusicBox& lib, const QString& path)
    {
        return waitFor([&] {
            return probe(lib).current().filePath == path && probe(lib).player()->playerName() == QLatin1String("ZBplayer")
                && probe(lib).player()->stream() != 0 && probe(lib).player()->isStreamActive();
        });
    }

    std::vector<int> minutesWritten() const
    {
        std::vector<int> written;
        for (const QList<QVariant>& args : *minutes)
            written.push_back(args.at(0).value<PlayFileinfo>().minute);
        return written;
    }

    MediaSandbox box;
    HostOptions options;
    QHttpServer* server = nullptr; // owned by the library
    std::unique_ptr<QSignalSpy> minutes;
    std::unique_ptr<QSignalSpy> started;
    std::unique_ptr<QSignalSpy> fileInfos;
    QStringList namesShown; // every current-file name the remote was shown
};

TEST_F(PlayControl, TickReportsThePlayAndSavesEachMinuteThenZeroOnNext)
{
    tone("sda1/long.flac", 200);
    tone("sda1/next.flac", 30);
    auto lib = startLibrary(2);
    QSignalSpy beats(lib.get(), &MusicBox::Uploadheartbeat);
    ASSERT_TRUE(playing(*lib, mp("sda1/long.flac")));

    ASSERT_TRUE(waitFor([&] { return !beats.isEmpty() && beats.last().at(0).value<Heartbeat>().lengthSeconds == 200; }));
    const Heartbeat hb = beats.last().at(0).value<Heartbeat>();
    EXPECT_EQ(hb.trackNumber, 1u);
    EXPECT_EQ(hb.trackCount, 2u);
    EXPECT_EQ(server->field("Totaltime").toInt(), 200);
    EXPECT_EQ(server->field("TotalID").toInt(), 2);

    for (int minute = 1; minute <= 3; ++minute) {
        probe(*lib).player()->setStreamPosition(minute * 60 - 1);
        ASSERT_TRUE(waitFor([&] { return int(minutesWritten().size()) == minute; })) << minute;
        EXPECT_EQ(probe(*lib).savedMinute(), minute);
    }
    EXPECT_GE(server->field("Playbacktime").toInt(), 180);
    lib->NextSong();
    EXPECT_EQ(minutesWritten(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(probe(*lib).current().filePath, mp("sda1/next.flac"));
}

TEST_F(PlayControl, EndOfFileFollowsThePlayMode)
{
    tone("sda1/A/1.flac", 1, 440);
    tone("sda1/A/2.flac", 1, 523);
    tone("sda1/B/3.flac", 1, 659);
    auto lib = startLibrary(3);
    ASSERT_TRUE(playing(*lib, mp("sda1/A/1.flac")));

    // Mode 0: on to the next file, minute 0 written.
    ASSERT_TRUE(playing(*lib, mp("sda1/A/2.flac")));
    EXPECT_EQ(probe(*lib).currentIndex(), 1);
    EXPECT_FALSE(minutesWritten().empty());
    EXPECT_EQ(minutesWritten().back(), 0);

    // Mode 2: the file starts again.
    lib->setPlayMode(PlayModes::RepeatOne);
    const int startsBefore = started->size();
    ASSERT_TRUE(waitFor([&] { return started->size() > startsBefore; }));
    EXPECT_EQ(probe(*lib).current().filePath, mp("sda1/A/2.flac"));

    // Mode 3: the folder A loops back to its first file.
    lib->setPlayMode(PlayModes::FolderLoop);
    ASSERT_TRUE(waitFor([&] { return probe(*lib).current().filePath == mp("sda1/A/1.flac"); }));
}

TEST_F(PlayControl, RemoteCommandsPlayPathsAndStepWhileLongKeysMoveInTheFile)
{
    tone("sda1/a.flac", 30);
    tone("sda1/b.flac", 30);
    tone("sda1/c.flac", 30);
    auto lib = startLibrary(3);
    ASSERT_TRUE(playing(*lib, mp("sda1/a.flac")));
    const int startsBefore = started->size();

    emit server->SetPlaybackStatus(QStringLiteral("3"));
    emit server->SetPlaybackStatus(QString());
    EXPECT_EQ(started->size(), startsBefore);
    EXPECT_TRUE(minutesWritten().empty());

    emit server->SetPlaybackStatus(QStringLiteral("2"));
    EXPECT_EQ(probe(*lib).current().filePath, mp("sda1/b.flac"));
    emit server->SetPlaybackStatus(QStringLiteral("1"));
    EXPECT_EQ(probe(*lib).current().filePath, mp("sda1/a.flac"));

    emit server->SetPlayerFile(mp("sda1/c.flac"));
    EXPECT_EQ(probe(*lib).currentIndex(), 2);
    emit server->SetPlayerFile(mp("sda1/missing.flac"));
    EXPECT_EQ(probe(*lib).currentIndex(), 2);
    ASSERT_TRUE(playing(*lib, mp("sda1/c.flac")));

    // Long right key: 5 s forward; long left key: 5 s back.
    probe(*lib).player()->setStreamPosition(10);
    lib->FastForBack();
    EXPECT_NEAR(probe(*lib).player()->streamPosition(), 15.0, 1.0);
    lib->FastForWard();
    EXPECT_NEAR(probe(*lib).player()->streamPosition(), 10.0, 1.0);

    // The server knows the devices for its folder query of the media root.
    ASSERT_EQ(server->deviceList().size(), 1);
    EXPECT_EQ(server->deviceList().first().mountPoint, mp("sda1"));
}

TEST_F(PlayControl, ResumesOnAnotherMountPointAtTheSavedMinute)
{
    tone("sdb1/Live/concert.flac", 200);
    tone("sdb1/Live/encore.flac", 30);
    box.setLsblk(QString());
    server = new QHttpServer(box.mediaRoot());
    MusicBox lib(options, nullptr, server);
    // Saved while the stick was mounted as sda1.
    lib.setResumePoint(2, mp("sda1/Live/concert.flac"), Uuid);
    box.setLsblk(MediaSandbox::lsblkLine("sdb1", "vfat", "CAR", Uuid, mp("sdb1")));
    lib.updateUSBdeviceList();

    ASSERT_TRUE(playing(lib, mp("sdb1/Live/concert.flac")));
    // The seek follows the file's information, which a busy machine may deliver late.
    EXPECT_TRUE(waitFor([&] { return probe(lib).player()->streamPosition() >= 120.0; }));
    ASSERT_TRUE(waitFor([&] { return probe(lib).mediaList().size() == 2 && probe(lib).currentIndex() == 0; }));
    // The record written when the file started names the new mount point.
    QSignalSpy record(&lib, &MusicBox::DspsavesendFeildata);
    lib.NextSong();
    ASSERT_TRUE(waitFor([&] {
        return !record.isEmpty() && record.last().at(0).value<PlayFileinfo>().pathText() == mp("sdb1/Live/encore.flac");
    }));
    EXPECT_EQ(record.last().at(0).value<PlayFileinfo>().deviceIdText(), QString::fromLatin1(Uuid));
}

TEST_F(PlayControl, AResumedFileNotYetListedKeepsItsOwnResumeRecord)
{
    // The worker never lists a hidden folder: it stands for a file the walk
    // has not reached when the play delay ends.
    tone("sdb1/.later/concert.flac", 30);
    tone("sdb1/a.flac", 30);
    box.setLsblk(QString());
    MusicBox lib(options);
    QSignalSpy record(&lib, &MusicBox::DspsavesendFeildata);
    lib.setResumePoint(0, mp("sda1/.later/concert.flac"), Uuid);
    box.setLsblk(MediaSandbox::lsblkLine("sdb1", "vfat", "CAR", Uuid, mp("sdb1")));
    lib.updateUSBdeviceList();

    ASSERT_TRUE(playing(lib, mp("sdb1/.later/concert.flac")));
    ASSERT_EQ(probe(lib).mediaList().size(), 1);
    ASSERT_EQ(record.size(), 1);
    EXPECT_EQ(record.last().at(0).value<PlayFileinfo>().pathText(), mp("sdb1/.later/concert.flac"));
}

// A stick pulled and put back: its file goes on at the minute reached, the
// one last written to the DSP, not at the minute the DSP gave at start-up;
// on the library stream and on the external player alike.
class ResumeAfterPull : public PlayControl, public ::testing::WithParamInterface<const char*> {
protected:
    bool external() const { return QLatin1String(GetParam()) == QLatin1String("ogg"); }
    QString file(const char* name) const { return mp(QStringLiteral("sda1/%1.%2").arg(name, GetParam())); }

    void plug(MusicBox& lib, bool in)
    {
        box.setLsblk(in ? MediaSandbox::lsblkLine("sda1", "vfat", "CAR", Uuid, mp("sda1")) : QString());
        ASSERT_TRUE(MediaSandbox::scan(lib));
    }
    // Where the player is in `path` once it plays it on its engine and the
    // position has moved past `atLeast`.
    int positionIn(MusicBox& lib, const QString& path, int atLeast)
    {
        Player* player = probe(lib).player();
        int position = -1;
        EXPECT_TRUE(waitFor([&] {
            if (probe(lib).current().filePath != path)
                return false;
            if (external())
                position = player->engine() == PlayerEngine::External && player->mplayerPid() != 0
                    ? server->field("Playbacktime").toInt() : -1;
            else
                position = player->engine() == PlayerEngine::Library && player->isStreamActive()
                    ? int(player->streamPosition()) : -1;
            return position >= atLeast;
        })) << path.toStdString() << " at " << position;
        return position;
    }
    void moveTo(MusicBox& lib, int seconds)
    {
        if (external())
            probe(lib).player()->Playing_Setpos(seconds);
        else
            probe(lib).player()->setStreamPosition(seconds);
    }
};

TEST_P(ResumeAfterPull, GoesOnAtTheMinuteReached)
{
    // Long files at a low rate, quick to make.
    QDir().mkpath(mp("sda1"));
    for (const auto& [name, seconds] : {std::pair{"a", 200}, std::pair{"b", 150}})
        ASSERT_TRUE(fixtures::encodeTone(file(name).toStdString(), fixtures::Tone{440, double(seconds), 8000}));
    box.setLsblk(QString());
    server = new QHttpServer(box.mediaRoot());
    MusicBox lib(options, nullptr, server);
    minutes = std::make_unique<QSignalSpy>(&lib, &MusicBox::DspsavesendTimerdata);
    lib.setResumePoint(2, file("a"), Uuid);

    // At start-up, the DSP's minute.
    ASSERT_NO_FATAL_FAILURE(plug(lib, true));
    EXPECT_LT(positionIn(lib, file("a"), 120), 180);
    moveTo(lib, 3 * 60 + 5);
    ASSERT_TRUE(waitFor([&] { return !minutesWritten().empty() && minutesWritten().back() == 3; }));

    ASSERT_NO_FATAL_FAILURE(plug(lib, false));
    ASSERT_NO_FATAL_FAILURE(plug(lib, true));
    EXPECT_LT(positionIn(lib, file("a"), 180), 200);

    // The next file starts at minute 0, and comes back there.
    lib.NextSong();
    EXPECT_EQ(minutesWritten().back(), 0);
    positionIn(lib, file("b"), 3);
    ASSERT_NO_FATAL_FAILURE(plug(lib, false));
    ASSERT_NO_FATAL_FAILURE(plug(lib, true));
    EXPECT_LT(positionIn(lib, file("b"), 1), 60);
}

INSTANTIATE_TEST_SUITE_P(Engines, ResumeAfterPull, ::testing::Values("flac", "ogg"));

TEST_F(PlayControl, TheExternalPlayerAtItsEndMovesOn)
{
    tone("sda1/1.ogg", 60);
    tone("sda1/2.flac", 30);
    auto lib = startLibrary(2);
    Player* player = probe(*lib).player();
    ASSERT_TRUE(waitFor([&] {
        return probe(*lib).current().filePath == mp("sda1/1.ogg") && player->playerName() == QLatin1String("Mplayer")
            && server->field("Totaltime").toInt() == 60 && server->field("Playbacktime").toInt() >= 3;
    })); // its position answers arrive: the playing process runs
    player->Playing_Setpos(58);
    ASSERT_TRUE(playing(*lib, mp("sda1/2.flac")));
    EXPECT_EQ(probe(*lib).currentIndex(), 1);
    EXPECT_EQ(minutesWritten().back(), 0);
}

// Short files played to their natural end (no seek) on the external player:
// its last position answer may be far below 100 %, but the process exits, and
// that ends the file. Each moves on within a few seconds of its end.
TEST_F(PlayControl, ShortFilesOnTheExternalPlayerMoveOnWhenThePlayerExits)
{
    const int lengths[] = {1, 2, 3};
    for (int seconds : lengths)
        tone(QStringLiteral("sda1/%1.ogg").arg(seconds), seconds);
    tone("sda1/4.flac", 30);
    auto lib = startLibrary(4);
    for (int seconds : lengths) {
        const QString path = mp(QStringLiteral("sda1/%1.ogg").arg(seconds));
        ASSERT_TRUE(waitFor([&] {
            return probe(*lib).current().filePath == path && probe(*lib).player()->playerName() == QLatin1String("Mplayer")
                && probe(*lib).player()->mplayerPid() != 0;
        })) << seconds;
        QElapsedTimer sincePlayerStarted;
        sincePlayerStarted.start();
        ASSERT_TRUE(waitFor([&] { return probe(*lib).current().filePath != path; })) << seconds;
        EXPECT_LT(sincePlayerStarted.elapsed(), (seconds + 8) * 1000) << seconds;
    }
    EXPECT_TRUE(playing(*lib, mp("sda1/4.flac")));
    EXPECT_EQ(probe(*lib).currentIndex(), 3);
}

// A stick whose first file is damaged and whose second is good.
struct DamagedFile {
    const char* name;
    const char* file;     // the damaged file ("1-" sorts it first)
    int truncatedPercent; // >0: a 12 s tone cut to that share of its bytes (plays a while)
    enum Content { Truncated, Empty, HeaderOnly, RandomBytes, Folder, CapitalMp3 } content;
};

void PrintTo(const DamagedFile& c, std::ostream* os) { *os << c.name; }

const DamagedFile kDamaged[] = {
    {"truncatedFlac", "1-bad.flac", 25, DamagedFile::Truncated},
    {"truncatedMp3", "1-bad.mp3", 25, DamagedFile::Truncated},
    {"truncatedOgg", "1-bad.ogg", 25, DamagedFile::Truncated},
    {"truncatedWav", "1-bad.wav", 25, DamagedFile::Truncated},
    {"zeroBytes", "1-bad.flac", 0, DamagedFile::Empty},
    {"headerOnlyFlac", "1-bad.flac", 0, DamagedFile::HeaderOnly},
    {"headerOnlyOgg", "1-bad.ogg", 0, DamagedFile::HeaderOnly},
    {"randomBytes", "1-bad.mp3", 0, DamagedFile::RandomBytes},
    {"folderNamedLikeASong", "1-bad.flac", 0, DamagedFile::Folder},
    {"mp3NamedInCapitals", "1-bad.MP3", 0, DamagedFile::CapitalMp3},
};

// "fLaC" and its metadata blocks (each: last-flag and type, 24-bit length).
qint64 flacHeaderSize(const QByteArray& bytes)
{
    qint64 at = 4;
    while (at + 4 <= bytes.size()) {
        const bool last = quint8(bytes[int(at)]) & 0x80;
        at += 4 + ((quint8(bytes[int(at) + 1]) << 16) | (quint8(bytes[int(at) + 2]) << 8) | quint8(bytes[int(at) + 3]));
        if (last)
            return at;
    }
    return 0;
}

// The pages whose granule position is 0: Vorbis's three header packets.
qint64 oggHeaderSize(const QByteArray& bytes)
{
    qint64 at = 0;
    while (at + 27 <= bytes.size() && bytes.mid(int(at), 4) == "OggS") {
        qint64 granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | quint8(bytes[int(at) + 6 + i]);
        if (granule != 0)
            return at;
        const int segments = quint8(bytes[int(at) + 26]);
        qint64 body = 0;
        for (int i = 0; i < segments && at + 27 + i < bytes.size(); ++i)
            body += quint8(bytes[int(at) + 27 + i]);
        at += 27 + segments + body;
    }
    return 0;
}

class DamagedFiles : public PlayControl, public ::testing::WithParamInterface<DamagedFile> {
protected:
    bool makeDamaged(const DamagedFile& c)
    {
        const QString path = mp(QStringLiteral("sda1/") + c.file);
        const std::string target = path.toStdString();
        const QString whole = box.mediaRoot() + "/whole." + QFileInfo(path).suffix().toLower();
        QDir().mkpath(mp("sda1"));
        switch (c.content) {
        case DamagedFile::Truncated:
        case DamagedFile::HeaderOnly: {
            if (!fixtures::encodeTone(whole.toStdString(), {440, 12, 44100}))
                return false;
            QFile file(whole);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray bytes = file.readAll();
            const qint64 keep = c.content == DamagedFile::Truncated ? bytes.size() * c.truncatedPercent / 100
                : path.endsWith(".ogg")                             ? oggHeaderSize(bytes)
                                                                    : flacHeaderSize(bytes);
            return keep > 0 && fixtures::truncateCopy(whole.toStdString(), target, size_t(keep));
        }
        case DamagedFile::Empty:
            return fixtures::writeBytes(target, {});
        case DamagedFile::RandomBytes: {
            std::mt19937 random(14);
            std::vector<uint8_t> bytes(64 * 1024);
            for (uint8_t& b : bytes)
                b = uint8_t(random());
            return fixtures::writeBytes(target, bytes);
        }
        case DamagedFile::Folder:
            return QDir().mkpath(path);
        case DamagedFile::CapitalMp3: // the engine table has no engine for it
            return fixtures::encodeTone(whole.toStdString(), {440, 3, 44100}) && QFile::copy(whole, path);
        }
        return false;
    }
};

// The damaged file never stalls playback: a truncated one plays what it has
// and ends; one that cannot be played at all is skipped after the play delay
// and never shown as the current file, to the links or the remote. The good
// file then plays.
TEST_P(DamagedFiles, AreFollowedByTheNextFile)
{
    const DamagedFile& c = GetParam();
    ASSERT_TRUE(makeDamaged(c));
    tone("sda1/2-good.flac", 30);
    auto lib = startLibrary(c.content == DamagedFile::Folder ? 1 : 2);
    ASSERT_TRUE(playing(*lib, mp("sda1/2-good.flac")));
    EXPECT_EQ(probe(*lib).currentIndex(), c.content == DamagedFile::Folder ? 0 : 1);
    bool badShown = false;
    for (const QList<QVariant>& args : *fileInfos) {
        const CurfileInfo info = args.at(0).value<CurfileInfo>();
        badShown = badShown || utf16Text(info.name, info.nameUnits()) == QLatin1String(c.file);
    }
    EXPECT_EQ(badShown, c.content == DamagedFile::Truncated);
    // Its sound decodes; only the engine table has no engine for it, which
    // shows once the tag query has named the decoder.
    if (c.content != DamagedFile::CapitalMp3) {
        EXPECT_EQ(namesShown.contains(QLatin1String(c.file)), c.content == DamagedFile::Truncated)
            << namesShown.join(QLatin1Char('|')).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, DamagedFiles, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamagedFile>& i) { return std::string(i.param.name); });

TEST_F(PlayControl, AListOfUnplayableFilesIsTriedOnceRoundThenPlaybackStops)
{
    QDir().mkpath(mp("sda1"));
    for (const char* name : {"a.flac", "b.mp3", "c.ogg"})
        ASSERT_TRUE(fixtures::writeBytes(mp(QStringLiteral("sda1/") + name).toStdString(), {}));
    auto lib = startLibrary(3);
    ASSERT_TRUE(waitFor([&] { return started->size() == 3 && !probe(*lib).player()->isPlaying(); }));
    // Longer than a play delay and a skip: nothing more is tried.
    spin(options.timings.library.playDelayMs * 3);
    EXPECT_EQ(started->size(), 3);
    EXPECT_EQ(server->field("Currentlyname").toString(), QString());
    EXPECT_EQ(server->field("Playbacktime").toInt(), 0);

    // A key still tries the next file.
    lib->NextSong();
    EXPECT_EQ(started->size(), 4);
}

} // namespace
