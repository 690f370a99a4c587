// Writes the seed corpora under fuzz/corpus from what the simulators and the
// encoders really produce. Run once after a format changes:
//   build/fuzz/fuzz/make_seeds fuzz/corpus

#include "fuzz/FuzzSupport.h"
#include "fuzz/LinkHeads.h"
#include "mediahost/serial/Payloads.h"
#include "mediahost/serial/Protocol.h"
#include "mediahost/sim/DspSimulator.h"
#include "mediahost/sim/PanelSimulator.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/presets/PresetFile.h"
#include "tuner/sim/ProcessorSimulator.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

using namespace Uart;

namespace {

QString corpus;

void writeSeed(const char* target, const char* name, const QByteArray& bytes)
{
    const QString dir = corpus + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(dir);
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
}

QByteArray bytesOfVector(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())); }

// An overlay seed: the offset (LE24) and the bytes written there.
QByteArray overlay(quint32 offset, const QByteArray& bytes)
{
    QByteArray out;
    out.append(char(offset & 0xFF)).append(char((offset >> 8) & 0xFF)).append(char((offset >> 16) & 0xFF));
    return out + bytes;
}

// The simulator's end of a UART in memory: what it sends is recorded.
class RecordingChannel : public SimChannel {
public:
    QString path() const override { return QString(); }
    void send(const QByteArray& bytes) override { sent += bytes; }
    void deliver(const QByteArray& bytes) { emit received(bytes); }
    QByteArray sent;
};

QByteArray request(quint8 group, quint8 command, quint8 sub = 0, const QByteArray& data = QByteArray(1, '\0'))
{
    return PanelSimulator::frameBytes(HeadRequest, group, command, sub, data);
}

QByteArray write(quint8 group, quint8 command, quint8 sub, const QByteArray& data)
{
    return PanelSimulator::frameBytes(HeadWrite, group, command, sub, data);
}

// What the DSP simulator answers to the host's start-up reads and to
// heartbeats carrying each operation.
void dspSeeds()
{
    auto owned = std::make_unique<RecordingChannel>();
    RecordingChannel* channel = owned.get();
    DspSimulator dsp(std::move(owned));
    dsp.setChannelCount(3);
    dsp.setResumePoint(2, QStringLiteral("1234-ABCD"), QStringLiteral("/run/media/sda1/Music/b.mp3"));
    channel->deliver(request(GroupMedia, CmdResumeRecord));
    channel->deliver(request(GroupSystem, CmdSystem));
    channel->deliver(request(GroupSystem, CmdSystemPart2));
    channel->deliver(request(GroupSystem, CmdSundry));
    for (quint8 k = 0; k < 3; ++k)
        channel->deliver(request(GroupOutput, k, SubReadBlock));
    const QByteArray startup = channel->sent;
    writeSeed("uart_dsp_fuzzer", "startup-bytewise", QByteArray(1, '\0') + startup);
    writeSeed("uart_dsp_fuzzer", "startup-whole", QByteArray(1, char(0xFE)) + startup);

    channel->sent.clear();
    const quint8 operations[][2] = {{6, 0}, {7, 1}, {8, 2}, {9, 1}, {7, 0}, {1, 0}, {2, 0}, {3, 5}};
    for (const auto& op : operations)
        dsp.queueOperation(op[0], op[1]);
    for (int i = 0; i < 8; ++i)
        channel->deliver(request(GroupSystem, CmdHeartbeat, 0, Payloads::heartbeatData(Heartbeat{})));
    writeSeed("uart_dsp_fuzzer", "heartbeats", QByteArray(1, char(0x3F)) + channel->sent);

    channel->sent.clear();
    dsp.startPanelUpgrade(2);
    writeSeed("uart_dsp_fuzzer", "upgrade", QByteArray(1, char(0x20)) + channel->sent + startup.left(40));
}

void panelSeeds()
{
    QByteArray reads;
    for (quint8 command : {CmdStatus, CmdPanelCurrentFile, CmdPanelSundry, CmdSystem, CmdBluetooth, CmdControl})
        reads += request(GroupSystem, command);
    for (quint8 k = 0; k < 12; k += 5)
        reads += request(GroupOutput, k, SubReadBlock);
    writeSeed("uart_panel_fuzzer", "reads-ready", QByteArray(1, char(0xFF)) + reads);
    writeSeed("uart_panel_fuzzer", "reads-not-ready", QByteArray(1, char(0x40)) + reads);

    QByteArray writes;
    writes += write(GroupSystem, CmdSystem, 0, QByteArray::fromHex("0500280000010000"));
    writes += write(GroupSystem, CmdPlayMode, 0, QByteArray::fromHex("0300000000000000"));
    writes += write(GroupSystem, CmdKey, 0x16, QByteArray(1, '\0'));
    writes += write(GroupSystem, CmdKey, 0x11, QByteArray(1, '\0'));
    writes += write(GroupOutput, 2, 0, QByteArray(24, '\x11'));
    writes += write(GroupBrowser, CmdBrowserOpen, 0, QByteArray(1, '\0'));
    writes += write(GroupBrowser, CmdPanelPage, 0, QByteArray::fromHex("01000000"));
    writes += write(GroupBrowser, CmdBrowserKey, 0, QByteArray::fromHex("0102030000"));
    writes += write(GroupBrowser, CmdBrowserMove, 0, QByteArray::fromHex("02"));
    for (quint8 command = CmdUpgradeAck; command <= CmdUpgradeOkAck; ++command)
        writes += write(GroupSystem, command, 0, QByteArray(1, '\0'));
    writeSeed("uart_panel_fuzzer", "writes", QByteArray(1, char(0xFF)) + writes);
    writeSeed("uart_panel_fuzzer", "writes-split", QByteArray(1, char(0x0F)) + writes);
}

void payloadSeeds()
{
    Heartbeat hb;
    writeSeed("uart_payload_fuzzer", "heartbeat", QByteArray(1, 0) + Payloads::heartbeatData(hb));
    Payloads::HeartbeatAnswer answer;
    answer.key = 0x16;
    answer.operation = 6;
    writeSeed("uart_payload_fuzzer", "heartbeat-answer", QByteArray(1, 1) + Payloads::heartbeatAnswerData(answer));
    CurfileInfo file;
    file.setName(QStringLiteral("Song \u4e2d\u6587.flac"));
    file.setAlbum(QStringLiteral("Album"));
    file.setArtist(QStringLiteral("Artist"));
    writeSeed("uart_payload_fuzzer", "current-file", QByteArray(1, 2) + Payloads::currentFileBlock(file));
    PlayFileinfo resume;
    resume.minute = 3;
    resume.setDeviceId(QStringLiteral("1234-ABCD"));
    resume.setPath(QStringLiteral("/run/media/sda1/Music/b.mp3"));
    writeSeed("uart_payload_fuzzer", "resume-answer", QByteArray(1, 3) + Payloads::resumeAnswerData(resume));
    writeSeed("uart_payload_fuzzer", "resume-write", QByteArray(1, 4) + Payloads::resumeRecordWrite(resume));
    Payloads::BrowserPage page;
    page.lastPage = 2;
    page.page = 1;
    page.cursor = 3;
    page.depth = 2;
    for (const char* name : {"Live", "a.flac", "b.mp3"}) {
        BriwserFileInfo entry;
        entry.name = QString::fromUtf8(name);
        page.entries.append(entry);
    }
    writeSeed("uart_payload_fuzzer", "page-dsp",
              QByteArray(1, 5) + Payloads::browserPageData(page, Payloads::NameLength::OneByte));
    writeSeed("uart_payload_fuzzer", "page-panel",
              QByteArray(1, 6) + Payloads::browserPageData(page, Payloads::NameLength::TwoBytes));
}

void remoteSeeds()
{
    const char* commands[] = {
        "/R4/Get/Currentdata",          "/R4/Get/Folder/run/media/",        "/R4/Get/Folder/run/media/sda1/Music/",
        "/R4/Get/Search/love",          "/R4/Set/File/run/media/sda1/a.flac", "/R4/Set/Systemvolume/:30",
        "/R4/Set/Playbackstatus/2",     "/R4/Set/Soundsource/5",            "/R4/Set/Playbackmode/3",
        "/R4/Set/Mute/",                "/R4/Get/Folder/run/media/../../etc/"};
    int n = 0;
    for (const char* command : commands)
        writeSeed("remote_command_fuzzer", QByteArray::number(n++).prepend("command-").constData(), command);
}

// The real player's answers to the queries the player sends, as it prints them.
void mplayerSeeds()
{
    QProcess mplayer;
    mplayer.start("mplayer", {SEED_AUDIO_FILE, "-slave", "-quiet", "-vo", "null", "-ao", "null"});
    mplayer.write("get_time_length\nget_percent_pos\nget_audio_bitrate\nget_audio_codec\nget_meta_album\n"
                  "get_meta_artist\nget_audio_samples\nget_time_pos\nquit\n");
    if (!mplayer.waitForFinished(20000)) {
        std::fprintf(stderr, "mplayer did not answer\n");
        return;
    }
    const QByteArray out = mplayer.readAllStandardOutput();
    writeSeed("mplayer_answer_fuzzer", "answers", out.mid(out.indexOf("ANS_")));
    writeSeed("mplayer_answer_fuzzer", "clip-info",
              " author: Band\n album: Live = Loud\nANS_META_ALBUM='Live = Loud'\nANS_LENGTH=1e300\n");
}

// Request heads as a browser and a WebSocket client send them; the first
// byte is the bound (255: about 16 KB).
void httpSeeds()
{
    const QByteArray heads[] = {
        "GET / HTTP/1.1\r\nHost: board:8080\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n"
        "Accept-Encoding: gzip, deflate\r\nConnection: keep-alive\r\n\r\n",
        "GET /ws HTTP/1.1\r\nHost: board:8080\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: http://board:8080\r\n"
        "Sec-WebSocket-Version: 13\r\n\r\n",
        "POST /?x=1 HTTP/1.0\nContent-Length: 4\n\nbody",
    };
    int n = 0;
    for (const QByteArray& head : heads)
        writeSeed("http_head_fuzzer", QByteArray::number(n++).prepend("head-").constData(), char(0xFF) + head);
}

void storageSeeds()
{
    const QByteArray lsblk =
        "NAME=\"mmcblk0p1\" FSTYPE=\"vfat\" LABEL=\"boot\" UUID=\"0B3D-8C11\" MOUNTPOINT=\"/boot\"\n"
        "NAME=\"sda\" FSTYPE=\"\" LABEL=\"\" UUID=\"\" MOUNTPOINT=\"\"\n"
        "NAME=\"sda1\" FSTYPE=\"vfat\" LABEL=\"MUSIC\" UUID=\"5E2A-1F3C\" MOUNTPOINT=\"/run/media/sda1\"\n"
        "NAME=\"sdb1\" FSTYPE=\"exfat\" FSVER=\"1.0\" LABEL=\"\" UUID=\"64F1-0A22\" FSAVAIL=\"28.7G\" FSUSE%=\"3%\" "
        "MOUNTPOINTS=\"\"\n";
    const QByteArray mount =
        "/dev/mmcblk0p2 on / type ext4 (rw,relatime)\n"
        "/dev/sda1 on /run/media/sda1 type vfat (rw,nosuid,nodev,relatime) [MUSIC]\n"
        "/dev/sdb1 on /run/media/sdb1 type exfat (rw,nosuid,nodev,relatime)\n";
    writeSeed("storage_scan_fuzzer", "lsblk-mount", lsblk + '\0' + mount);
}

void tunerSeeds()
{
    CKTV_Data model;
    const std::vector<uint8_t> single = presets::Encode(presets::PresetFormat::kSingle, model);
    writeSeed("preset_file_fuzzer", "single", QByteArray(1, 0) + bytesOfVector(single));
    // Values of the first channel's record, and a name, written over a valid file.
    writeSeed("preset_file_fuzzer", "single-values", QByteArray(1, 0) + overlay(300, QByteArray(64, char(0xFF))));
    writeSeed("preset_file_fuzzer", "all-values",
              QByteArray(1, 1) + overlay(presets::kAllCurrentRecord + 64, QByteArray(48, char(0x80))));
    writeSeed("preset_file_fuzzer", "all-names",
              QByteArray(1, 1) + overlay(presets::kAllStoredRecords + 3300, QByteArray("\xd6\xd0\xce\xc4\xff\xff\x80", 7)));
    const std::vector<uint8_t> state = ProcessorSimulator().State();
    writeSeed("sim_state_fuzzer", "values", overlay(2000, QByteArray(40, char(0xFF))));
    writeSeed("sim_state_fuzzer", "names", overlay(int(state.size()) - 200, QByteArray("\xd6\xd0\xce\xc4\xff\xff\x80", 7)));
}

// The simulator's reports answering each head command, and with faults: a
// bad checksum, a resend request, an empty data reply.
void replySeeds()
{
    CKTV_Data model;
    CKTVCommand engine(model);
    const char* faults[] = {"", "-badsum", "-resend", "-empty"};
    for (int fault = 0; fault < 4; ++fault) {
        for (int state = 1; state < kQueueStates; ++state) {
            ProcessorSimulator sim;
            SimulatorFaults f;
            f.corruptChecksums = fault == 1;
            f.resendRequests = fault == 2;
            f.emptyDataReplies = fault == 3;
            sim.SetFaults(f);
            const std::unique_ptr<CSendData> command = headCommand(engine, state);
            if (!command)
                continue;
            uint8_t report[protocol::kReportSize] = {};
            for (size_t at = 0; at < command->data.size(); at += protocol::kReportData) {
                std::fill(std::begin(report), std::end(report), 0);
                std::copy_n(command->data.begin() + long(at), std::min(protocol::kReportData, command->data.size() - at),
                            report + 1);
                sim.ReceiveReport(report);
            }
            QByteArray seed(1, char(state));
            while (sim.TakeReport(report, 50) == 1)
                seed.append(reinterpret_cast<const char*>(report + 1), protocol::kReportData);
            if (seed.size() > 1)
                writeSeed("link_reply_fuzzer", (QByteArray("state-") + QByteArray::number(state) + faults[fault]).constData(),
                          seed);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS-FOLDER\n");
        return 2;
    }
    startQuietQt();
    corpus = QString::fromLocal8Bit(argv[1]);
    dspSeeds();
    panelSeeds();
    payloadSeeds();
    remoteSeeds();
    storageSeeds();
    mplayerSeeds();
    httpSeeds();
    tunerSeeds();
    replySeeds();
    return 0;
}
