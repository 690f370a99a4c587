// The mediahost program itself against the simulators.

#include "HostLog.h"
#include "TestSupport.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Runs the real executable as a child process. TearDown kills any host still running, so a failed
// assertion leaves no process holding the simulators' terminals.
class MediaHostProgramTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(10000);
        }
    }
    QProcess host;
    // Declared after host, so it is constructed after the process object it reads from and
    // destroyed before it.
    HostLog log{host, false};
};

// Servers on ports the system picks: a fixed port may be taken by anyone.
const QStringList AnyPorts{"--port", "any", "--http-port", "any"};

// Three 4/0x25 frames show that the DSP link runs. The panel read is resent every 500 ms until an
// answer comes, because the panel link answers only once it is ready. Every log line checked must
// carry a date and a millisecond timestamp.
TEST_F(MediaHostProgramTest, RunsBothLinksAndLogsWithTimestamps)
{
    auto dsp = makeDspSimulator();
    auto panel = makePanelSimulator();
    ASSERT_TRUE(dsp && panel);
    host.start(QStringLiteral(MEDIAHOST_EXE),
               QStringList{"--dsp-port", dsp->path(), "--panel-port", panel->path()} + AnyPorts);
    ASSERT_TRUE(host.waitForStarted(10000));

    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 4, 0x25) >= 3; }));
    ASSERT_TRUE(waitFor([&] {
        panel->sendRead(4, 0x03);
        return waitFor([&] { return !panel->received().isEmpty(); }, 500);
    }));
    EXPECT_EQ(panel->received().first().data.size(), 85);

    host.kill();
    host.waitForFinished(10000);
    const QString text = log.text();
    const QRegularExpression stamped(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} DSD-QMRTV-2022$"),
                                     QRegularExpression::MultilineOption);
    EXPECT_TRUE(stamped.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DSD data synchronization succeeds!")));
}

// A panel port that cannot be opened is logged, and the process keeps running and keeps sending
// heartbeats to the DSP.
TEST_F(MediaHostProgramTest, APortThatCannotBeOpenedIsLoggedAndTheRestRuns)
{
    auto dsp = makeDspSimulator();
    ASSERT_TRUE(dsp);
    host.start(QStringLiteral(MEDIAHOST_EXE),
               QStringList{"--dsp-port", dsp->path(), "--panel-port", "/nonexistent/ttyS1"} + AnyPorts);
    ASSERT_TRUE(host.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 4, 0x25) >= 3; }));
    EXPECT_EQ(host.state(), QProcess::Running);
    host.kill();
    host.waitForFinished(10000);
    EXPECT_TRUE(log.text().contains(QStringLiteral("devicePat is Null")));
}

// The resume point names a device id and a path that the empty media tree does not have. The
// library still starts, and the path shows up in the log.
TEST_F(MediaHostProgramTest, TheLibraryStartsAfterTheResumePointAndServesTheDspState)
{
    auto dsp = makeDspSimulator();
    auto panel = makePanelSimulator();
    ASSERT_TRUE(dsp && panel);
    dsp->system.setVolume(37);
    dsp->setResumePoint(1, QStringLiteral("NO-SUCH-UUID"), QStringLiteral("/run/media/sdz9/a.mp3"));
    MediaTree media({"empty/"});
    host.start(QStringLiteral(MEDIAHOST_EXE),
               QStringList{"--dsp-port", dsp->path(), "--panel-port", panel->path(), "--media-root", media.root()}
                   + AnyPorts);
    ASSERT_TRUE(host.waitForStarted(10000));

    // The command server exists only with the library, a few seconds in.
    ASSERT_TRUE(log.waitForPorts({HostLog::CommandServer, HostLog::WebRemote}, 60000)) << log.text().toStdString();
    // With "any" the system picks the port, so the test reads it back from the log.
    const quint16 port = *log.port(HostLog::CommandServer);
    QJsonObject state;
    ASSERT_TRUE(waitFor([&] {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, port);
        if (!client.waitForConnected(1000))
            return false;
        client.write("/R4/Get/Currentdata");
        QByteArray answer;
        // The answer may have text before the JSON, so it is parsed from the first '{'. Reading
        // continues until the DSP's volume of 37 appears, because an earlier answer may come
        // before the DSP's state has arrived.
        while (client.waitForReadyRead(2000)) {
            answer += client.readAll();
            const int json = answer.indexOf('{');
            const auto doc = json < 0 ? QJsonDocument() : QJsonDocument::fromJson(answer.mid(json));
            if (doc.isObject() && doc.object().value("Systemvolume").toInt() == 37) {
                state = doc.object();
                return true;
            }
        }
        return false;
    }, 60000));
    EXPECT_EQ(state.value("Soundsource").toInt(), 5);
    EXPECT_EQ(state.value("SysMute").toBool(), true);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("/run/media/sdz9/a.mp3"))) << text.toStdString();
}

// An unknown option ends the program with exit code 2, before any port is opened.
TEST_F(MediaHostProgramTest, RejectsUnknownOptions)
{
    host.start(QStringLiteral(MEDIAHOST_EXE), {"--no-such-option"});
    ASSERT_TRUE(host.waitForFinished(30000));
    EXPECT_EQ(host.exitCode(), 2);
}

} // namespace
