// mediahost as a process against both microcontroller simulators and a stick
// of generated music, driven through r4ctl like the phone app would drive it,
// and through its web remote like a phone's browser.

#include "mediahost/protocol/RemoteAnswer.h"
#include "tests/mediahost/media/MediaSandbox.h"
#include "HeadlessChromium.h"
#include "HostLog.h"
#include "TestSupport.h"
#include "tests/mediahost/fixtures/AudioFixtures.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <gtest/gtest.h>

#ifdef MEDIAHOST_TESTS_WITH_MEASURE
#include "tests/tuner/measure/MeasurementRig.h"
#include "tuner/measure/FrequencyResponse.h"
#include "tuner/measure/PlayerIO.h"
#endif

#include <algorithm>
#include <cmath>

namespace {

using namespace Uart;

struct Answer {
    int status = -1;
    QByteArray out;
};

// A client that asks for the state 50 ms after each answer, on a new
// connection each time, as r4ctl run in a loop does; the volumes it was told.
class StatePoller {
public:
    explicit StatePoller(quint16 port) : port_(port)
    {
        next_.setSingleShot(true);
        next_.setInterval(50);
        QObject::connect(&next_, &QTimer::timeout, [this] { ask(); });
        ask();
    }
    const QList<int>& volumes() const { return volumes_; }

private:
    void ask()
    {
        socket_ = std::make_unique<QTcpSocket>();
        received_.clear();
        QObject::connect(socket_.get(), &QTcpSocket::connected, [this] { socket_->write("/R4/Get/Currentdata"); });
        QObject::connect(socket_.get(), &QTcpSocket::readyRead, [this] {
            received_ += socket_->readAll();
            if (!RemoteAnswer::isComplete(RemoteCommandKind::Currentdata, received_))
                return;
            volumes_ << QJsonDocument::fromJson(received_.mid(int(strlen("/R4/Get/Currentdata "))))
                            .object().value("Systemvolume").toInt();
            socket_->disconnect();
            socket_->abort();
            next_.start();
        });
        socket_->connectToHost(QHostAddress::LocalHost, port_);
    }

    quint16 port_;
    QTimer next_;
    std::unique_ptr<QTcpSocket> socket_;
    QByteArray received_;
    QList<int> volumes_;
};

class MediaHostEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(box.isValid());
        const QString stick = box.mediaRoot() + "/sda1";
        QDir().mkpath(stick + "/Album");
        ASSERT_TRUE(fixtures::encodeTone((stick + "/Album/01 first.flac").toStdString(), {440, 60}));
        ASSERT_TRUE(fixtures::encodeTone((stick + "/Album/02 second.mp3").toStdString(), {523, 60}));
        ASSERT_TRUE(fixtures::encodeTone((stick + "/Album/03 third.wav").toStdString(), {659, 60}));
        box.setLsblk(MediaSandbox::systemLsblkLines()
                     + MediaSandbox::lsblkLine("sda1", "vfat", "CAR", "E2E0-0001", stick));
        box.setMount(MediaSandbox::systemMountLines() + MediaSandbox::mountLine("/dev/sda1", stick, "CAR"));
    }

    // mediahost against both simulators, once its first file plays.
    void startHost()
    {
        dsp = makeDspSimulator();
        panel = makePanelSimulator();
        ASSERT_TRUE(dsp && panel);
        host.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        host.start(QStringLiteral(MEDIAHOST_EXE),
                   {"--dsp-port", dsp->path(), "--panel-port", panel->path(), "--media-root", box.mediaRoot(),
                    "--port", "any", "--http-port", "any"});
        ASSERT_TRUE(host.waitForStarted(WaitMs));
        // The servers come with the library, a few seconds in.
        ASSERT_TRUE(log.waitForPorts({HostLog::CommandServer, HostLog::WebRemote}, 60000));
        port = *log.port(HostLog::CommandServer);
        httpPort = *log.port(HostLog::WebRemote);
        ASSERT_TRUE(waitFor([&] { return currentData().value("Currentlypath").toString() == first; }, 60000))
            << QJsonDocument(currentData()).toJson().constData();
    }

    // The web remote's page in the browser, as a phone shows it.
    void openPage()
    {
        QString error;
        ASSERT_TRUE(browser.start(390, 844, &error)) << error.toStdString();
        ASSERT_TRUE(browser.navigate(QStringLiteral("http://127.0.0.1:%1/").arg(httpPort)));
    }

    void TearDown() override
    {
        if (host.state() != QProcess::NotRunning) {
            host.kill();
            host.waitForFinished(10000);
        }
    }

    Answer r4ctl(const QString& command)
    {
        QProcess client;
        client.start(QStringLiteral(R4CTL_PATH), {"--port", QString::number(port), "--timeout", "5", command});
        EXPECT_TRUE(client.waitForStarted(WaitMs));
        EXPECT_TRUE(waitFor([&] { return client.state() == QProcess::NotRunning; }));
        return Answer{client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1,
                      client.readAllStandardOutput()};
    }

    QJsonObject currentData()
    {
        const Answer a = r4ctl(QStringLiteral("/R4/Get/Currentdata"));
        if (a.status != 0)
            return {};
        return QJsonDocument::fromJson(a.out.mid(int(strlen("/R4/Get/Currentdata ")))).object();
    }

    // The answer exactly as the TCP server writes it (r4ctl ends it with a line feed).
    QByteArray tcpAnswer(const QByteArray& request, RemoteCommandKind kind)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_TRUE(socket.waitForConnected(WaitMs));
        socket.write(request);
        QByteArray answer;
        EXPECT_TRUE(waitFor([&] {
            answer += socket.readAll();
            return RemoteAnswer::isComplete(kind, answer);
        }));
        return answer;
    }

    // The state object as the TCP server answers it.
    static QJsonObject stateOf(const QByteArray& answer)
    {
        return QJsonDocument::fromJson(answer.mid(int(strlen("/R4/Get/Currentdata ")))).object();
    }
    // Runs `commands` and a current-data query, all in one write.
    QJsonObject stateAfter(const QByteArray& commands)
    {
        return stateOf(tcpAnswer(commands + "/R4/Get/Currentdata", RemoteCommandKind::Currentdata));
    }

    static std::string numbers(const QList<int>& values)
    {
        QStringList texts;
        for (const int v : values)
            texts << QString::number(v);
        return texts.join(QLatin1Char(' ')).toStdString();
    }

    static QJsonArray arrayOf(const QByteArray& out, int head)
    {
        return QJsonDocument::fromJson(out.mid(head + 3, out.size() - head - 7)).array();
    }

    MediaSandbox box;
    const QString first = box.mediaRoot() + "/sda1/Album/01 first.flac";
    quint16 port = 0;
    quint16 httpPort = 0;
    std::unique_ptr<DspSimulator> dsp;
    std::unique_ptr<PanelSimulator> panel;
    QProcess host;
    HostLog log{host, true}; // the log shows beside the test's own output
    HeadlessChromium browser;
};

TEST_F(MediaHostEndToEnd, PlaysTheStickAndObeysTheRemote)
{
    // Synchronised, the stick found and its first file playing.
    ASSERT_NO_FATAL_FAILURE(startHost());
    // The stream's length may show before the tag query has named the decoder.
    QJsonObject state;
    ASSERT_TRUE(waitFor([&] {
        state = currentData();
        return state.value("Totaltime").toInt() == 60 && !state.value("Currentlydecoder").toString().isEmpty();
    })) << QJsonDocument(state).toJson().constData();
    EXPECT_EQ(state.value("Currentlyname").toString(), QStringLiteral("01 first.flac"));
    EXPECT_EQ(state.value("Currentlydecoder").toString(), QStringLiteral("FLAC/44.1K"));
    EXPECT_EQ(state.value("TotalID").toInt(), 3);
    EXPECT_EQ(state.value("ListPath").toString(), box.mediaRoot() + "/sda1/Album");

    const Answer all = r4ctl(QStringLiteral("/R4/Get/Search/"));
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(arrayOf(all.out, 15).size(), 3);
    const Answer devices = r4ctl("/R4/Get/Folder" + box.mediaRoot() + "/");
    ASSERT_EQ(devices.status, 0);
    EXPECT_EQ(arrayOf(devices.out, 0).at(0).toObject().value("FileName").toString(), QStringLiteral("CAR"));

    // The DSP has heard of it: heartbeats, the current-file block, the resume record.
    ASSERT_TRUE(waitFor([&] { return dsp->lastHeartbeat.trackCount == 3 && dsp->lastHeartbeat.lengthSeconds == 60; }));
    EXPECT_GE(countFrames(dsp->received(), GroupSystem, CmdHeartbeat), 2);
    EXPECT_GE(countFrames(dsp->received(), GroupMedia, CmdCurrentFile), 1);
    EXPECT_EQ(dsp->currentFile.name, QStringLiteral("01 first.flac"));
    ASSERT_TRUE(waitFor([&] { return dsp->resumeRecord.pathText() == first; }));
    EXPECT_EQ(dsp->resumeRecord.deviceIdText(), QStringLiteral("E2E0-0001"));

    // Next: the second file, and the minute starts again at 0.
    EXPECT_EQ(r4ctl(QStringLiteral("/R4/Set/Playbackstatus/2")).status, 0);
    ASSERT_TRUE(waitFor([&] { return currentData().value("Currentlyname").toString() == "02 second.mp3"; }));
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), GroupMedia, CmdResumeMinute) >= 1; }));
    EXPECT_EQ(dsp->resumeRecord.minute, 0);
    EXPECT_TRUE(waitFor([&] { return dsp->resumeRecord.pathText().endsWith("02 second.mp3"); }));

    // Volume, mode and mute go to the DSP, which answers them back.
    EXPECT_EQ(r4ctl(QStringLiteral("/R4/Set/Systemvolume/:40")).status, 0);
    EXPECT_TRUE(waitFor([&] { return dsp->system.volume() == 40; }));
    EXPECT_EQ(r4ctl(QStringLiteral("/R4/Set/Playbackmode/3")).status, 0);
    EXPECT_TRUE(waitFor([&] { return dsp->system.playMode() == 3; }));
    EXPECT_TRUE(waitFor([&] { return dsp->lastHeartbeat.playMode == 3; }));
    EXPECT_EQ(r4ctl(QStringLiteral("/R4/Set/Mute/")).status, 0);
    EXPECT_TRUE(waitFor([&] { return dsp->system.soundOn() == 0; }));
    // The remote hears the DSP's settings back.
    EXPECT_TRUE(waitFor([&] {
        state = currentData();
        return state.value("Systemvolume").toInt() == 40 && !state.value("SysMute").toBool()
            && state.value("Playbackmode").toInt() == 3;
    }));
    EXPECT_EQ(host.state(), QProcess::Running);
}

// The mode written shows in the very next answer and stays, whoever wrote it;
// no heartbeat of the DSP brings an older one back.
TEST_F(MediaHostEndToEnd, ThePlayModeWrittenShowsAtOnceAndStays)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    EXPECT_EQ(stateAfter("/R4/Set/Playbackmode/2").value("Playbackmode").toInt(), 2);
    EXPECT_EQ(stateAfter("/R4/Set/Playbackmode/0").value("Playbackmode").toInt(), 0);
    ASSERT_TRUE(waitFor([&] { return dsp->system.playMode() == 0 && dsp->lastHeartbeat.playMode == 0; }));
    const int beats = countFrames(dsp->received(), GroupSystem, CmdHeartbeat);
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), GroupSystem, CmdHeartbeat) >= beats + 5; }));
    EXPECT_EQ(currentData().value("Playbackmode").toInt(), 0);

    // A panel key writes the mode: every client shows it within one update tick.
    panel->sendWrite(GroupSystem, CmdPlayMode, 0, QByteArray("\x03\0\0\0\0\0\0\0", 8));
    QElapsedTimer sinceKey;
    sinceKey.start();
    ASSERT_TRUE(waitFor([&] { return stateAfter("").value("Playbackmode").toInt() == 3; }));
    EXPECT_LT(sinceKey.elapsed(), 500 + 1000); // a tick, and what a loaded machine adds
    EXPECT_TRUE(waitFor([&] { return dsp->system.playMode() == 3; }));
}

// Next, previous or a chosen file: its name, number and position 0 show
// when it is chosen, its sound and length after the designed delay.
TEST_F(MediaHostEndToEnd, TheChosenTrackShowsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_TRUE(waitFor([&] { return currentData().value("Playbacktime").toInt() >= 1; }));
    QJsonObject state = stateAfter("/R4/Set/Playbackstatus/2");
    EXPECT_EQ(state.value("Currentlyname").toString(), QStringLiteral("02 second.mp3"));
    EXPECT_EQ(state.value("CurrentlyID").toInt(), 2);
    EXPECT_EQ(state.value("Playbacktime").toInt(), 0);
    EXPECT_EQ(state.value("Currentlydecoder").toString(), QString()); // nothing of the first file
    ASSERT_TRUE(waitFor([&] { return currentData().value("Totaltime").toInt() == 60; }));

    const QString third = box.mediaRoot() + "/sda1/Album/03 third.wav";
    state = stateAfter("/R4/Set/File" + third.toUtf8());
    EXPECT_EQ(state.value("Currentlypath").toString(), third);
    EXPECT_EQ(state.value("CurrentlyID").toInt(), 3);
    EXPECT_EQ(state.value("Playbacktime").toInt(), 0);

    state = stateAfter("/R4/Set/Playbackstatus/1");
    EXPECT_EQ(state.value("Currentlyname").toString(), QStringLiteral("02 second.mp3"));
    EXPECT_EQ(state.value("CurrentlyID").toInt(), 2);
    EXPECT_TRUE(waitFor([&] { return dsp->currentFile.name == QStringLiteral("02 second.mp3"); }));
}

// The page moves the volume while another client polls over TCP: every value
// reaches the DSP in the order it was set, no poll or push shows an older one
// after a newer, and the last one stays.
TEST_F(MediaHostEndToEnd, VolumesSetWhileAnotherClientPollsArriveInOrderAndStay)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    QWebSocket page;
    QList<int> pushed;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&](const QString& text) {
        if (text.startsWith(QLatin1String("/R4/Get/Currentdata ")))
            pushed << stateOf(text.toUtf8()).value("Systemvolume").toInt();
    });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(httpPort)));
    ASSERT_TRUE(waitFor([&] { return page.state() == QAbstractSocket::ConnectedState; }));

    const QList<int> set{11, 22, 33, 44, 55, 66, 77, 88};
    for (const int volume : set) {
        page.sendTextMessage(QStringLiteral("/R4/Set/Systemvolume/:%1").arg(volume));
        ASSERT_TRUE(waitFor([&] { return !pushed.isEmpty() && pushed.last() == volume; })) << volume;
        // The poll is a new connection, and a new connection refreshes the settings.
        EXPECT_EQ(stateAfter("").value("Systemvolume").toInt(), volume);
    }
    ASSERT_TRUE(waitFor([&] { return dsp->system.volume() == 88; }));
    const int beats = countFrames(dsp->received(), GroupSystem, CmdHeartbeat);
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), GroupSystem, CmdHeartbeat) >= beats + 5; }));
    EXPECT_EQ(dsp->system.volume(), 88);
    EXPECT_EQ(stateAfter("").value("Systemvolume").toInt(), 88);

    QList<int> written;
    for (const Frame& f : dsp->received())
        if (f.group == GroupSystem && f.command == CmdSystem && f.data.size() == 8)
            written << (f.byteAt(2) | f.byteAt(3) << 8);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(std::is_sorted(written.begin(), written.end())) << numbers(written);
    EXPECT_EQ(written.last(), 88);
    // Pushed before the first change: the volume the page found.
    EXPECT_TRUE(std::is_sorted(std::find(pushed.begin(), pushed.end(), set.first()), pushed.end())) << numbers(pushed);
}

// The page in a real browser moves the volume, by a drag and by key presses,
// while r4ctl polls every 50 ms (each poll a new connection, which refreshes
// the settings): no push takes the user's value back, the DSP receives the
// values in the order the user made them, and the page ends on the user's.
TEST_F(MediaHostEndToEnd, TheVolumeMovedOnThePageHoldsWhileAnotherClientPolls)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(openPage());
    const int before = currentData().value("Systemvolume").toInt();
    ASSERT_LT(before, 40);
    ASSERT_TRUE(waitFor([&] { return browser.text("volumeValue") == QString::number(before); }))
        << browser.text("volumeValue").toStdString();
    const auto slider = [&] {
        return browser.evaluate(QStringLiteral("Number(document.getElementById('volume').value)")).toInt(-1);
    };

    StatePoller poller(port);
    ASSERT_TRUE(waitFor([&] { return poller.volumes().size() >= 3; }));
    const int framesBefore = dsp->received().size();

    // A drag up in steps a finger makes.
    ASSERT_TRUE(browser.mouse("mousePressed", browser.sliderPoint("volume", before)));
    for (int value = 40; value <= 90; value += 10) {
        ASSERT_TRUE(browser.mouse("mouseMoved", browser.sliderPoint("volume", value)));
        spin(150);
        EXPECT_EQ(slider(), value) << "the slider left the finger";
    }
    const int dragged = slider();
    ASSERT_TRUE(browser.mouse("mouseReleased", browser.sliderPoint("volume", dragged)));
    // Then eight presses of the left arrow key.
    ASSERT_TRUE(browser.evaluate(QStringLiteral("document.getElementById('volume').focus(), true")).toBool());
    for (int i = 1; i <= 8; ++i) {
        ASSERT_TRUE(browser.key("ArrowLeft", 37));
        spin(100);
        EXPECT_EQ(slider(), dragged - i) << "a key press was taken back";
    }
    const int last = dragged - 8;

    ASSERT_TRUE(waitFor([&] { return dsp->system.volume() == last; })) << dsp->system.volume();
    // Past the page's hold, with the polls going on, the user's value stays everywhere.
    const qsizetype pollsSoFar = poller.volumes().size();
    QElapsedTimer watched;
    watched.start();
    while (watched.elapsed() < 4000) {
        spin(200);
        ASSERT_EQ(slider(), last);
        ASSERT_EQ(browser.text("volumeValue"), QString::number(last));
    }
    EXPECT_GT(poller.volumes().size(), pollsSoFar + 20);
    EXPECT_EQ(poller.volumes().last(), last);

    // What the DSP was told, each value once: up with the drag, then down a step per key.
    QList<int> written;
    for (const Frame& f : dsp->received().mid(framesBefore))
        if (f.group == GroupSystem && f.command == CmdSystem && f.data.size() == 8)
            written << (f.byteAt(2) | f.byteAt(3) << 8);
    written.erase(std::unique(written.begin(), written.end()), written.end());
    const auto top = std::find(written.begin(), written.end(), dragged);
    ASSERT_NE(top, written.end()) << numbers(written);
    EXPECT_TRUE(std::is_sorted(written.begin(), top)) << numbers(written);
    QList<int> keys;
    for (int i = 0; i <= 8; ++i)
        keys << dragged - i;
    EXPECT_EQ(QList<int>(top, written.end()), keys) << numbers(written);
    // The polls were never told an older value after a newer one: up, then down.
    QList<int> polled = poller.volumes();
    polled.erase(std::unique(polled.begin(), polled.end()), polled.end());
    const auto peak = std::max_element(polled.begin(), polled.end());
    EXPECT_TRUE(std::is_sorted(polled.begin(), peak) && std::is_sorted(polled.rbegin(), std::reverse_iterator(peak)))
        << numbers(polled);
}

TEST_F(MediaHostEndToEnd, TheWebRemoteServesThePageAnswersAsTheTcpRemoteAndPushesTrackChanges)
{
    ASSERT_NO_FATAL_FAILURE(startHost());

    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, httpPort);
    ASSERT_TRUE(http.waitForConnected(WaitMs));
    http.write("GET / HTTP/1.1\r\nHost: board\r\n\r\n");
    QByteArray response;
    ASSERT_TRUE(waitFor([&] {
        response += http.readAll();
        return http.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_TRUE(response.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(response.contains("data-media-root=\"" + box.mediaRoot().toHtmlEscaped().toUtf8() + '"'));

    QWebSocket page;
    QStringList received;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&](const QString& text) { received << text; });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(httpPort)));
    ASSERT_TRUE(waitFor([&] { return page.state() == QAbstractSocket::ConnectedState; }));
    const QString folder = "/R4/Get/Folder" + box.mediaRoot() + "/sda1/Album/";
    page.sendTextMessage(folder);
    const auto listing = [&] {
        return std::find_if(received.begin(), received.end(), [](const QString& m) { return m.startsWith("[[["); });
    };
    ASSERT_TRUE(waitFor([&] { return listing() != received.end(); }));
    EXPECT_EQ(listing()->toUtf8(), tcpAnswer(folder.toUtf8(), RemoteCommandKind::Folder));

    // Next from the page: the new file is pushed without being asked for.
    received.clear();
    page.sendTextMessage(QStringLiteral("/R4/Set/Playbackstatus/2"));
    EXPECT_TRUE(waitFor([&] {
        return std::any_of(received.begin(), received.end(), [](const QString& m) {
            return m.startsWith("/R4/Get/Currentdata ")
                && QJsonDocument::fromJson(m.mid(20).toUtf8()).object().value("Currentlyname").toString()
                == QStringLiteral("02 second.mp3");
        });
    }));
}

TEST_F(MediaHostEndToEnd, ThePageInARealBrowserShowsThePlayingFileAndPlaysTheNext)
{
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_NO_FATAL_FAILURE(openPage());

    const auto shown = [&](const char* id) { return browser.text(QLatin1String(id)); };
    ASSERT_TRUE(waitFor([&] { return shown("name") == QStringLiteral("01 first.flac"); })) << shown("name").toStdString();
    EXPECT_EQ(shown("decoder"), QStringLiteral("FLAC/44.1K"));
    EXPECT_EQ(shown("length"), QStringLiteral("1:00"));
    // The folder browser opens on the device list.
    EXPECT_TRUE(waitFor([&] { return shown("entries").contains(QStringLiteral("CAR")); }));

    ASSERT_TRUE(browser.click("next"));
    EXPECT_TRUE(waitFor([&] { return shown("name") == QStringLiteral("02 second.mp3"); })) << shown("name").toStdString();
    EXPECT_TRUE(waitFor([&] { return shown("decoder").startsWith(QStringLiteral("MP3")); }));

    // The README's picture, when asked for: the stick's album open in the browser.
    const QString png = qEnvironmentVariable("WEB_REMOTE_PNG");
    if (!png.isEmpty()) {
        ASSERT_TRUE(browser.evaluate(QStringLiteral("browse(%1), true")
                                         .arg(HeadlessChromium::literal(box.mediaRoot() + "/sda1/Album")))
                        .toBool());
        ASSERT_TRUE(waitFor([&] { return shown("entries").contains(QStringLiteral("03 third.wav")); }));
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(browser.screenshotPng());
    }
}

// The car's player plays the measurement sweep on a remote command: its
// output, written to a WAV file, holds the signal sample for sample, and the
// music comes back where it was.
TEST_F(MediaHostEndToEnd, PlaysTheSweepOnCommandIntoItsOutputAndTheMusicComesBack)
{
    const std::string wav = QDir(box.mediaRoot()).filePath("../output.wav").toStdString();
    qputenv("ZEMBLA_OUTPUT", QByteArray("wav:") + wav.c_str());
    ASSERT_NO_FATAL_FAILURE(startHost());
    ASSERT_TRUE(waitFor([&] { return currentData().value("Playbacktime").toInt() >= 2; }));

    EXPECT_EQ(r4ctl(QStringLiteral("/R4/Set/Testsignal/sweep/:1:-20")).status, 0);
    QJsonObject state = currentData();
    EXPECT_EQ(state.value("Testsignal").toString(), QStringLiteral("sweep"));
    EXPECT_EQ(state.value("Currentlyname").toString(), QStringLiteral("Test signal: sweep 1 s -20 dBFS"));
    EXPECT_TRUE(waitFor([&] { return dsp->currentFile.name.startsWith(QLatin1String("Test signal")); }));

    // The signal starts after the music with 0.25 s of digital silence on both
    // channels; the sweep is 0.75 + 1 + 1 s long at the output's 44.1 kHz.
    const int fs = 44100;
    const size_t total = size_t(std::lround(2.75 * fs));
    fixtures::WavContent out;
    size_t start = 0;
    const auto signalWritten = [&] {
        out = fixtures::readWav(wav);
        if (!out.valid || out.secondChannel.size() != out.firstChannel.size())
            return false;
        size_t zeros = 0;
        for (start = 0; start < out.firstChannel.size(); ++start) {
            zeros = out.firstChannel[start] == 0 && out.secondChannel[start] == 0 ? zeros + 1 : 0;
            if (zeros == size_t(0.2 * fs))
                break;
        }
        start -= zeros - 1;
        return start + total <= out.firstChannel.size();
    };
    ASSERT_TRUE(waitFor(signalWritten, 30000)) << out.firstChannel.size() << " samples written";
    ASSERT_EQ(out.sampleRate, fs);

    const double a = std::pow(10.0, -20.0 / 20), lsb = 1.0 / 32768;
    double worstLeft = 0, worstRight = 0, silent = 0;
    for (size_t n = 0; n < total; ++n) {
        const double t = double(n) / fs;
        const float left = out.firstChannel[start + n], right = out.secondChannel[start + n];
        if (t >= 0.75 + 0.05 && t < 0.75 + 1 - 0.005)
            worstLeft = std::max(worstLeft, std::fabs(left - fixtures::measuredSweepAt(t - 0.75, 1.0, a)));
        else if (t < 0.75 || t >= 1.75)
            silent = std::max(silent, double(std::fabs(left)));
        if (t >= 0.25 + 0.001 && t < 0.35 - 0.001)
            worstRight = std::max(worstRight, std::fabs(right - fixtures::referenceSweepAt(t - 0.25, a)));
        else if (t < 0.25 || t >= 0.35)
            silent = std::max(silent, double(std::fabs(right)));
    }
    EXPECT_LE(worstLeft, 1.5 * lsb);
    EXPECT_LE(worstRight, 1.5 * lsb);
    EXPECT_EQ(silent, 0.0);

    // Stopped, the first file plays on from about where it was.
    EXPECT_EQ(r4ctl(QStringLiteral("/R4/Set/Testsignal/stop")).status, 0);
    ASSERT_TRUE(waitFor([&] {
        state = currentData();
        return state.value("Currentlyname").toString() == QLatin1String("01 first.flac")
            && state.value("Playbacktime").toInt() >= 2;
    })) << QJsonDocument(state).toJson().constData();
    EXPECT_TRUE(state.value("Testsignal").toString().isEmpty());
}

#ifdef MEDIAHOST_TESTS_WITH_MEASURE
// The tuner measures through the car's own player: its sweeps and noise come
// from mediahost into a WAV file, the file plays through the virtual car, and
// the measurement finds the same arrivals and responses as when the tuner
// plays the signal itself.
TEST_F(MediaHostEndToEnd, TheTunerMeasuresThroughTheCarsPlayerAsThroughItsOwnSoundCard)
{
    const QString wav = QDir(box.mediaRoot()).filePath("../player.wav");
    qputenv("ZEMBLA_OUTPUT", "wav:" + wav.toUtf8());
    ASSERT_NO_FATAL_FAILURE(startHost());
    QFile::remove(wav); // the music's: each signal at its own rate opens a file of its own

    const std::string car = R"({ "speakers": [
        { "channel": 1, "kind": "tweeter", "position": [0.6, 0, 1] },
        { "channel": 2, "kind": "midrange", "position": [0, 0.85, 1] },
        { "channel": 3, "kind": "woofer", "position": [-1.1, 0, 1] } ],
      "microphones": [[0, 0, 1]],
      "reflections": [ { "name": "floor", "normal": [0, 0, 1], "offset": 0.0, "gain": 0.3 } ],
      "noiseDb": -90, "startLatency": true, "clockDrift": true })";
    measuretest::MeasurementRig rig(measuretest::CarFrom(car), 11);
    // The car's player: what mediahost wrote, once it has all been written,
    // played through the virtual car.
    const auto recordThroughTheCar = [&](double seconds, int rate, std::vector<float>& capture, std::string& error) {
        fixtures::WavContent played;
        size_t last = 0;
        QElapsedTimer still;
        const bool whole = waitFor([&] {
            played = fixtures::readWav(wav.toStdString());
            const size_t now = played.valid ? played.firstChannel.size() : 0;
            if (now != last || now < size_t(rate))
                still.restart(), last = now;
            return now >= size_t(rate) && still.elapsed() > 400;
        }, 30000);
        QFile::remove(wav);
        if (!whole || played.sampleRate != rate) {
            error = "the player wrote no signal at the measurement's rate";
            return false;
        }
        const double extra = std::max(0.0, seconds - double(played.firstChannel.size()) / rate);
        capture = rig.car.Play(played.firstChannel, played.secondChannel, rate, 0, extra);
        return !capture.empty();
    };

    measure::MeasurementPlan plan;
    plan.channels = {0, 1, 2};
    plan.sweep.sweepSeconds = 1;
    std::vector<measure::ChannelMeasurement> throughPlayer, throughCard;
    std::string error;
    {
        measure::PlayerIO player("127.0.0.1:" + std::to_string(port), recordThroughTheCar);
        measure::MeasurementProcedure procedure(rig.Access(), player, plan);
        ASSERT_TRUE(procedure.Run(throughPlayer, error)) << error;
        EXPECT_EQ(currentData().value("Testsignal").toString(), QStringLiteral("sweep"));
    }
    // Done: the player plays its music again.
    ASSERT_TRUE(waitFor([&] { return currentData().value("Currentlyname").toString() == "01 first.flac"; }));

    measure::MeasurementProcedure direct(rig.Access(), rig.audio, plan);
    ASSERT_TRUE(direct.Run(throughCard, error)) << error;
    ASSERT_EQ(throughPlayer.size(), 3u);
    for (size_t i = 0; i < throughPlayer.size(); ++i) {
        const int ch = throughPlayer[i].channel;
        const double truth = rig.car.DirectArrival(ch, 0) - rig.car.DirectArrival(0, 0);
        // Within a sample at 48 kHz, as the sound card's measurement is.
        EXPECT_NEAR((throughPlayer[i].arrivalSeconds - throughPlayer[0].arrivalSeconds) * 1e6, truth * 1e6, 21) << ch;
        EXPECT_NEAR((throughCard[i].arrivalSeconds - throughCard[0].arrivalSeconds) * 1e6, truth * 1e6, 21) << ch;
        const measure::FrequencyResponse a = measure::Smoothed(throughPlayer[i].response, measure::FractionalOctave(12));
        const measure::FrequencyResponse b = measure::Smoothed(throughCard[i].response, measure::FractionalOctave(12));
        ASSERT_EQ(a.hz.size(), b.hz.size());
        const double peak = *std::max_element(b.db.begin(), b.db.end());
        double worst = 0;
        for (size_t k = 0; k < a.hz.size(); ++k)
            if (a.hz[k] >= 30 && a.hz[k] <= 18000 && b.db[k] >= peak - 30)
                worst = std::max(worst, std::fabs(a.db[k] - b.db[k]));
        EXPECT_LE(worst, 0.5) << "CH" << ch + 1;
    }
}
#endif

} // namespace
