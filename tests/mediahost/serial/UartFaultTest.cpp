// Faults on both UARTs, sent by the microcontroller simulators over real
// pseudo-terminals once each link runs. Whatever arrives, the link goes on:
// the next good frame is handled and the event loop is never held up.

#include "TestSupport.h"

#include "mediahost/serial/DSPSerial.h"
#include "mediahost/serial/Protocol.h"
#include "mediahost/serial/Serial.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace Uart;

QByteArray noise(int size)
{
    std::mt19937 random(20);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// Sync and header of a frame announcing `length` data bytes, nothing more.
QByteArray frameStart(quint8 head, int length)
{
    QByteArray bytes = QByteArray::fromHex("A2A2A2A3");
    for (quint8 b : {head, quint8(1), quint8(0), GroupSystem, CmdPanelSundry, quint8(0), quint8(0), quint8(0)})
        bytes.append(char(b));
    bytes.append(char(length & 0xFF));
    bytes.append(char(length >> 8));
    return bytes;
}

QByteArray times(const QByteArray& bytes, int n)
{
    QByteArray all;
    all.reserve(bytes.size() * n);
    for (int i = 0; i < n; ++i)
        all += bytes;
    return all;
}

// A harmless frame the microcontroller may send: the DSP link ignores 4/0x10,
// the panel link answers it.
QByteArray harmless(quint8 head)
{
    return FrameCodec::build(SimDevice::makeFrame(head, GroupSystem, CmdPanelSundry, 0, QByteArray(1, '\0')));
}

struct UartFault {
    const char* name;
    // The bytes, given the head the microcontroller's frames carry.
    QByteArray (*bytes)(quint8 head);
};

void PrintTo(const UartFault& f, std::ostream* os) { *os << f.name; }

const UartFault kFaults[] = {
    {"noise", [](quint8) { return noise(64 * 1024); }},
    // A pseudo-terminal passes a few KB a poll: more would cost seconds, not cover more.
    {"quarterMegabyteOfNoise", [](quint8) { return noise(256 * 1024); }},
    // By design a run of more than three 0xA2 opens no frame: the line must
    // carry another byte before the next frame counts.
    {"syncByteFlood", [](quint8) { return QByteArray(64 * 1024, '\xA2') + '\0'; }},
    {"lengthBeyondTheReceiveArea", [](quint8 head) { return frameStart(head, 0xFFFF) + noise(100); }},
    // The length promises more than comes: the good frames that follow are
    // inside the bad one's span.
    {"lengthLongerThanWhatFollows", [](quint8 head) { return frameStart(head, FrameCodec::MaxDataSize) + harmless(head); }},
    {"framesCutShort", [](quint8 head) { return times(harmless(head).left(12), 500); }},
    {"badChecksums",
     [](quint8 head) {
         QByteArray bad = harmless(head);
         bad[bad.size() - 2] = char(bad[bad.size() - 2] ^ 0x01);
         return times(bad, 2000);
     }},
    {"thousandsOfFramesAtOnce", [](quint8 head) { return times(harmless(head), 5000); }},
    {"largestFrame",
     [](quint8 head) {
         return FrameCodec::build(SimDevice::makeFrame(head, GroupOutput, 0, 0, noise(FrameCodec::MaxDataSize)));
     }},
};

// The longest time the event loop went without running a 10 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        since_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longest_ = qMax(longest_, since_.restart());
        });
        timer_.start(10);
    }
    qint64 longestMs() const { return qMax(longest_, since_.elapsed()); }

private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// Far above a poll period, far below what a user notices as a dead panel.
constexpr qint64 MaxStallMs = 2000;

class DspUartFault : public ::testing::TestWithParam<UartFault> {};

TEST_P(DspUartFault, TheNextAnswerIsStillHandled)
{
    auto dsp = makeDspSimulator();
    ASSERT_TRUE(dsp);
    dsp->setChannelCount(1);
    DSPSerial link;
    link.SerialInit(dsp->path());
    ASSERT_TRUE(waitFor([&] { return link.isSynced(); }));
    QSignalSpy next(&link, &DSPSerial::KeyUpRightShort);
    QSignalSpy previous(&link, &DSPSerial::KeyUpLeftShort);

    StallWatch stalls;
    dsp->sendRaw(GetParam().bytes(HeadAnswer));
    dsp->system.setVolume(77);
    dsp->queueOperation(1, 1);
    EXPECT_TRUE(waitFor([&] { return next.count() == 1 && link.system().volume() == 77; }));
    EXPECT_LT(stalls.longestMs(), MaxStallMs);
    EXPECT_EQ(previous.count(), 0);
    EXPECT_TRUE(link.isSynced());
    EXPECT_EQ(link.pollInterval(), DspLinkTimings{}.syncedPollMs);
}

INSTANTIATE_TEST_SUITE_P(Faults, DspUartFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<UartFault>& i) { return std::string(i.param.name); });

// A panel link running over a pseudo-terminal, the DSP data ready; `next`
// counts the key write each case ends with.
class PanelLinkRunning : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(panel);
        link.SerialInit(panel->path());
        link.setDspReady();
    }

    std::unique_ptr<PanelSimulator> panel = makePanelSimulator();
    Serial link;
    QSignalSpy next{&link, &Serial::KeyUpRightShort};
};

class PanelUartFault : public PanelLinkRunning, public ::testing::WithParamInterface<UartFault> {};

TEST_P(PanelUartFault, TheNextWriteIsStillHandled)
{
    StallWatch stalls;
    panel->sendRaw(GetParam().bytes(HeadRequest));
    panel->sendWrite(GroupSystem, CmdKey, 0x16, QByteArray(1, '\0'));
    ASSERT_TRUE(waitFor([&] { return next.count() == 1; }));
    // Its acknowledgement follows whatever the fault was answered with.
    EXPECT_TRUE(waitFor([&] {
        return !panel->received().isEmpty() && panel->received().last().head == HeadAcknowledge;
    }));
    EXPECT_LT(stalls.longestMs(), MaxStallMs);
}

INSTANTIATE_TEST_SUITE_P(Faults, PanelUartFault, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<UartFault>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// A panel that floods block reads (17 bytes asking for 312) and has stopped
// reading: on a real line the answers leave at 115,200 baud whatever the
// panel does, so they back up in the host. The backlog stays bounded, and
// once the panel reads again the link answers at once.
using PanelUartBacklog = PanelLinkRunning;

TEST_F(PanelUartBacklog, AFloodingPanelThatStopsReadingCostsABoundedBacklog)
{
    constexpr int Requests = 10000;
    panel->setReading(false);
    panel->sendRaw(times(PanelSimulator::frameBytes(HeadRequest, GroupOutput, 0, SubReadBlock, QByteArray(1, '\0')),
                         Requests));
    panel->sendWrite(GroupSystem, CmdKey, 0x16, QByteArray(1, '\0'));
    // Every request before the key has been read and answered, or its answer dropped.
    ASSERT_TRUE(waitFor([&] { return next.count() == 1; }));

    panel->setReading(true);
    panel->sendRead(GroupSystem, CmdPanelSundry);
    ASSERT_TRUE(waitFor([&] {
        return !panel->received().isEmpty() && panel->received().last().command == CmdPanelSundry;
    }));
    const int answered = countFrames(panel->received(), GroupOutput, 0);
    EXPECT_GT(answered, 0);
    // The backlog bound plus what a pseudo-terminal holds, far below all of them.
    EXPECT_LT(answered, Requests / 10);
}

} // namespace
