// The DSP link against the DSP simulator on a real pseudo-terminal.

#include "TestSupport.h"

#include "mediahost/serial/DSPSerial.h"
#include "mediahost/serial/Payloads.h"
#include "mediahost/serial/Protocol.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One request as the simulator received it: the group, command and sub of a frame, compared field
// by field so that whole request sequences can be checked with one EXPECT_EQ.
struct Request {
    quint8 group, command, sub;
    bool operator==(const Request& o) const { return group == o.group && command == o.command && sub == o.sub; }
};
// Prints a request as group/command/sub, with command and sub in hex, so a failed sequence
// comparison is readable; std::dec at the end puts the stream back to decimal for whatever gtest
// prints next.
std::ostream& operator<<(std::ostream& os, const Request& r)
{
    return os << int(r.group) << "/" << std::hex << int(r.command) << "/" << int(r.sub) << std::dec;
}

// Each test gets a fresh DSP simulator and an unstarted link with quick timings, so a test can set
// up the simulator's state before calling start() or startSynced().
class DspLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dsp = makeDspSimulator();
        ASSERT_TRUE(dsp);
    }
    void start() { link.SerialInit(dsp->path()); }
    void startSynced()
    {
        start();
        ASSERT_TRUE(waitFor([&] { return link.isSynced(); }));
    }
    // Heartbeats (group 4, command 0x25) that the DSP has received, used as the tests' clock
    // instead of wall time.
    int heartbeats() const { return countFrames(dsp->received(), 4, 0x25); }
    // Waits until the DSP has seen `n` more heartbeats, so every queued write
    // before them has gone out and their answers have been read.
    bool waitHeartbeats(int n)
    {
        // The target is taken from the count before waiting, so `n` counts heartbeats from now,
        // not from the start.
        const int target = heartbeats() + n;
        return waitFor([&] { return heartbeats() >= target; });
    }
    // The received frames flattened to request triples in arrival order, answers to requests
    // included.
    std::vector<Request> requests() const
    {
        std::vector<Request> r;
        for (const Frame& f : dsp->received())
            r.push_back({f.group, f.command, f.sub});
        return r;
    }

    std::unique_ptr<DspSimulator> dsp;
    // Polls are counted, not timed: short ones keep the silence test short.
    const DspLinkTimings timings = quickTimings().dsp;
    // Members are built in declaration order, so `timings` is ready before the link is built with
    // it; declaring the link first would pass it an unset struct.
    DSPSerial link{nullptr, timings};
};

TEST_F(DspLinkTest, SynchronisesInOrderAndSpeedsUpOnlyAfterTheLastBlock)
{
    // Three channels mean three output-block reads, group 3 commands 0 to 2, in the expected
    // sequence below.
    dsp->setChannelCount(3);
    dsp->setResumePoint(7, QStringLiteral("UUID-1"), QStringLiteral("/run/media/sda1/x.flac"));
    // A marked System byte, so the final link.system() == dsp->system comparison checks copied
    // data and not two untouched Systems.
    dsp->system.bytes[40] = 0x77;
    // The first answer for block 2 is a stray byte: it ends the wait, block 2
    // is asked again, and the link must still be on its start-up pace.
    dsp->answerWithNoise(3, 2, 1);
    QSignalSpy ready(&link, &DSPSerial::DSPDataOk);
    QSignalSpy blocks(&link, &DSPSerial::setOuputData);
    QSignalSpy resume(&link, &DSPSerial::DSPreadFeilInfo);
    // The link's state as the repeated request for block 2 arrives.
    bool syncedAtRepeat = true;
    int intervalAtRepeat = 0;
    int readyAtRepeat = -1;
    // Runs for every frame the DSP receives; it records the link's state only when the count of
    // 3/2 requests is two, which is the repeat after the noise byte.
    QObject::connect(dsp.get(), &DspSimulator::frameReceived, [&](const Frame& f) {
        if (f.group == 3 && f.command == 2 && countFrames(dsp->received(), 3, 2) == 2) {
            syncedAtRepeat = link.isSynced();
            intervalAtRepeat = link.pollInterval();
            readyAtRepeat = ready.count();
        }
    });
    start();

    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 3, 2) >= 2; }));
    EXPECT_FALSE(syncedAtRepeat);
    EXPECT_EQ(intervalAtRepeat, timings.initialPollMs);
    EXPECT_EQ(readyAtRepeat, 0);

    ASSERT_TRUE(waitFor([&] { return link.isSynced(); }));
    // Only after the last block does the poll interval switch from initialPollMs to syncedPollMs.
    EXPECT_EQ(link.pollInterval(), timings.syncedPollMs);
    // Two more heartbeats show that DSPDataOk is emitted once, not once per heartbeat.
    ASSERT_TRUE(waitHeartbeats(2));
    EXPECT_EQ(ready.count(), 1);

    // Read 5/0xA2, then 4/0x90, 0x92 and 0x94, then the three blocks with sub 0xAB. Block 2
    // appears twice because of the noise, and the first heartbeat follows. Only this prefix is
    // compared, since heartbeats keep arriving.
    const std::vector<Request> expected = {{5, 0xA2, 0}, {4, 0x90, 0}, {4, 0x92, 0}, {4, 0x94, 0},
                                           {3, 0, 0xAB}, {3, 1, 0xAB}, {3, 2, 0xAB}, {3, 2, 0xAB},
                                           {4, 0x25, 0}};
    const std::vector<Request> got = requests();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(std::vector<Request>(got.begin(), got.begin() + long(expected.size())), expected);

    ASSERT_EQ(blocks.count(), 3);
    // setOuputData carries (block, index); the last one is block 2, matching the simulator's third
    // output.
    EXPECT_EQ(blocks.at(2).at(1).value<quint8>(), 2);
    EXPECT_EQ(blocks.at(2).at(0).value<output>(), dsp->outputs[2]);
    EXPECT_EQ(link.system(), dsp->system);
    ASSERT_EQ(resume.count(), 1);
    const auto record = resume.at(0).at(0).value<PlayFileinfo>();
    EXPECT_EQ(record.minute, 7);
    EXPECT_EQ(record.pathText(), QStringLiteral("/run/media/sda1/x.flac"));
}

TEST_F(DspLinkTest, ChannelCountZeroNeverSynchronises)
{
    // With no channels, the link keeps asking 4/0x94; four of those requests are enough to show it
    // never goes on to block reads or heartbeats.
    dsp->setChannelCount(0);
    start();
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 4, 0x94) >= 4; }));
    EXPECT_FALSE(link.isSynced());
    EXPECT_EQ(countFrames(dsp->received(), 4, 0x25), 0);
    for (const Frame& f : dsp->received())
        EXPECT_NE(f.group, 3);
}

TEST_F(DspLinkTest, ReadsAtMostTwelveOutputBlocks)
{
    // Fourteen channels, but only indices 0 to 11 are read, and index 12 is never requested.
    dsp->setChannelCount(14);
    QSignalSpy blocks(&link, &DSPSerial::setOuputData);
    startSynced();
    EXPECT_EQ(blocks.count(), 12);
    EXPECT_EQ(countFrames(dsp->received(), 3, 12), 0);

    // A block the link does not keep is dropped, and the link carries on.
    Frame extra;
    // An answer for block 13 that was never asked for, shaped like a real output block.
    extra.head = Uart::HeadAnswer;
    extra.group = 3;
    extra.command = 13;
    extra.data = QByteArray(output::Size, '\x55');
    dsp->push(extra);
    // Three heartbeats after the push guarantee the stray frame has been read before the count is
    // checked.
    ASSERT_TRUE(waitHeartbeats(3));
    EXPECT_EQ(blocks.count(), 12);
}

TEST_F(DspLinkTest, SilenceMakesTheLinkSendAgainAfter300Ticks)
{
    startSynced();
    // The simulator stops answering, and the log is cleared so that the next two frames are the
    // link's last unanswered request and its resend.
    dsp->setAnswering(false);
    dsp->clearReceived();
    ASSERT_TRUE(waitFor([&] { return dsp->received().size() >= 1; }));
    // Timing starts at the first unanswered frame, so the measured span is the silence the link
    // waited out.
    QElapsedTimer silent;
    silent.start();
    // The 90-second limit leaves room for 300 synced polls.
    ASSERT_TRUE(waitFor([&] { return dsp->received().size() >= 2; }, 90000));
    // 300 polls; timers may fire a little early, never much.
    EXPECT_GE(silent.elapsed(), DSPSerial::SilentTickLimit * timings.syncedPollMs * 5 / 6);
    // The resend after silence is a heartbeat.
    EXPECT_EQ(dsp->received().at(1).command, 0x25);

    dsp->setAnswering(true);
    // Once answers come back, heartbeats flow again.
    EXPECT_TRUE(waitHeartbeats(3));
}

TEST_F(DspLinkTest, HeartbeatCarriesThePlayStateAndItsAnswerTheDspState)
{
    startSynced();
    Heartbeat hb;
    hb.playMode = 3;
    hb.trackNumber = 12;
    hb.trackCount = 40;
    hb.positionSeconds = 61;
    hb.lengthSeconds = 245;
    link.setHeartbeat(hb);
    // Waiting on trackNumber shows the heartbeat request carries the values set with setHeartbeat.
    ASSERT_TRUE(waitFor([&] { return dsp->lastHeartbeat.trackNumber == 12; }));
    EXPECT_EQ(dsp->lastHeartbeat.trackCount, 40u);
    EXPECT_EQ(dsp->lastHeartbeat.lengthSeconds, 245u);

    QSignalSpy previous(&link, &DSPSerial::KeyUpLeftShort);
    QSignalSpy next(&link, &DSPSerial::KeyUpRightShort);
    QSignalSpy operation(&link, &DSPSerial::sendOperationaldata);
    QSignalSpy display(&link, &DSPSerial::sendTftDataBuf);
    // The display buffer and volume changed here reach the link only through heartbeat answers.
    dsp->display.bytes[5] = 0x42;
    dsp->system.setVolume(17);
    // Five operations: (1,0) must emit only KeyUpLeftShort, (1,1) only KeyUpRightShort, and
    // (0x30,7) goes out whole through sendOperationaldata. The counts of one below show that (3,0)
    // and (1,2) emit none of these three signals.
    for (auto op : {qMakePair(1, 0), qMakePair(1, 1), qMakePair(0x30, 7), qMakePair(3, 0), qMakePair(1, 2)})
        dsp->queueOperation(quint8(op.first), quint8(op.second));
    ASSERT_TRUE(waitHeartbeats(8));
    EXPECT_EQ(previous.count(), 1);
    EXPECT_EQ(next.count(), 1);
    ASSERT_EQ(operation.count(), 1);
    EXPECT_EQ(operation.at(0).at(0).value<quint8>(), 0x30);
    EXPECT_EQ(operation.at(0).at(1).value<quint8>(), 7);
    EXPECT_EQ(display.last().at(0).value<TftdataBuf>().bytes[5], 0x42);
    EXPECT_EQ(link.system().volume(), 17);
}

TEST_F(DspLinkTest, LocallyChangedSystemWaitsForTheSystemWrite)
{
    startSynced();
    const System before = link.system();
    QSignalSpy next(&link, &DSPSerial::KeyUpRightShort);
    QSignalSpy display(&link, &DSPSerial::sendTftDataBuf);

    // A play-mode change alone: its 0x96 write does not clear the flag.
    System changed = before;
    changed.setPlayMode(2);
    // The link is marked before its System is replaced, so values from heartbeat answers do not
    // overwrite the local change.
    link.markLocallyChanged();
    link.Mainsetsystemconfig(changed);
    link.enqueue(SendQueue::write(4, 0x96, 0, 8));
    // These DSP-side changes test which answer data the flag holds back: System values are held,
    // while display data and operations still get through.
    dsp->system.setVolume(44); // turned on the DSP meanwhile
    dsp->display.bytes[0] = 0x99;
    dsp->queueOperation(1, 1);
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 4, 0x96) == 1; }));
    ASSERT_TRUE(waitHeartbeats(4));
    // The 0x96 write reached the DSP, yet the flag stays set and the link keeps its old volume.
    EXPECT_EQ(dsp->system.playMode(), 2);
    EXPECT_TRUE(link.isLocallyChanged());
    EXPECT_EQ(link.system().volume(), before.volume());
    // Display data and operations still get through.
    EXPECT_EQ(next.count(), 1);
    EXPECT_EQ(display.last().at(0).value<TftdataBuf>().bytes[0], 0x99);

    // The 0x90 write clears it; from then on the DSP's values are taken.
    link.enqueue(SendQueue::write(4, 0x90, 0, 8));
    // Two, because 4/0x90 was already sent once during synchronisation (see the start-up
    // sequence).
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 4, 0x90) == 2; }));
    EXPECT_FALSE(link.isLocallyChanged());
    dsp->system.setVolume(45);
    // With the flag cleared, the next answers carry the DSP's volume into the link.
    ASSERT_TRUE(waitFor([&] { return link.system().volume() == 45; }));
}

TEST_F(DspLinkTest, QueuedWritesCarryTheirData)
{
    startSynced();
    output block;
    // A recognisable pattern, so the checks below show which byte range of block 1 was written.
    for (int i = 0; i < output::Size; ++i)
        block.bytes[std::size_t(i)] = quint8(200 - i);
    link.setOutput(1, block);
    System s = link.system();
    for (int i = 24; i < 48; ++i)
        s.bytes[std::size_t(i)] = quint8(i);
    link.Mainsetsystemconfig(s);
    link.setBluetoothCommand(0x3C);
    Controlstructure control;
    control.bytes = {0xC1, 0xC2, 0xC3, 0, 0, 0, 0, 0};
    link.setControl(control);
    PlayFileinfo record;
    record.setDeviceId(QStringLiteral("AB12-CD34"));
    record.setPath(QStringLiteral("/run/media/sda1/Music/track.flac"));
    link.setResumeRecord(record);
    link.setResumeMinute(4);

    // As the checks below show, 3/1 with sub 5 and length 8 carries output block 1 bytes 40 to 47
    // (5 × 8 = 40). 4/0x95 carries System bytes 24 to 31 and 4/0x97 bytes 40 to 47. The other
    // writes carry the Bluetooth command, two control bytes, the resume record and the minute.
    const SendQueue writes[] = {
        SendQueue::write(3, 1, 5, 8),    SendQueue::write(4, 0x95, 0, 8), SendQueue::write(4, 0x97, 0, 8),
        SendQueue::write(4, 0x93, 0, 1), SendQueue::write(4, 0x99, 0, 2), SendQueue::write(5, 0xA2, 0, 0),
        SendQueue::write(5, 0xA3, 0, 1)};
    for (const SendQueue& w : writes)
        link.enqueue(w);
    // Waits for the last write enqueued; the checks below rely on the earlier writes having
    // arrived by then.
    ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 5, 0xA3) == 1; }));

    for (int i = 40; i < 48; ++i)
        EXPECT_EQ(dsp->outputs[1].bytes[std::size_t(i)], block.bytes[std::size_t(i)]) << i;
    // Byte 39 lies outside the sub-5 window, so it must keep the DSP's own value.
    EXPECT_NE(dsp->outputs[1].bytes[39], block.bytes[39]);
    for (int i = 24; i < 32; ++i)
        EXPECT_EQ(dsp->system.bytes[std::size_t(i)], i);
    EXPECT_EQ(dsp->system.bytes[32], 0); // 0x96 was not written
    EXPECT_EQ(dsp->system.bytes[40], 40);
    EXPECT_EQ(dsp->bluetoothCommand, 0x3C);
    EXPECT_EQ(dsp->control.bytes[1], 0xC2);
    EXPECT_EQ(dsp->control.bytes[2], 0); // only 2 bytes go out
    EXPECT_EQ(dsp->resumeRecord.deviceIdText(), QStringLiteral("AB12-CD34"));
    EXPECT_EQ(dsp->resumeRecord.pathText(), record.pathText());
    EXPECT_EQ(dsp->resumeRecord.minute, 4);
    EXPECT_EQ(link.queuedWrites(), 0);
}

TEST_F(DspLinkTest, CurrentFileNamesAreCutTo128Bytes)
{
    startSynced();
    // 70 and 130 characters both exceed 64 two-byte characters, so both must come out as 128 name
    // bytes, which is 64 'n's.
    for (int units : {70, 130}) {
        CurfileInfo info;
        info.setName(QString(units, QLatin1Char('n')));
        info.setAlbum(QStringLiteral("Album"));
        link.setCurrentFile(info);
        link.enqueue(SendQueue::write(5, 0x80, 0, 0));
        // The target is one more than the count right after enqueueing, so each loop round waits
        // for its own write.
        const int sent = countFrames(dsp->received(), 5, 0x80) + 1;
        ASSERT_TRUE(waitFor([&] { return countFrames(dsp->received(), 5, 0x80) == sent; }));
        EXPECT_EQ(dsp->currentFile.nameBytes, 128) << units;
        EXPECT_EQ(dsp->currentFile.name, QString(64, QLatin1Char('n')));
        EXPECT_EQ(dsp->currentFile.album, QStringLiteral("Album"));
    }
}

TEST_F(DspLinkTest, AcknowledgementHeadedAnswersAreIgnored)
{
    startSynced();
    // From now on, heartbeat answers carry the acknowledgement head.
    dsp->setHeartbeatAnswerHead(Uart::HeadAcknowledge);
    // Once a request sent after the change arrives, every earlier answer is read.
    ASSERT_TRUE(waitHeartbeats(1));
    // The spy is created only after an answer with the new head has been read, so it counts just
    // the ignored answers.
    QSignalSpy system(&link, &DSPSerial::setsystemconfig);
    dsp->system.setVolume(99);
    ASSERT_TRUE(waitHeartbeats(4));
    EXPECT_EQ(system.count(), 0);
    EXPECT_NE(link.system().volume(), 99);

    // With the normal head back, the pending volume of 99 is taken up.
    dsp->setHeartbeatAnswerHead(Uart::HeadAnswer);
    EXPECT_TRUE(waitFor([&] { return link.system().volume() == 99; }));
}

TEST_F(DspLinkTest, UpgradeRelayHoldsTheLinkUntilTheLastAnswer)
{
    startSynced();
    QSignalSpy apply(&link, &DSPSerial::LCDupgrade_Contr_Apply);
    QSignalSpy step(&link, &DSPSerial::LCDIAP_PROGAM_INFO);
    // A panel upgrade with one data step; the link must switch into relay mode and emit
    // LCDupgrade_Contr_Apply once.
    dsp->startPanelUpgrade(1);
    ASSERT_TRUE(waitFor([&] { return link.isUpgradeRelay(); }));
    EXPECT_EQ(apply.count(), 1);
    // Queued while relaying; it must not go out until the upgrade is finished.
    link.enqueue(SendQueue::write(4, 0x93, 0, 1));
    dsp->clearReceived();
    spin(300);
    // Only listening: the queue waits (a heartbeat sent just before may still land).
    EXPECT_EQ(countFrames(dsp->received(), 4, 0x93), 0);
    EXPECT_LE(dsp->received().size(), 1);

    link.DSP_IAP_Contr_PC_ACK();      // -> 0xE1
    link.DSP_IAP_Contr_PC_STR_ACK();  // -> the one data step
    ASSERT_TRUE(waitFor([&] { return step.count() == 1; }));
    // The relayed step data reaches the panel side byte for byte.
    EXPECT_EQ(step.at(0).at(0).value<LcdUpgradeBuf>().bytes[47], 47);
    link.DSP_IAP_Contr_PC_DATA_ACK(); // -> 0xE3
    link.DSP_IAP_Contr_PC_OK_ACK();
    // The OK acknowledgement ends relay mode at once, without waiting for the DSP.
    EXPECT_FALSE(link.isUpgradeRelay());
    ASSERT_TRUE(waitFor([&] { return dsp->upgradeFinished(); }));
    const QVector<quint8> answers{0xE5, 0xE6, 0xE7, 0xE8};
    EXPECT_EQ(dsp->upgradeAnswers, answers);
    // Each upgrade answer from 0xE5 on goes to the DSP with head 0xB3.
    for (const Frame& f : dsp->received()) {
        if (f.command >= 0xE5) {
            EXPECT_EQ(f.head, 0xB3);
        }
    }
    // The queue moves again.
    EXPECT_TRUE(waitFor([&] { return countFrames(dsp->received(), 4, 0x93) == 1; }));
}

} // namespace

namespace {

// Whatever the DSP sends around its first answer, the link ends synchronised
// with the DSP's own System, output blocks and resume point.
TEST(DspLinkFaults, StartUpEndsInTheDspsStateWhateverComesFirst)
{
    // One fault scenario: raw bytes injected once, and how many noisy answers each start-up read
    // gets.
    struct Fault {
        const char* name;
        QByteArray before; // sent just before the answer to the first request
        int noisyAnswers;  // answers of the start-up reads replaced by a noise byte
    };
    const Fault faults[] = {
        {"garbage", QByteArray(3000, '\x55'), 0},
        {"a frame longer than the receive area", QByteArray::fromHex("A2A2A2A366010005A2000000FFFF"), 0},
        {"a flood of sync bytes", QByteArray(1 << 16, '\xA2'), 0},
        {"a frame with a bad checksum", QByteArray::fromHex("A2A2A2A3660100059000000001000077AA"), 0},
        {"noise instead of each start-up answer", QByteArray(), 1},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        auto dsp = makeDspSimulator();
        ASSERT_TRUE(dsp);
        dsp->setChannelCount(2);
        dsp->setResumePoint(4, QStringLiteral("AB-12"), QStringLiteral("/run/media/sda1/y.flac"));
        dsp->system.bytes[3] = 0x42;
        // Every start-up read except the block reads beyond block 1 gets `noisyAnswers` noise
        // bytes in place of its first answers.
        for (const auto& item : {std::pair<quint8, quint8>{5, 0xA2}, {4, 0x90}, {4, 0x92}, {4, 0x94}, {3, 0}, {3, 1}})
            dsp->answerWithNoise(item.first, item.second, fault.noisyAnswers);
        bool injected = false;
        // Runs on the first request the DSP receives; `injected` makes the raw bytes go out only
        // once, ahead of that request's answer.
        QObject::connect(dsp.get(), &DspSimulator::frameReceived, [&](const Frame&) {
            if (!injected && !fault.before.isEmpty())
                dsp->sendRaw(fault.before);
            injected = true;
        });
        DSPSerial link;
        QSignalSpy blocks(&link, &DSPSerial::setOuputData);
        QSignalSpy resume(&link, &DSPSerial::DSPreadFeilInfo);
        link.SerialInit(dsp->path());
        ASSERT_TRUE(waitFor([&] { return link.isSynced(); }));
        EXPECT_EQ(link.system(), dsp->system);
        ASSERT_GE(blocks.count(), 2);
        // The last block reported matches the DSP's block at the index it was reported with,
        // whichever block came last.
        EXPECT_EQ(blocks.last().at(0).value<output>(), dsp->outputs[blocks.last().at(1).value<quint8>()]);
        // A request repeated while its answer was lost may be answered twice.
        ASSERT_GE(resume.count(), 1);
        for (const QList<QVariant>& r : resume)
            EXPECT_EQ(r.at(0).value<PlayFileinfo>().pathText(), QStringLiteral("/run/media/sda1/y.flac"));
    }
}

} // namespace
