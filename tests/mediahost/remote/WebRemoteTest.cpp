// The web remote through real sockets on free ports, over a real command
// server: the page, the hostile requests, the socket's answers and pushes.

#include "mediahost/remote/QHttpServer.h"
#include "mediahost/protocol/RemoteAnswer.h"
#include "mediahost/remote/WebRemote.h"

#include "RemoteTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One page's socket: collects every text message.
struct PageClient {
    QWebSocket socket;
    QStringList received;
    PageClient() { QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { received << t; }); }
};

class WebRemoteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        for (const char* file : {"sda1/Live/a.flac", "sda1/Live/b.mp3", "sda1/Live/notes.txt"})
            makeFile(file);
        commands = std::make_unique<QHttpServer>(root.path());
        ASSERT_TRUE(commands->listen(QHostAddress::LocalHost, 0));
        QObject::connect(commands.get(), &QHttpServer::SendSearchFileName,
                         [this](const QString& text) { searchLikeTheLibrary(*commands, mediaList, text); });
        QObject::connect(commands.get(), &QHttpServer::GetSysData, [this] { ++announced; });
        limits.headTimeoutMs = 1000;
        limits.maxWaitingRequests = 8;
        limits.maxPages = 4;
        remote = std::make_unique<WebRemote>(*commands, root.path(), nullptr, limits, timings);
        ASSERT_TRUE(remote->listen(QHostAddress::LocalHost, 0));
    }

    void makeFile(const QString& relative)
    {
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile file(root.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Everything the server sends until it closes the connection.
    QByteArray exchange(const QByteArray& request)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, remote->serverPort());
        // The server runs on this thread: a blocking wait would keep it from
        // taking connections off a full backlog, and so from taking this one.
        EXPECT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(request);
        QByteArray received;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        EXPECT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }))
            << request.left(60).constData();
        return received + socket.readAll();
    }

    std::unique_ptr<PageClient> openPage()
    {
        auto page = std::make_unique<PageClient>();
        const int before = remote->openPages();
        page->socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(remote->serverPort())));
        EXPECT_TRUE(waitFor([&] { return page->socket.state() == QAbstractSocket::ConnectedState; }));
        EXPECT_TRUE(waitFor([&] { return remote->openPages() == std::min(before + 1, limits.maxPages); }));
        return page;
    }

    // The answer the TCP server gives to `request`.
    QByteArray tcpAnswer(const QByteArray& request, RemoteCommandKind kind)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, commands->serverPort());
        EXPECT_TRUE(waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        EXPECT_TRUE(waitFor([&] { return announced > 0; }));
        socket.write(request);
        QByteArray received;
        EXPECT_TRUE(waitFor([&] {
            received += socket.readAll();
            return RemoteAnswer::isComplete(kind, received);
        }));
        return received;
    }

    QByteArray pageAnswer(PageClient& page, const QString& request)
    {
        const int before = page.received.size();
        page.socket.sendTextMessage(request);
        EXPECT_TRUE(waitFor([&] { return page.received.size() > before; })) << request.toStdString();
        return page.received.size() > before ? page.received.at(before).toUtf8() : QByteArray();
    }

    QTemporaryDir root;
    std::unique_ptr<QHttpServer> commands;
    WebRemoteLimits limits;
    // Whether a push waits for the tick is checked, not the designed second.
    const WebRemoteTimings timings = quickTimings().web;
    std::unique_ptr<WebRemote> remote;
    QVector<MediaObjectInfo> mediaList;
    int announced = 0;
};

TEST_F(WebRemoteTest, ServesOneSelfContainedPage)
{
    const QByteArray response = exchange("GET / HTTP/1.1\r\nHost: board\r\n\r\n");
    ASSERT_TRUE(response.startsWith("HTTP/1.1 200 OK\r\n")) << response.left(200).constData();
    const QByteArray body = response.mid(response.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(body, remote->page());
    EXPECT_LT(body.size(), 100 * 1024);
    // Nothing is fetched from elsewhere: no address of another site, no file beside the page.
    EXPECT_FALSE(body.contains("http://") || body.contains("https://") || body.contains("//cdn"));
    EXPECT_FALSE(body.contains(" src=")) << "the page loads no file";
    EXPECT_TRUE(body.contains("data-media-root=\"" + root.path().toHtmlEscaped().toUtf8() + '"'));
    EXPECT_TRUE(response.contains("Content-Security-Policy: default-src 'none';"));
}

TEST_F(WebRemoteTest, HostileAndWrongRequestsGetAPlainAnswerOrNone)
{
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const struct {
        const char* name;
        QByteArray request;
        QByteArray answer; // its status line; empty: closed without a word
    } cases[] = {
        {"post to the page", "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 405 Method Not Allowed"},
        {"another path", "GET /etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"traversal", "GET /../../etc/passwd HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"socket path without upgrade", "GET /ws HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"socket from another site", "GET /ws HTTP/1.1\r\nHost: board\r\nOrigin: http://evil.example\r\n" + upgrade + "\r\n",
         "HTTP/1.1 403 Forbidden"},
        {"not HTTP", "/R4/Get/Currentdata\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"random bytes", QByteArray::fromHex("16030100c4010000c00303ff00") + "\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"huge header", "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'x') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a line that never ends", QByteArray(100000, 'G'), "HTTP/1.1 431 Request Header Fields Too Large"},
        {"a head that never ends", "GET / HTTP/1.1\r\nHost: board\r\n", ""},
        {"silence", "", ""},
    };
    for (const auto& c : cases) {
        const QByteArray response = exchange(c.request);
        EXPECT_EQ(response.left(response.indexOf("\r\n")), c.answer) << c.name;
    }
    EXPECT_EQ(remote->waitingRequests(), 0);
}

TEST_F(WebRemoteTest, AThousandSocketsCostABoundedQueue)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 1000; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, remote->serverPort());
        sockets.back()->write("GET / HTTP/1.1\r\n");
        if (i % 100 == 99)
            QCoreApplication::processEvents();
        ASSERT_LE(remote->waitingRequests(), limits.maxWaitingRequests);
    }
    EXPECT_TRUE(waitFor([&] { return remote->waitingRequests() == limits.maxWaitingRequests; }));
    sockets.clear();
    // Past the crowd, the page is still served, and so are pages beyond their bound.
    EXPECT_TRUE(exchange("GET / HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 200 OK"));
    std::vector<std::unique_ptr<PageClient>> pages;
    for (int i = 0; i < limits.maxPages + 3; ++i)
        pages.push_back(openPage());
    EXPECT_EQ(remote->openPages(), limits.maxPages);
    EXPECT_TRUE(waitFor([&] { return pages.front()->socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(pageAnswer(*pages.back(), "/R4/Get/Currentdata").startsWith("/R4/Get/Currentdata {"));
}

TEST_F(WebRemoteTest, TheSocketAnswersAsTheTcpServerByteForByte)
{
    commands->setField("Currentlypath", root.filePath("sda1/Live/a.flac"));
    commands->setField("Currentlyname", QStringLiteral("a.flac"));
    mediaList = {MediaObjectInfo{}, MediaObjectInfo{}};
    mediaList[0].fileName = "a.flac";
    mediaList[0].filePath = root.filePath("sda1/Live/a.flac");
    mediaList[1].fileName = "b.mp3";
    mediaList[1].filePath = root.filePath("sda1/Live/b.mp3");
    auto page = openPage();
    EXPECT_GE(announced, 1) << "a page refreshes the settings as a TCP client does";

    const struct {
        QByteArray request;
        RemoteCommandKind kind;
    } queries[] = {
        {"/R4/Get/Currentdata", RemoteCommandKind::Currentdata},
        {"/R4/Get/Folder" + root.filePath("sda1/Live/").toUtf8(), RemoteCommandKind::Folder},
        {"/R4/Get/Folder" + root.path().toUtf8() + '/', RemoteCommandKind::Folder},
        {"/R4/Get/Search/.", RemoteCommandKind::Search},
    };
    for (const auto& q : queries) {
        QByteArray fromPage = pageAnswer(*page, QString::fromUtf8(q.request));
        // The page's state carries the file's own tags besides (none in these empty files).
        if (q.kind == RemoteCommandKind::Currentdata) {
            QJsonObject state = QJsonDocument::fromJson(fromPage.mid(20)).object();
            EXPECT_EQ(state.take("Albumtag"), QJsonValue(QString()));
            EXPECT_EQ(state.take("Artisttag"), QJsonValue(QString()));
            fromPage = fromPage.left(20) + QJsonDocument(state).toJson();
        }
        EXPECT_EQ(fromPage, tcpAnswer(q.request, q.kind)) << q.request.constData();
    }

    // What the TCP server ignores or refuses, the socket does too: the next answer is the first that comes.
    for (const QByteArray& ignored : {QByteArray("/R4/Get/Folder/etc/"), QByteArray("/R4/Get/Currentdata\n"),
                                      QByteArray("/R4/Set/Soundsource/123456"), QByteArray("hello")})
        page->socket.sendTextMessage(QString::fromUtf8(ignored));
    EXPECT_TRUE(pageAnswer(*page, "/R4/Get/Search/b").startsWith("/R4/Get/Search/[[["));

    // A setting from the page is the TCP server's setting.
    QList<quint8> volumes;
    QObject::connect(commands.get(), &QHttpServer::SetSysVol, [&](quint8 v) { volumes << v; });
    page->socket.sendTextMessage("/R4/Set/Systemvolume/:40");
    EXPECT_TRUE(waitFor([&] { return volumes == QList<quint8>{40}; }));
    EXPECT_EQ(commands->field("Systemvolume").toInt(), 40);

    // So is a test signal, and one louder than the cap is refused alike.
    QList<int> levels;
    QObject::connect(commands.get(), &QHttpServer::PlayTestSignal,
                     [&](const TestSignalRequest& r) { levels << r.levelDbfs; });
    page->socket.sendTextMessage("/R4/Set/Testsignal/sweep/:3:-6");
    page->socket.sendTextMessage("/R4/Set/Testsignal/sweep/:3:-12");
    EXPECT_TRUE(waitFor([&] { return levels == QList<int>{-12}; }));
}

TEST_F(WebRemoteTest, AFrameLargerThanTheBoundClosesThePage)
{
    auto page = openPage();
    page->socket.sendTextMessage(QString(limits.maxMessageBytes + 1, QLatin1Char('a')));
    EXPECT_TRUE(waitFor([&] { return page->socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(waitFor([&] { return remote->openPages() == 0; }));
}

TEST_F(WebRemoteTest, PushesTheStateOnChangeAndEverySecondOfPlay)
{
    auto first = openPage();
    auto second = openPage();
    const auto nameIn = [](const QString& message) {
        return QJsonDocument::fromJson(message.mid(20).toUtf8()).object().value("Currentlyname").toString();
    };

    // A new file: each page hears of it once, whatever else changed with it.
    commands->setField("Currentlyname", QStringLiteral("b.mp3"));
    commands->setField("Currentlypath", root.filePath("sda1/Live/b.mp3"));
    for (PageClient* page : {first.get(), second.get()}) {
        ASSERT_TRUE(waitFor([&] { return page->received.size() == 1; }));
        EXPECT_TRUE(page->received.first().startsWith("/R4/Get/Currentdata {"));
        EXPECT_EQ(nameIn(page->received.first()), QStringLiteral("b.mp3"));
    }
    // The same value again is no change.
    commands->setField("Currentlyname", QStringLiteral("b.mp3"));
    // The position moving is pushed with the next tick.
    commands->setField("Playbacktime", 1);
    commands->setField("Playbacktime", 2);
    ASSERT_TRUE(waitFor([&] { return first->received.size() == 2; }));
    EXPECT_EQ(QJsonDocument::fromJson(first->received.last().mid(20).toUtf8()).object().value("Playbacktime").toInt(), 2);
    // Paused: nothing moves, nothing is sent.
    spin(3 * timings.pushIntervalMs);
    EXPECT_EQ(first->received.size(), 2);
}

} // namespace
