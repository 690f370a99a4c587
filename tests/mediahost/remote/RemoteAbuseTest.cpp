// mediahost as a process, its remote port abused the ways a hostile or broken
// phone would: afterwards it must still serve the newest client, and its
// memory must have come back.

#include "tests/mediahost/media/MediaSandbox.h"
#include "HostLog.h"
#include "TestSupport.h"
#include "tests/mediahost/fixtures/AudioFixtures.h"

#include "mediahost/protocol/RemoteAnswer.h"

#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#if defined(__SANITIZE_ADDRESS__)
#define MEASURES_MEMORY 0 // the sanitizer keeps freed memory in quarantine
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEASURES_MEMORY 0
#endif
#endif
#ifndef MEASURES_MEMORY
#define MEASURES_MEMORY 1
#endif

namespace {

constexpr int LongNames = 2000;

// Resident memory of a process in kB, from /proc.
qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Whether the server has closed the connection. Qt learns of that only when
// it reads or writes, and a client whose one-byte buffer is full does
// neither; the kernel knows at once.
bool closedByServer(const QTcpSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return true;
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(int(socket.socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &size) == 0
        && info.tcpi_state != TCP_ESTABLISHED;
}

class RemoteAbuse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        stick = box.mediaRoot() + "/sda1";
        QDir().mkpath(stick + "/Long");
        ASSERT_TRUE(fixtures::encodeTone((stick + "/Long/000 tone.flac").toStdString(), {440, 600}));
        // A stick of long names: a search for everything answers about 1 MB.
        for (int i = 0; i < LongNames; ++i) {
            QFile f(stick + QStringLiteral("/Long/%1 %2.mp3").arg(i, 4, 10, QLatin1Char('0')).arg(QString(200, 'n')));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        box.setLsblk(MediaSandbox::systemLsblkLines() + MediaSandbox::lsblkLine("sda1", "vfat", "CAR", "AB00-0001", stick));
        box.setMount(MediaSandbox::systemMountLines() + MediaSandbox::mountLine("/dev/sda1", stick, "CAR"));
        dsp = makeDspSimulator();
        panel = makePanelSimulator();
        ASSERT_TRUE(dsp && panel);
        host.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        host.start(QStringLiteral(MEDIAHOST_EXE), {"--dsp-port", dsp->path(), "--panel-port", panel->path(),
                                                    "--media-root", box.mediaRoot(), "--port", "any",
                                                    "--http-port", "any"});
        ASSERT_TRUE(host.waitForStarted(WaitMs));
        // The servers come with the library, a few seconds in.
        ASSERT_TRUE(log.waitForPorts({HostLog::CommandServer, HostLog::WebRemote}, 60000)) << log.text().toStdString();
        port = *log.port(HostLog::CommandServer);
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(10000);
        }
    }

    std::unique_ptr<QTcpSocket> connectClient()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(WaitMs))
            return nullptr;
        return socket;
    }

    // The whole answer to a query on a fresh connection; empty when none comes
    // within `timeoutMs`.
    QByteArray ask(const QByteArray& request, RemoteCommandKind kind, int timeoutMs = WaitMs)
    {
        auto socket = connectClient();
        if (!socket)
            return {};
        socket->write(request);
        QByteArray answer;
        waitFor([&] {
            answer += socket->readAll();
            return RemoteAnswer::isComplete(kind, answer);
        }, timeoutMs);
        return RemoteAnswer::isComplete(kind, answer) ? answer : QByteArray();
    }

    QJsonObject currentData()
    {
        const QByteArray a = ask("/R4/Get/Currentdata", RemoteCommandKind::Currentdata);
        return QJsonDocument::fromJson(a.mid(int(strlen("/R4/Get/Currentdata ")))).object();
    }

    qint64 rss() const { return residentKb(host.processId()); }

    MediaSandbox box;
    QString stick;
    quint16 port = 0;
    std::unique_ptr<DspSimulator> dsp;
    std::unique_ptr<PanelSimulator> panel;
    QProcess host;
    HostLog log{host, true}; // the log shows beside the test's own output
};

TEST_F(RemoteAbuse, SurvivesHostileClientsAndGivesTheMemoryBack)
{
    ASSERT_TRUE(waitFor([&] { return currentData().value("TotalID").toInt() == LongNames + 1; }, 120000));
    const QByteArray everything = ask("/R4/Get/Search/", RemoteCommandKind::Search);
    ASSERT_GT(everything.size(), 1000000);
    const qint64 before = rss();

    // A phone that sends 300 searches and never reads: dropped once a few MB wait.
    {
        QTcpSocket silent;
        silent.setReadBufferSize(1);
        silent.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        silent.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(silent.waitForConnected(WaitMs));
        qint64 peak = before;
        int searches = 0;
        for (; searches < 300 && !closedByServer(silent); ++searches) {
            silent.write("/R4/Get/Search/");
            silent.waitForBytesWritten(WaitMs);
            // One search per read: the next command goes once this one is answered
            // or the connection is gone.
            waitFor([&] { return closedByServer(silent); }, 20);
            peak = std::max(peak, rss());
        }
        // A slow server may not have read the commands yet: what counts is
        // that the connection is dropped, not when.
        const bool dropped = waitFor([&] {
            peak = std::max(peak, rss());
            return closedByServer(silent);
        }, 120000);
        std::printf("memory with a client that never reads: %lld kB before, %lld kB at most; dropped after %d searches\n",
                    static_cast<long long>(before), static_cast<long long>(peak), searches);
        EXPECT_TRUE(dropped);
        if (MEASURES_MEMORY)
            EXPECT_LT(peak - before, 64 * 1024);
    }

    // 1,000 connections opened and dropped, then 200 held open and idle.
    for (int i = 0; i < 1000; ++i)
        if (auto socket = connectClient())
            socket->abort();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 200; ++i)
        if (auto socket = connectClient())
            idle.push_back(std::move(socket));
    EXPECT_EQ(idle.size(), 200u);

    // Garbage on the newest connection: random bytes, 10 MB without a line
    // end, text that is not UTF-8, and paths that climb out of the media root.
    {
        auto rude = connectClient();
        ASSERT_TRUE(rude);
        QByteArray noise(1 << 20, '\0');
        for (char& c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        rude->write(noise);
        rude->write(QByteArray(10 << 20, 'A'));
        rude->write("/R4/Get/Search/\xff\xfe\xc0\x80\xed\xa0\x80");
        const QString root = box.mediaRoot();
        for (const QString& path : {root + "/../../../../etc/", root + "/sda1/../../../../etc/", QString("/etc/"),
                                    root + "/sda1/Long/../../../../../etc/passwd", QString("/../../etc/passwd")}) {
            rude->write(("/R4/Get/Folder" + path).toUtf8());
            rude->write(("/R4/Set/File" + path).toUtf8());
        }
        rude->waitForBytesWritten(WaitMs);
        // The traversals listed nothing and played nothing.
        QByteArray answers;
        waitFor([&] {
            answers += rude->readAll();
            return false;
        }, 1000);
        EXPECT_FALSE(answers.contains("passwd")) << answers.left(200).constData();
    }
    idle.clear();

    // The newest client is answered in full, and nothing else changed.
    const QJsonObject state = currentData();
    const QString current = state.value("Currentlypath").toString();
    EXPECT_TRUE(current.isEmpty() || current.startsWith(stick + "/")) << current.toStdString();
    EXPECT_EQ(ask("/R4/Get/Search/", RemoteCommandKind::Search).size(), everything.size());
    EXPECT_EQ(host.state(), QProcess::Running);

    qint64 after = rss();
    if (MEASURES_MEMORY)
        EXPECT_TRUE(waitFor([&] { return (after = rss()) - before < 8 * 1024; }, 10000));
    std::printf("memory before the abuse %lld kB, after %lld kB\n", static_cast<long long>(before),
                static_cast<long long>(after));
}

} // namespace
