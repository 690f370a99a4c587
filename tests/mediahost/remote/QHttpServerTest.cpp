// The command server through real TCP connections on a free port.

#include "mediahost/remote/QHttpServer.h"
#include "mediahost/protocol/RemoteAnswer.h"

#include "RemoteTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One remote client: collects everything the server writes to it.
struct Client {
    QTcpSocket socket;
    QByteArray received;
    Client() { QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); }); }
};

class RemoteServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        server = std::make_unique<QHttpServer>(root.path());
        ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
        QObject::connect(server.get(), &QHttpServer::GetSysData, [this] { ++connections; });
        QObject::connect(server.get(), &QHttpServer::requestReceived, [this] { ++requests; });
        QObject::connect(server.get(), &QHttpServer::SendSearchFileName,
                         [this](const QString& text) { searchLikeTheLibrary(*server, mediaList, text); });
    }

    // Connected and accepted as the current connection.
    std::unique_ptr<Client> connectClient()
    {
        auto client = std::make_unique<Client>();
        const int before = connections;
        client->socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        EXPECT_TRUE(waitFor([&] { return connections == before + 1; }, WaitMs));
        return client;
    }

    // Sends `request` and waits until the server has read it.
    void send(Client& client, const QByteArray& request)
    {
        const int before = requests;
        client.socket.write(request);
        ASSERT_TRUE(waitFor([&] { return requests >= before + 1; }, WaitMs)) << request.constData();
    }

    // Sends a query and returns its complete answer.
    QByteArray ask(Client& client, const QByteArray& request, RemoteCommandKind kind)
    {
        client.received.clear();
        send(client, request);
        EXPECT_TRUE(waitFor([&] { return RemoteAnswer::isComplete(kind, client.received); }, WaitMs))
            << request.constData() << " got " << client.received.constData();
        return client.received;
    }

    // Nothing answered the request: the next query's answer is the first
    // thing the client receives (the server writes each answer at once).
    void expectSilence(Client& client, const QByteArray& request)
    {
        client.received.clear();
        // Not waited for: what is no command is no request either.
        client.socket.write(request);
        const QByteArray answer = ask(client, "/R4/Get/Currentdata", RemoteCommandKind::Currentdata);
        EXPECT_TRUE(answer.startsWith("/R4/Get/Currentdata ")) << request.constData();
    }

    static QJsonObject stateOf(const QByteArray& answer)
    {
        return QJsonDocument::fromJson(answer.mid(int(strlen("/R4/Get/Currentdata ")))).object();
    }

    static QJsonArray arrayOf(const QByteArray& answer, int head = 0)
    {
        return QJsonDocument::fromJson(answer.mid(head + 3, answer.size() - head - 6)).array();
    }

    void makeFile(const QString& relative)
    {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root;
    std::unique_ptr<QHttpServer> server;
    QVector<MediaObjectInfo> mediaList;
    int connections = 0;
    int requests = 0;
};

TEST_F(RemoteServer, CurrentDataReportsTheStateAndTheFolderOfThePlayingFile)
{
    server->setField(QStringLiteral("Currentlypath"), root.filePath("sda1/Live/a.flac"));
    server->setField(QStringLiteral("Totaltime"), 245);
    server->setField(QStringLiteral("IsHiFi"), 1); // the hiFi byte
    server->setField(QStringLiteral("NoSuchField"), 1);
    auto client = connectClient();

    const QJsonObject state = stateOf(ask(*client, "/R4/Get/Currentdata", RemoteCommandKind::Currentdata));
    EXPECT_EQ(state.size(), 17);
    EXPECT_EQ(state.value("Totaltime").toInt(), 245);
    EXPECT_TRUE(state.value("IsHiFi").toBool());
    EXPECT_EQ(state.value("ListPath").toString(), root.filePath("sda1/Live"));

    // A folder query replaces the list path; a new file does not.
    makeFile("sda1/Other/b.mp3");
    ask(*client, "/R4/Get/Folder" + root.filePath("sda1/Other/").toUtf8(), RemoteCommandKind::Folder);
    server->setField(QStringLiteral("Currentlypath"), root.filePath("sda1/Live/c.flac"));
    const QJsonObject after = stateOf(ask(*client, "/R4/Get/Currentdata", RemoteCommandKind::Currentdata));
    EXPECT_EQ(after.value("ListPath").toString(), root.filePath("sda1/Other"));
}

TEST_F(RemoteServer, UnansweredRequestsStaySilent)
{
    mediaList = {{"Abc.flac", root.filePath("sda1/Abc.flac"), "flac", "U1"}};
    auto client = connectClient();
    const QByteArray silent[] = {
        "/R4/Get/Currentdata\t",
        "/R4/Get/Nothing",
        "/R4/Get/Folder" + root.filePath("missing/").toUtf8(),
        "/R4/Get/Search/abc",
        "/R4/Set/Soundsource/123456",
    };
    for (const QByteArray& request : silent)
        expectSilence(*client, request);

    mediaList.clear();
    expectSilence(*client, "/R4/Get/Search/");
}

TEST_F(RemoteServer, FolderQueryListsFoldersFirstThenPlayableFiles)
{
    for (const char* f : {"sda1/b.mp3", "sda1/a.FLAC", "sda1/notes.txt", "sda1/.hidden.mp3", "sda1/Z/x.wav",
                          "sda1/B/y.wav", "sda1/A.flac"})
        makeFile(QString::fromUtf8(f));
    auto client = connectClient();

    const QJsonArray entries = arrayOf(ask(*client, "/R4/Get/Folder" + root.filePath("sda1/").toUtf8(),
                                           RemoteCommandKind::Folder));
    QStringList names;
    for (const QJsonValue& e : entries)
        names << e.toObject().value("FileName").toString() + (e.toObject().value("FileType").toBool() ? "" : "/");
    EXPECT_EQ(names, QStringList({"B/", "Z/", "A.flac", "b.mp3"}));
    EXPECT_EQ(entries[2].toObject().value("FilaPath").toString(), root.filePath("sda1/A.flac"));
}

TEST_F(RemoteServer, FolderQueryForTheMediaRootListsTheDevices)
{
    makeFile("sda1/a.mp3");
    server->setDeviceList({Deviceinformation{"sda1", "vfat", "MUSIC", "U1", root.filePath("sda1")},
                           Deviceinformation{"sdb1", "exfat", "移动磁盘2", "U2", root.filePath("sdb1")}});
    auto client = connectClient();

    const QJsonArray devices = arrayOf(ask(*client, "/R4/Get/Folder" + root.path().toUtf8() + "/",
                                           RemoteCommandKind::Folder));
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].toObject().value("FileName").toString(), QStringLiteral("MUSIC"));
    EXPECT_EQ(devices[1].toObject().value("FileName").toString(), QStringLiteral("移动磁盘2"));
    EXPECT_EQ(devices[1].toObject().value("FilaPath").toString(), root.filePath("sdb1"));
    EXPECT_FALSE(devices[0].toObject().value("FileType").toBool());
}

TEST_F(RemoteServer, FolderQueriesOutsideTheMediaRootAreRefused)
{
    QTemporaryDir outside;
    QFile::link(outside.path(), root.filePath("escape"));
    QFile(outside.filePath("secret.mp3")).open(QIODevice::WriteOnly);
    auto client = connectClient();
    for (const QString& folder : {QStringLiteral("/etc/"), QStringLiteral("/"), outside.path() + "/",
                                  root.path() + "/../", root.filePath("escape/")})
        expectSilence(*client, "/R4/Get/Folder" + folder.toUtf8());
}

TEST_F(RemoteServer, SetCommandsRaiseTheirSignalsWithTheirValues)
{
    QStringList raised;
    auto record = [&raised](const QString& what) { raised << what; };
    QObject::connect(server.get(), &QHttpServer::SetSysVol, [&](quint8 v) { record(QString("vol %1").arg(v)); });
    QObject::connect(server.get(), &QHttpServer::SetPlaysource, [&](quint8 s) { record(QString("src %1").arg(s)); });
    QObject::connect(server.get(), &QHttpServer::Setbackmode, [&](quint8 m) { record(QString("mode %1").arg(m)); });
    QObject::connect(server.get(), &QHttpServer::SetPlaybackStatus, [&](const QString& t) { record("status " + t); });
    QObject::connect(server.get(), &QHttpServer::SetPlayerFile, [&](const QString& p) { record("file " + p); });
    QObject::connect(server.get(), &QHttpServer::SetMute, [&] { record("mute"); });
    auto client = connectClient();

    // Values out of range, and values that are no number, are refused like
    // unknown commands: nothing raised.
    for (const QByteArray& r : {QByteArray("/R4/Set/Systemvolume/:30"), QByteArray("/R4/Set/Systemvolume/:999"),
                                QByteArray("/R4/Set/Systemvolume/:-5"), QByteArray("/R4/Set/Systemvolume/:abc"),
                                QByteArray("/R4/Set/Systemvolume/:1e3"), QByteArray("/R4/Set/Systemvolume/:"),
                                QByteArray("/R4/Set/Systemvolume/:0x10"), QByteArray("/R4/Set/Soundsource/x"),
                                QByteArray("/R4/Set/Playbackmode/x"), QByteArray("/R4/Set/Soundsource/5"),
                                QByteArray("/R4/Set/Soundsource/7"), QByteArray("/R4/Set/Playbackmode/9"),
                                QByteArray("/R4/Set/Playbackmode/4"), QByteArray("/R4/Set/Playbackstatus/2"),
                                QByteArray("/R4/Set/File/m/a b.mp3"), QByteArray("/R4/Set/Mute/")})
        send(*client, r);

    EXPECT_EQ(raised, QStringList({"vol 30", "src 5", "mode 4", "status 2", "file /m/a b.mp3", "mute"}));
    EXPECT_EQ(server->field("Systemvolume").toInt(), 30);
    EXPECT_EQ(server->field("Soundsource").toInt(), 5);
}

// Commands written back to back, as one read or cut anywhere by the
// network, are each carried out in order, each with its own answer.
TEST_F(RemoteServer, CommandsArrivingTogetherAreEachCarriedOutInOrder)
{
    QList<int> volumes;
    QObject::connect(server.get(), &QHttpServer::SetSysVol, [&](quint8 v) { volumes << v; });
    auto client = connectClient();

    // A change followed at once by a query: the answer shows the change.
    client->socket.write("/R4/Set/Systemvolume/:42/R4/Get/Currentdata");
    ASSERT_TRUE(waitFor([&] { return RemoteAnswer::isComplete(RemoteCommandKind::Currentdata, client->received); }));
    EXPECT_EQ(stateOf(client->received).value("Systemvolume").toInt(), 42);
    EXPECT_EQ(volumes, QList<int>{42});

    // A hundred queries: a hundred answers.
    client->received.clear();
    client->socket.write(QByteArray("/R4/Get/Currentdata").repeated(100));
    ASSERT_TRUE(waitFor([&] { return client->received.count("/R4/Get/Currentdata {") == 100; }))
        << client->received.count("/R4/Get/Currentdata {");

    // Cut inside a prefix, the halves a while apart: joined.
    client->received.clear();
    client->socket.write("/R4/Set/Systemvolume/:7/R4/Get/Curr");
    ASSERT_TRUE(client->socket.waitForBytesWritten(WaitMs));
    spin(200);
    client->socket.write("entdata");
    ASSERT_TRUE(waitFor([&] { return RemoteAnswer::isComplete(RemoteCommandKind::Currentdata, client->received); }));
    EXPECT_EQ(stateOf(client->received).value("Systemvolume").toInt(), 7);
    EXPECT_EQ(volumes, (QList<int>{42, 7}));
}

TEST_F(RemoteServer, SearchFindsCaseSensitiveSubstrings)
{
    mediaList = {{"Abc.flac", "/m/Abc.flac", "flac", "U1"}, {"xabcx.mp3", "/m/d/xabcx.mp3", "mp3", "U1"}};
    QStringList searched;
    QObject::connect(server.get(), &QHttpServer::SendSearchFileName, [&](const QString& t) { searched << t; });
    auto client = connectClient();

    const QJsonArray found = arrayOf(ask(*client, "/R4/Get/Search/abc", RemoteCommandKind::Search), 15);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toObject().value("FilaPath").toString(), QStringLiteral("/m/d/xabcx.mp3"));
    EXPECT_TRUE(found[0].toObject().value("FileType").toBool());

    EXPECT_EQ(arrayOf(ask(*client, "/R4/Get/Search/", RemoteCommandKind::Search), 15).size(), 2);
    // Typed in a terminal: the line end is not part of the text.
    EXPECT_EQ(arrayOf(ask(*client, "/R4/Get/Search/abc\r\n", RemoteCommandKind::Search), 15).size(), 1);
    EXPECT_EQ(searched, QStringList({"abc", "", "abc"}));
}

// Only the newest connection is served, and an older one is closed when a
// newer one comes, so that its client knows to connect again.
TEST_F(RemoteServer, AnOlderConnectionIsClosedWhenANewerOneComes)
{
    int mutes = 0;
    QObject::connect(server.get(), &QHttpServer::SetMute, [&] { ++mutes; });
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(connectClient());
        if (i > 0) {
            EXPECT_TRUE(waitFor([&] { return clients[i - 1]->socket.state() == QAbstractSocket::UnconnectedState; }))
                << i;
        }
    }
    EXPECT_EQ(connections, 20); // GetSysData for each
    ask(*clients.back(), "/R4/Get/Currentdata", RemoteCommandKind::Currentdata);
    EXPECT_EQ(clients.back()->socket.state(), QAbstractSocket::ConnectedState);
    send(*clients.back(), "/R4/Set/Mute/");
    EXPECT_EQ(mutes, 1);
}

// The network may cut a command anywhere and bring the rest later: the
// server waits for it, and a line end says at once that a command is whole.
TEST_F(RemoteServer, ACommandCutInsideItsValueWaitsForTheRest)
{
    makeFile("sda1/Live/a.flac");
    QList<int> volumes;
    QObject::connect(server.get(), &QHttpServer::SetSysVol, [&](quint8 v) { volumes << v; });
    auto client = connectClient();
    auto cutWrite = [&](const QByteArray& first, const QByteArray& rest) {
        client->received.clear();
        client->socket.write(first);
        ASSERT_TRUE(client->socket.waitForBytesWritten(WaitMs));
        spin(100); // the gap a slow network leaves
        client->socket.write(rest);
    };

    cutWrite("/R4/Set/Systemvolume/:", "55");
    ASSERT_TRUE(waitFor([&] { return !volumes.isEmpty(); }));
    cutWrite("/R4/Set/Systemvolume/:5", "5/R4/Get/Currentdata");
    ASSERT_TRUE(waitFor([&] { return RemoteAnswer::isComplete(RemoteCommandKind::Currentdata, client->received); }));
    EXPECT_EQ(volumes, (QList<int>{55, 55}));

    const QByteArray folder = "/R4/Get/Folder" + root.filePath("sda1/Live/").toUtf8();
    cutWrite(folder.left(folder.size() - 6), folder.right(6));
    ASSERT_TRUE(waitFor([&] { return RemoteAnswer::isComplete(RemoteCommandKind::Folder, client->received); }));
    EXPECT_EQ(arrayOf(client->received).first().toObject().value("FileName").toString(), QStringLiteral("a.flac"));

    // As typed in nc or telnet.
    EXPECT_EQ(arrayOf(ask(*client, folder + "\r\n", RemoteCommandKind::Folder)).size(), 1);
    EXPECT_TRUE(ask(*client, "/R4/Get/Currentdata\n", RemoteCommandKind::Currentdata).startsWith("/R4/Get/Currentdata {"));
    send(*client, "/R4/Set/Systemvolume/:7\r\n");
    EXPECT_EQ(volumes.last(), 7);
}

// A phone that sends commands and never reads the answers.
struct SilentClient {
    QTcpSocket socket;
    SilentClient()
    {
        // Neither this side nor the kernel takes in more than a few bytes.
        socket.setReadBufferSize(1);
        socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    }
    bool connected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    // Reads at last, until the server's end is closed; what it got.
    qint64 drain()
    {
        socket.setReadBufferSize(0);
        qint64 total = 0;
        waitFor([&] {
            total += socket.readAll().size();
            return !connected();
        });
        return total;
    }
};

TEST_F(RemoteServer, AClientThatReadsNothingIsDroppedOnceItsQueueIsFull)
{
    SilentClient silent;
    const int before = connections;
    silent.socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
    ASSERT_TRUE(waitFor([&] { return connections == before + 1 && silent.connected(); }));

    const QByteArray answer(1 << 20, 'x'); // a search answer for a big stick
    for (int i = 0; i < 64; ++i) {
        server->sendData(answer);
        QCoreApplication::processEvents();
    }
    // The kernel's buffers and the bound hold a few MB, not all 64; then the
    // connection was closed.
    EXPECT_LT(silent.drain(), 16 << 20);
    EXPECT_FALSE(silent.connected());

    auto next = connectClient();
    ask(*next, "/R4/Get/Currentdata", RemoteCommandKind::Currentdata);
}

TEST_F(RemoteServer, ASupersededConnectionsUnreadAnswersAreFreedAtOnce)
{
    SilentClient silent;
    const int before = connections;
    silent.socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
    ASSERT_TRUE(waitFor([&] { return connections == before + 1 && silent.connected(); }));
    // One answer is always taken, however long: far more than the kernel holds.
    server->sendData(QByteArray(16 << 20, 'x'));
    QCoreApplication::processEvents();
    ASSERT_TRUE(silent.connected());

    auto next = connectClient();
    EXPECT_LT(silent.drain(), 16 << 20);
    EXPECT_FALSE(silent.connected());
    ask(*next, "/R4/Get/Currentdata", RemoteCommandKind::Currentdata);
}

TEST_F(RemoteServer, WritesToAVanishedConnectionAreDropped)
{
    auto client = connectClient();
    client->socket.abort();
    server->sendData("/R4/Get/Search/[[[[\n]\n]]]"); // before the server has noticed
    client.reset();
    spin(100);
    server->sendData("late");

    auto next = connectClient();
    ask(*next, "/R4/Get/Currentdata", RemoteCommandKind::Currentdata);
}

TEST_F(RemoteServer, ListenFailsOnAPortInUse)
{
    QHttpServer second(root.path());
    EXPECT_FALSE(second.listen(QHostAddress::LocalHost, server->serverPort()));
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(second.serverPort(), 0);
}

} // namespace
