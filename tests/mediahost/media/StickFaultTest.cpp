// Sticks that misbehave, with real files and folders, the real player (null
// sink) and the command server on a real socket: pulled while the worker walks
// them or while a file plays, and files whose names or contents are odd.
// Whatever happens, the list, the player, what the links are sent and the
// remote's answers end in the designed state.

#include "MediaSandbox.h"
#include "MusicBoxProbe.h"
#include "TestSupport.h"
#include "mediahost/media/MusicBox.h"
#include "mediahost/remote/QHttpServer.h"
#include "mediahost/protocol/RemoteAnswer.h"
#include "tests/mediahost/fixtures/AudioFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Uuid = "5AFE-0001";

class StickFault : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        // What is checked is an order of events, not the designed delays.
        options.timings = quickTimings();
    }

    QString mp(const QString& relative) const { return box.mediaRoot() + "/" + relative; }
    void tone(const QString& relative, double seconds)
    {
        QDir().mkpath(QFileInfo(mp(relative)).path());
        ASSERT_TRUE(fixtures::encodeTone(mp(relative).toStdString(), fixtures::Tone{440, seconds, 44100}));
    }
    void plugIn()
    {
        box.setLsblk(MediaSandbox::lsblkLine("sda1", "vfat", "CAR", Uuid, mp("sda1")));
        box.setMount(MediaSandbox::mountLine("/dev/sda1", mp("sda1"), "CAR"));
    }
    void pull(bool removeFiles)
    {
        box.setLsblk(QString());
        box.setMount(QString());
        if (removeFiles)
            QDir(mp("sda1")).removeRecursively();
    }
    void startLibrary()
    {
        server = new QHttpServer(box.mediaRoot());
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        lib = std::make_unique<MusicBox>(options, nullptr, server);
        devices = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::UpateSerialDeviceinfor);
        beats = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::Uploadheartbeat);
        fileInfos = std::make_unique<QSignalSpy>(lib.get(), &MusicBox::UploadFeilInfo);
    }
    bool filesOfTheStickListed() const
    {
        const QVector<MediaObjectInfo>& list = probe(*lib).mediaList();
        return std::any_of(list.begin(), list.end(), [](const MediaObjectInfo& m) { return m.deviceUuid == Uuid; });
    }

    // The remote's whole answer to `request` as a client reads it, or nothing.
    QByteArray ask(const QByteArray& request, RemoteCommandKind kind)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        if (!socket.waitForConnected(WaitMs))
            return {};
        socket.write(request);
        QByteArray answer;
        waitFor([&] {
            answer += socket.readAll();
            return RemoteAnswer::isComplete(kind, answer);
        }, 10000);
        return answer;
    }
    // The state object; ASSERTs it is well-formed JSON.
    QJsonObject currentData()
    {
        const QByteArray head = "/R4/Get/Currentdata ";
        const QByteArray answer = ask(head.chopped(1), RemoteCommandKind::Currentdata);
        EXPECT_TRUE(answer.startsWith(head)) << answer.constData();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.mid(head.size()), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << answer.constData();
        return doc.object();
    }
    // The entries of a folder or search answer; ASSERTs they are well-formed JSON.
    QJsonArray entries(const QByteArray& request, RemoteCommandKind kind, int head)
    {
        const QByteArray answer = ask(request, kind);
        EXPECT_TRUE(answer.endsWith("]]]")) << answer.constData();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(answer.mid(head + 3, answer.size() - head - 6), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << answer.constData();
        return doc.array();
    }
    // Sends `request` on a connection of its own; true once the server has taken it.
    bool tell(const QByteArray& request)
    {
        QSignalSpy taken(server, &QHttpServer::requestReceived);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        if (!socket.waitForConnected(WaitMs))
            return false;
        socket.write(request);
        return waitFor([&] { return !taken.isEmpty(); });
    }
    QJsonArray folder(const QString& path)
    {
        return entries("/R4/Get/Folder" + path.toUtf8() + "/", RemoteCommandKind::Folder, 0);
    }

    MediaSandbox box;
    HostOptions options;
    QHttpServer* server = nullptr; // owned by the library
    std::unique_ptr<MusicBox> lib;
    std::unique_ptr<QSignalSpy> devices;
    std::unique_ptr<QSignalSpy> beats;
    std::unique_ptr<QSignalSpy> fileInfos;
};

// ---- pulled ------------------------------------------------------------------------

struct Pull {
    const char* name;
    enum When { WhileWalking, WhilePlayingTheLibraryStream, WhilePlayingTheExternalPlayer } when;
};

void PrintTo(const Pull& p, std::ostream* os) { *os << p.name; }

const Pull kPulls[] = {
    {"whileWalking", Pull::WhileWalking},
    {"whilePlayingTheLibraryStream", Pull::WhilePlayingTheLibraryStream},
    {"whilePlayingTheExternalPlayer", Pull::WhilePlayingTheExternalPlayer},
};

class StickFaultPulled : public StickFault, public ::testing::WithParamInterface<Pull> {};

// The stick's files leave the list for good (none of a walk still under way
// comes back), the player is no longer running it, the links and the remote
// hear of no device and no files; put back, it is listed once. While playing,
// the second of its two files plays, so a stale number would show.
TEST_P(StickFaultPulled, LeavesNoTraceAndComesBackWhole)
{
    const Pull::When when = GetParam().when;
    const QString suffix = when == Pull::WhilePlayingTheExternalPlayer ? ".ogg" : ".flac";
    const auto toneFiles = [&] {
        for (const char* name : {"sda1/a", "sda1/b"})
            ASSERT_NO_FATAL_FAILURE(tone(name + suffix, 20));
    };
    int files = 2;
    if (when == Pull::WhileWalking) {
        // Enough folders that the walk is still sending when the pull is applied.
        for (int f = 0; f < 100; ++f)
            for (int i = 0; i < 20; ++i)
                box.touch(QStringLiteral("sda1/f%1/%2.mp3").arg(f, 3, 10, QChar('0')).arg(i));
        files = 100 * 20;
    } else {
        ASSERT_NO_FATAL_FAILURE(toneFiles());
    }
    plugIn();
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    Player* player = probe(*lib).player();
    if (when == Pull::WhileWalking) {
        ASSERT_TRUE(waitFor([&] { return !probe(*lib).mediaList().isEmpty(); }));
    } else {
        const PlayerEngine engine =
            when == Pull::WhilePlayingTheExternalPlayer ? PlayerEngine::External : PlayerEngine::Library;
        ASSERT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() == 2 && player->engine() == engine; }));
        lib->NextSong();
        // For mplayer: its position answers arrive, so the playing process runs.
        ASSERT_TRUE(waitFor([&] {
            return player->engine() == engine && player->isPlaying() && beats->size() > 0
                && beats->last().at(0).value<Heartbeat>().trackNumber == 2
                && beats->last().at(0).value<Heartbeat>().trackCount == 2 && server->field("CurrentlyID").toInt() == 2
                && (engine == PlayerEngine::Library || (player->mplayerPid() != 0 && server->field("Playbacktime").toInt() >= 2));
        }));
    }

    pull(true);
    ASSERT_TRUE(MediaSandbox::scan(*lib));
    const qint64 frozenPid = player->isFrozen() ? player->mplayerPid() : 0;
    EXPECT_EQ(frozenPid != 0, when == Pull::WhilePlayingTheExternalPlayer);
    const bool walkingAtThePull = probe(*lib).isWalking();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(probe(*lib).currentIndex(), 0);
    if (when != Pull::WhileWalking) {
        // Nothing of the pulled file shows, at once and on every tick after.
        for (int check = 0; check < 2; ++check) {
            const QJsonObject state = currentData();
            for (const char* key : {"Currentlyname", "Currentlypath", "Albumname", "Artistname", "Currentlydecoder"})
                EXPECT_EQ(state.value(key).toString(), QString()) << key;
            for (const char* key : {"CurrentlyID", "TotalID", "Playbacktime", "Totaltime"})
                EXPECT_EQ(state.value(key).toInt(), 0) << key;
            spin(3 * options.timings.library.updateTickMs);
        }
        // The links' record and heartbeat too: no file, none of none.
        EXPECT_EQ(fileInfos->last().at(0).value<CurfileInfo>().nameUnits(), 0);
        const Heartbeat beat = beats->last().at(0).value<Heartbeat>();
        EXPECT_EQ(beat.trackNumber, 0u);
        EXPECT_EQ(beat.trackCount, 0u);
        EXPECT_EQ(beat.lengthSeconds, 0u);
    }
    // Whatever the worker still sends of the stick is not listed.
    ASSERT_TRUE(waitFor([&] { return !probe(*lib).isWalking(); }));
    ASSERT_TRUE(deliverPosted(lib.get())); // its last batches, queued to this thread
    EXPECT_FALSE(filesOfTheStickListed()) << probe(*lib).mediaList().size() << " files, walking at the pull: "
                                          << walkingAtThePull;
    EXPECT_TRUE(probe(*lib).deviceList().isEmpty());
    ASSERT_FALSE(devices->isEmpty());
    EXPECT_TRUE(devices->last().at(0).value<QList<Deviceinformation>>().isEmpty());
    EXPECT_TRUE(folder(box.mediaRoot()).isEmpty());
    EXPECT_TRUE(ask("/R4/Get/Search/", RemoteCommandKind::Search).isEmpty()); // an empty list has no answer
    if (player->engine() != PlayerEngine::None) {
        // While the player still holds the file, each tick says the list is empty.
        ASSERT_TRUE(waitFor([&] { return currentData().value("TotalID").toInt() == 0; }));
        EXPECT_EQ(beats->last().at(0).value<Heartbeat>().trackCount, 0u);
    }

    // Put back: walked again, every file once.
    if (when == Pull::WhileWalking) {
        for (int f = 0; f < 100; ++f)
            for (int i = 0; i < 20; ++i)
                box.touch(QStringLiteral("sda1/f%1/%2.mp3").arg(f, 3, 10, QChar('0')).arg(i));
    } else {
        ASSERT_NO_FATAL_FAILURE(toneFiles());
    }
    plugIn();
    ASSERT_TRUE(MediaSandbox::scan(*lib));
    ASSERT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() >= files && !probe(*lib).isWalking(); }));
    ASSERT_TRUE(deliverPosted(lib.get()));
    EXPECT_EQ(probe(*lib).mediaList().size(), files);
    EXPECT_EQ(entries("/R4/Get/Search/", RemoteCommandKind::Search, 15).size(), files);
    if (frozenPid) {
        // The next file's mplayer replaces the one stopped for the pull, which ends.
        lib->NextSong();
        ASSERT_TRUE(waitFor([&] { return player->mplayerPid() != 0 && player->mplayerPid() != frozenPid; }));
        EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(frozenPid)); }));
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickFaultPulled, ::testing::ValuesIn(kPulls),
                         [](const ::testing::TestParamInfo<Pull>& i) { return std::string(i.param.name); });

// A batch the worker sent before the pull but that reaches the library after
// it: the order a busy main thread sees whenever the pull lands mid-walk.
TEST_F(StickFault, ABatchArrivingAfterThePullIsNotListed)
{
    box.touch("sda1/a.mp3");
    plugIn();
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    ASSERT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() == 1 && !probe(*lib).isWalking(); }));
    pull(true);
    ASSERT_TRUE(MediaSandbox::scan(*lib));
    lib->RecmediaInfo({{"b.mp3", mp("sda1/b.mp3"), "mp3", Uuid}});
    lib->RecmedieOver(Uuid);
    EXPECT_TRUE(probe(*lib).mediaList().isEmpty());
}

// ---- odd files -----------------------------------------------------------------------

struct OddFile {
    const char* name;
    QByteArray fileName; // as bytes on the stick; "1-" sorts it before the good file
    enum Kind { Song, Pipe, Unreadable, Folder } kind;
    bool listed;
    bool plays;
};

void PrintTo(const OddFile& o, std::ostream* os) { *os << o.name; }

const OddFile kOddFiles[] = {
    {"nameWithANewline", "1-two\nlines.flac", OddFile::Song, true, true},
    {"nameWithAFakeMplayerAnswer", "1-x\nANS_LENGTH=9999\nANS_AUDIO_SAMPLES='8000 Hz, 1 ch'.ogg", OddFile::Song, true, true},
    {"nameWithQuotesAndBackslashes", "1-say \"hi\" \\ 'there' {[]}.flac", OddFile::Song, true, true},
    // Neither UTF-8 nor GBK: shown with U+FFFD, opened by its bytes.
    {"nameNotUtf8", "1-caf\xe9 \xff\xfe.flac", OddFile::Song, true, true},
    {"pipeNamedLikeASong", "1-pipe.flac", OddFile::Pipe, false, false},
    {"unreadableFile", "1-locked.flac", OddFile::Unreadable, true, false},
    {"folderNamedLikeASong", "1-a.mp3", OddFile::Folder, true, false},
};

class StickFaultOddFiles : public StickFault, public ::testing::WithParamInterface<OddFile> {
protected:
    // Creates the odd file below sda1; returns its path as bytes.
    QByteArray make(const OddFile& o)
    {
        const QByteArray dir = QFile::encodeName(mp("sda1"));
        QDir().mkpath(mp("sda1"));
        const QByteArray path = dir + "/" + o.fileName;
        switch (o.kind) {
        case OddFile::Song: {
            const QString plain = mp("plain." + QFileInfo(QString::fromUtf8(o.fileName)).suffix());
            if (!fixtures::encodeTone(plain.toStdString(), fixtures::Tone{523, 30, 44100})
                || ::rename(QFile::encodeName(plain).constData(), path.constData()) != 0)
                return {};
            return path;
        }
        case OddFile::Pipe:
            return ::mkfifo(path.constData(), 0644) == 0 ? path : QByteArray();
        case OddFile::Unreadable:
            if (!fixtures::encodeTone(path.toStdString(), fixtures::Tone{523, 30, 44100}))
                return {};
            return ::chmod(path.constData(), 0) == 0 ? path : QByteArray();
        case OddFile::Folder:
            return QDir().mkpath(QFile::decodeName(path)) ? path : QByteArray();
        }
        return {};
    }
};

// Listed (or not), played (or skipped for the next file), shown with the name
// it has, and every remote answer stays well-formed JSON.
TEST_P(StickFaultOddFiles, AreListedPlayedOrSkippedAndAnsweredWellFormed)
{
    const OddFile& o = GetParam();
    if (o.kind == OddFile::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "running as root: a mode of 000 does not keep root from reading the file";
    const QByteArray odd = make(o);
    ASSERT_FALSE(odd.isEmpty());
    tone("sda1/2-good.flac", 30);
    const QString oddName = QFile::decodeName(odd).mid(mp("sda1/").size());
    const int playable = (o.listed && o.kind != OddFile::Folder ? 1 : 0) + 1;
    plugIn();
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    ASSERT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() == playable && !probe(*lib).isWalking(); }));

    // The remote lists it as the folder listing and the search see it.
    const QJsonArray listed = folder(mp("sda1"));
    QStringList names;
    for (const QJsonValue& e : listed)
        names << e.toObject().value("FileName").toString();
    EXPECT_EQ(names.contains(oddName), o.listed) << names.join("|").toStdString();
    EXPECT_EQ(entries("/R4/Get/Search/", RemoteCommandKind::Search, 15).size(), playable);

    Player* player = probe(*lib).player();
    const auto plays = [&](const QString& name) {
        return probe(*lib).current().fileName == name && player->engine() != PlayerEngine::None
            && currentData().value("Currentlyname").toString() == name
            && currentData().value("Totaltime").toInt() == 30;
    };
    // The links are sent its record once the player has opened it.
    const auto sentToTheLinks = [&](const QString& name) {
        return std::any_of(fileInfos->begin(), fileInfos->end(), [&](const QList<QVariant>& args) {
            const CurfileInfo info = args.at(0).value<CurfileInfo>();
            return utf16Text(info.name, info.nameUnits()) == name;
        });
    };
    if (o.plays) {
        ASSERT_TRUE(waitFor([&] { return plays(oddName) && sentToTheLinks(oddName); })) << oddName.toStdString();
        lib->NextSong();
    }
    EXPECT_TRUE(waitFor([&] { return plays("2-good.flac"); }));
}

// A stick written with other character sets: each file is opened by the
// bytes of its name on either engine, and shown readable (GBK decoded where
// the bytes are GBK, a replacement character for each byte that is no
// character) in the walk, the folder query, the search and the current file.
TEST_F(StickFault, NamesInLatin1OrGbkPlayOnBothEnginesAndShowReadable)
{
    struct Named {
        QByteArray bytes; // below sda1
        QString shown;
        PlayerEngine engine;
    };
    const QByteArray gbkFolder = "\xd2\xf4\xc0\xd6/"; // 音乐
    // In the order they are chosen; the list walks the folder first, so no
    // file is the one that follows its predecessor at the end.
    const Named files[] = {
        {"2-\xc4\xe3\xba\xc3.ogg", QStringLiteral("2-你好.ogg"), PlayerEngine::External},               // GBK
        {"1-caf\xe9.flac", QStringLiteral("1-caf\uFFFD.flac"), PlayerEngine::Library},                     // Latin-1
        {gbkFolder + "4-\xe0 bient\xf4t.ogg", QStringLiteral("音乐/4-\uFFFD bient\uFFFDt.ogg"), PlayerEngine::External},
        {gbkFolder + "3-\xd2\xf4\xc0\xd6.mp3", QStringLiteral("音乐/3-音乐.mp3"), PlayerEngine::Library},
    };
    const QByteArray stick = QFile::encodeName(mp("sda1")) + "/";
    ASSERT_EQ(::mkdir(stick.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((stick + gbkFolder).constData(), 0755), 0);
    for (const Named& f : files) {
        const QString plain = mp("plain." + QFileInfo(f.shown).suffix());
        ASSERT_TRUE(fixtures::encodeTone(plain.toStdString(), fixtures::Tone{440, 20, 44100}));
        ASSERT_EQ(::rename(QFile::encodeName(plain).constData(), (stick + f.bytes).constData()), 0);
    }
    plugIn();
    ASSERT_NO_FATAL_FAILURE(startLibrary());
    ASSERT_TRUE(waitFor([&] { return probe(*lib).mediaList().size() == 4 && !probe(*lib).isWalking(); }));

    QStringList listed;
    for (const QJsonValue& e : folder(mp("sda1/音乐")))
        listed << e.toObject().value("FilaPath").toString();
    EXPECT_EQ(listed, (QStringList{mp("sda1/音乐/3-音乐.mp3"), mp("sda1/音乐/4-\uFFFD bient\uFFFDt.ogg")}));
    const QJsonArray found = entries("/R4/Get/Search/你好", RemoteCommandKind::Search, 15);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).toObject().value("FilaPath").toString(), mp("sda1/2-你好.ogg"));

    Player* player = probe(*lib).player();
    for (const Named& f : files) {
        const QString shown = mp("sda1/" + f.shown);
        ASSERT_TRUE(tell("/R4/Set/File" + shown.toUtf8())) << shown.toStdString();
        EXPECT_TRUE(waitFor([&] {
            if (player->engine() != f.engine || player->path() != stick + f.bytes)
                return false;
            const QJsonObject state = currentData();
            return state.value("Currentlyname").toString() == QFileInfo(f.shown).fileName()
                && state.value("Currentlypath").toString() == shown && state.value("Totaltime").toInt() == 20
                && state.value("Playbacktime").toInt() >= 1;
        })) << shown.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickFaultOddFiles, ::testing::ValuesIn(kOddFiles),
                         [](const ::testing::TestParamInfo<OddFile>& i) { return std::string(i.param.name); });

} // namespace
