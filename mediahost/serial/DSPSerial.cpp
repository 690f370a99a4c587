/*
 * Drives the master side of the DSP link, where each poll either reads an awaited answer or sends
 * a single frame and then waits. Until `synced_` is set, `nextSyncRequest` asks for the DSP's
 * state in a fixed order: resume point, both System parts, sundry, then each output block. The
 * `received_` table routes each answer to a handler that stores it and sets its read flag. The
 * answer for the last output block switches to the synced poll interval. After that, poll sends
 * the oldest queued write, or a heartbeat when the queue is empty, and the heartbeat answer's
 * operation code is dispatched through `operations_`. While `upgradeRelay_` is set, poll only
 * reads, and the IAP slots send the panel's answers directly.
 */
#include "mediahost/serial/DSPSerial.h"

#include "mediahost/serial/Payloads.h"
#include "mediahost/serial/Protocol.h"

#include <QDebug>

namespace {

using namespace Uart;

// Byte of the System image where the answer to the second System read (0x92) is copied; the first
// part is copied from byte 0.
constexpr int SystemPart2Offset = 24;

// A read request with a single zero data byte; flag, slot and spares keep the Frame defaults, so
// flag is 1.
Frame request(quint8 group, quint8 command, quint8 sub = 0)
{
    Frame f;
    f.head = HeadRequest;
    f.group = group;
    f.command = command;
    f.sub = sub;
    f.data = QByteArray(1, '\0');
    return f;
}

} // namespace

struct DSPSerial::Received {
    quint8 group;
    int command;
    void (DSPSerial::*handler)(const Frame&);
};

// One row per group and command; the GroupOutput row covers every channel number, which arrives as
// the command.
const DSPSerial::Received DSPSerial::received_[] = {
    {GroupOutput, AnyCommand, &DSPSerial::receiveOutputBlock},
    {GroupMedia, CmdResumeRecord, &DSPSerial::receiveResumePoint},
    {GroupSystem, CmdSystem, &DSPSerial::receiveSystemPart1},
    {GroupSystem, CmdSystemPart2, &DSPSerial::receiveSystemPart2},
    {GroupSystem, CmdSundry, &DSPSerial::receiveSundry},
    {GroupSystem, CmdHeartbeat, &DSPSerial::receiveHeartbeatAnswer},
    {GroupSystem, CmdUpgradeApply, &DSPSerial::receiveUpgradeApply},
    {GroupSystem, CmdUpgradeStart, &DSPSerial::receiveUpgradeStart},
    {GroupSystem, CmdUpgradeData, &DSPSerial::receiveUpgradeData},
    {GroupSystem, CmdUpgradeEnd, &DSPSerial::receiveUpgradeEnd},
};

struct DSPSerial::Operation {
    quint8 code;
    void (DSPSerial::*handler)(quint8 argument);
    bool sendsPage;
};

// Codes from 16 up are the panel's, passed on as they are.
const DSPSerial::Operation DSPSerial::operations_[] = {
    {1, &DSPSerial::shortKey, false},
    {6, &DSPSerial::browseOpenAtPlaying, true},
    {7, &DSPSerial::browsePage, true},
    {8, &DSPSerial::browseSelect, true},
    {9, &DSPSerial::browseUp, true},
};

DSPSerial::DSPSerial(QObject* parent, DspLinkTimings timings) : UartLink(parent), timings_(timings) {}

// Starts at the initial poll interval; `receiveOutputBlock` switches to `syncedPollMs` only once
// synchronisation completes. Clearing `waiting_` lets the first poll send the first sync request.
void DSPSerial::SerialInit(const QString& port)
{
    openPort(port, timings_.initialPollMs);
    waiting_ = false;
    silentTicks_ = 0;
}

// ---- poll cycle -------------------------------------------------------------

void DSPSerial::poll()
{
    // During an upgrade relay the link sends nothing of its own; only the IAP answer slots send,
    // so every poll just reads.
    if (waiting_ || upgradeRelay_) {
        read();
        return;
    }
    if (synced_) {
        send(nextSyncedFrame());
        return;
    }
    if (const std::optional<Frame> next = nextSyncRequest()) {
        send(*next);
        return;
    }
    // Nothing missing yet not synchronised (no output channels): repeat.
    if (sendBytes(lastSent_)) {
        // `waiting_` is set only when `sendBytes` reports success; otherwise the next poll tries
        // the same bytes again.
        waiting_ = true;
        silentTicks_ = 0;
    }
}

void DSPSerial::read()
{
    // No value means no read took place and no state changes; an empty read counts as one silent
    // tick.
    const std::optional<QByteArray> bytes = readPort();
    if (!bytes)
        return;
    if (bytes->isEmpty()) {
        lineQuiet();
        // After more than 300 empty reads while waiting, the wait is abandoned. The next poll then
        // sends again: during synchronisation that repeats the same request, because its read flag
        // is still unset.
        if (waiting_ && ++silentTicks_ > SilentTickLimit) {
            silentTicks_ = 0;
            waiting_ = false;
        }
        return;
    }
    receive(*bytes);
}

void DSPSerial::receive(const QByteArray& bytes)
{
    // Any non-empty bytes end the wait, even when they do not complete a frame.
    waiting_ = false;
    frameBytes(bytes);
}

void DSPSerial::send(const Frame& frame)
{
    // `lastSent_` keeps the encoded bytes so that poll can repeat them. `waiting_` is set whatever
    // `sendBytes` returns, and the silent-tick limit ends the wait if no answer comes.
    lastSent_ = FrameCodec::build(frame);
    sendBytes(lastSent_);
    waiting_ = true;
    silentTicks_ = 0;
}

// Goes out through `send`, not the queue, so the answer leaves at once even while poll only reads.
// The link then waits for the DSP's reply.
void DSPSerial::sendIapAnswer(quint8 command)
{
    Frame f;
    f.head = HeadWrite;
    f.group = GroupSystem;
    f.command = command;
    f.data = QByteArray(1, '\0');
    send(f);
}

void DSPSerial::DSP_IAP_Contr_PC_ACK() { sendIapAnswer(CmdUpgradeAck); }
void DSPSerial::DSP_IAP_Contr_PC_STR_ACK() { sendIapAnswer(CmdUpgradeStartAck); }
void DSPSerial::DSP_IAP_Contr_PC_DATA_ACK() { sendIapAnswer(CmdUpgradeDataAck); }

void DSPSerial::DSP_IAP_Contr_PC_OK_ACK()
{
    sendIapAnswer(CmdUpgradeOkAck);
    // The final acknowledgement ends the relay, so heartbeats and queued writes resume on the next
    // poll that is not waiting.
    upgradeRelay_ = false;
}

// ---- building frames ----------------------------------------------------------

int DSPSerial::syncedChannelCount() const
{
    // Blocks beyond the 12 the link keeps are never stored, so never awaited.
    return qMin<int>(sundry_.channelCount(), MaxOutputBlocks);
}

// The first read whose flag is still unset is requested, so an unanswered request is asked again
// on each later send. Output blocks are requested lowest channel first, with sub SubReadBlock.
std::optional<Frame> DSPSerial::nextSyncRequest() const
{
    if (!resumeRead_)
        return request(GroupMedia, CmdResumeRecord);
    if (!systemPart1Read_)
        return request(GroupSystem, CmdSystem);
    if (!systemPart2Read_)
        return request(GroupSystem, CmdSystemPart2);
    if (!sundryRead_)
        return request(GroupSystem, CmdSundry);
    // Sundry has been read by now, so the count is the DSP's reported channel count, capped at
    // MaxOutputBlocks.
    for (int k = 0; k < syncedChannelCount(); ++k)
        if (!outputRead_[std::size_t(k)])
            return request(GroupOutput, quint8(k), SubReadBlock);
    return std::nullopt;
}

Frame DSPSerial::nextSyncedFrame()
{
    // Queued writes go first; the heartbeat, built from `heartbeat_`, fills every cycle in which
    // nothing is queued.
    if (queue_.isEmpty()) {
        Frame f;
        f.head = HeadRequest;
        f.group = GroupSystem;
        f.command = CmdHeartbeat;
        f.data = Payloads::heartbeatData(heartbeat_);
        return f;
    }
    const SendQueue entry = queue_.takeFirst();
    // Sending the 0x90 System write clears `locallyChanged_`, so later heartbeat answers update
    // System again.
    if (entry.group == GroupSystem && entry.command == CmdSystem)
        locallyChanged_ = false;
    return frameFromQueue(entry);
}

// The entry's `zero` field becomes the slot byte.
Frame DSPSerial::frameFromQueue(const SendQueue& entry) const
{
    Frame f;
    f.head = entry.head;
    f.flag = entry.flag;
    f.slot = entry.zero;
    f.group = entry.group;
    f.command = entry.command;
    f.sub = entry.sub;
    // Data is taken from the current images when the frame is sent, not when it was queued.
    f.data = queuedData(entry);
    return f;
}

// `entry.length` sizes the table-driven slices; the media cases build their own layouts and ignore
// it.
QByteArray DSPSerial::queuedData(const SendQueue& entry) const
{
    const int n = entry.length;
    if (entry.group == GroupOutput) {
        if (entry.command >= MaxOutputBlocks)
            return QByteArray(n, '\0');
        // The sub selects a group within block `command`, e.g. sub 2 starts at byte 2 ×
        // output::GroupSize; `sliceOf` pads with zeros past the block.
        return Payloads::sliceOf(outputs_[entry.command].bytes, output::GroupSize * entry.sub, n);
    }
    if (entry.group == GroupSystem) {
        // Commands 0x90, 0x95, 0x96 and 0x97 map to System bytes 0, 24, 32 and 40.
        if (const std::optional<int> offset = Payloads::systemGroupOffset(entry.command))
            return Payloads::sliceOf(system_.bytes, *offset, n);
        if (entry.command == CmdBluetooth)
            return QByteArray(1, char(bluetoothCommand_)).leftJustified(n, '\0', true);
        if (entry.command == CmdControl)
            return Payloads::sliceOf(control_.bytes, 0, n);
    }
    if (entry.group == GroupMedia) {
        switch (entry.command) {
        case CmdCurrentFile:
            return Payloads::currentFileBlock(currentFile_);
        case CmdBrowserPage:
            return Payloads::browserPageData(browsing_.browser().page(), Payloads::NameLength::OneByte);
        case CmdResumeRecord:
            return Payloads::resumeRecordWrite(resumeRecord_);
        case CmdResumeMinute:
            return QByteArray(1, char(resumeRecord_.minute));
        }
    }
    // Combinations outside the table carry `length` bytes of no fixed content.
    return QByteArray(n, '\0');
}

// ---- received frames ------------------------------------------------------------

void DSPSerial::handle(const Frame& frame)
{
    // Acknowledgements carry nothing to act on; any other frame is looked up by group and command,
    // and a frame that matches no row is ignored.
    if (frame.head == HeadAcknowledge)
        return;
    if (const Received* row = findRow(received_, frame))
        (this->*row->handler)(frame);
}

void DSPSerial::receiveOutputBlock(const Frame& frame)
{
    const int k = frame.command;
    // Blocks past the 12 kept are dropped, so they never set a read flag.
    if (k >= MaxOutputBlocks) {
        qDebug() << "DSP output block" << k << "beyond the" << MaxOutputBlocks << "kept; dropped";
        return;
    }
    Payloads::copyInto(outputs_[std::size_t(k)].bytes, 0, frame.data);
    outputRead_[std::size_t(k)] = true;
    emit setOuputData(outputs_[std::size_t(k)], quint8(k));
    qDebug() << "Read Out" << k << "OK";
    // Synchronisation completes only on the answer for channel count − 1, which is the last one
    // `nextSyncRequest` asks for. With a count of 0 this never fires. Once synced, later block
    // answers still store and emit.
    if (!synced_ && k == syncedChannelCount() - 1) {
        setPollInterval(timings_.syncedPollMs);
        qDebug() << "DSD data synchronization succeeds!";
        synced_ = true;
        emit DSPDataOk();
    }
}

void DSPSerial::receiveSystemPart1(const Frame& frame)
{
    Payloads::copyInto(system_.bytes, 0, frame.data);
    // The whole image is emitted after each part, so listeners see part one before part two
    // arrives.
    emit setsystemconfig(system_);
    systemPart1Read_ = true;
}

void DSPSerial::receiveSystemPart2(const Frame& frame)
{
    Payloads::copyInto(system_.bytes, SystemPart2Offset, frame.data);
    emit setsystemconfig(system_);
    systemPart2Read_ = true;
}

void DSPSerial::receiveUpgradeApply(const Frame&)
{
    // From here on poll only reads, until `DSP_IAP_Contr_PC_OK_ACK` clears the flag.
    upgradeRelay_ = true;
    emit LCDupgrade_Contr_Apply();
}

void DSPSerial::receiveUpgradeStart(const Frame&) { emit LCDupgrade_Contr_START(); }

void DSPSerial::receiveUpgradeData(const Frame& frame)
{
    // A fresh buffer for each step: bytes the frame does not cover keep their defaults, and bytes
    // beyond the buffer are dropped by `copyInto`.
    LcdUpgradeBuf step;
    Payloads::copyInto(step.bytes, 0, frame.data);
    emit LCDIAP_PROGAM_INFO(step);
}

void DSPSerial::receiveUpgradeEnd(const Frame&) { emit LCDupgrade_Contr_END(); }

void DSPSerial::receiveSundry(const Frame& frame)
{
    // Only the first McuSundry::Size data bytes are copied.
    Payloads::copyInto(sundry_.bytes, 0, frame.data.left(McuSundry::Size));
    emit DSPSundryData(sundry_);
    sundryRead_ = true;
    // A larger count is only logged; synchronisation reads the first MaxOutputBlocks blocks.
    if (sundry_.channelCount() > MaxOutputBlocks)
        qDebug() << "DSP reports" << sundry_.channelCount() << "output channels; reading"
                 << MaxOutputBlocks;
}

void DSPSerial::receiveResumePoint(const Frame& frame)
{
    resumeRecord_ = Payloads::parseResumeAnswer(frame.data);
    emit DSPreadFeilInfo(resumeRecord_);
    resumeRead_ = true;
}

void DSPSerial::receiveHeartbeatAnswer(const Frame& frame)
{
    const std::optional<Payloads::HeartbeatAnswer> answer = Payloads::parseHeartbeatAnswer(frame.data);
    // An answer shorter than the 7 state bytes is dropped whole, including its display data and
    // operation.
    if (!answer)
        return;
    emit sendTftDataBuf(answer->display);
    // While a local System change waits for its 0x90 write, the DSP's source, volume, sound and
    // byte 48 are not copied over it. The display and the operation are still acted on.
    if (!locallyChanged_) {
        system_.setSource(answer->source);
        system_.setVolume(answer->volume);
        system_.setSoundOn(answer->soundOn);
        system_.setByte48(answer->byte48);
        emit setsystemconfig(system_);
    }
    actOnOperation(answer->operation, answer->argument);
}

void DSPSerial::actOnOperation(quint8 code, quint8 argument)
{
    // Codes 16 and up go to the panel unchanged. Lower codes found in no row (0, 2–5, 10–15) do
    // nothing.
    if (code >= 16) {
        emit sendOperationaldata(code, argument);
        return;
    }
    for (const Operation& op : operations_) {
        if (op.code != code)
            continue;
        (this->*op.handler)(argument);
        if (op.sendsPage)
            enqueue(SendQueue{HeadRequest, 1, 0, GroupMedia, CmdBrowserPage, 0, 0});
        return;
    }
}

void DSPSerial::shortKey(quint8 side)
{
    // Sides other than 0 and 1 raise nothing.
    if (side == 0)
        emit KeyUpLeftShort();
    else if (side == 1)
        emit KeyUpRightShort();
}

// ---- folder browser ---------------------------------------------------------------

void DSPSerial::browseOpenAtPlaying(quint8) { browsing_.openAtPlaying(); }

void DSPSerial::browsePage(quint8 direction)
{
    // Directions other than 0 and 1 leave the page unchanged.
    if (direction == 0)
        browsing_.browser().pageBack();
    else if (direction == 1)
        browsing_.browser().pageForward();
}

void DSPSerial::browseSelect(quint8 k)
{
    // An index that `select` does not return an entry for does nothing.
    const std::optional<BriwserFileInfo> entry = browsing_.select(k);
    if (!entry)
        return;
    // A file is played and becomes the path. For a folder, the path becomes that of the browser's
    // first entry after the selection.
    if (entry->isFile) {
        emit sendPathPlay(entry->path);
        browsing_.setPath(entry->path);
        return;
    }
    browsing_.setPath(browsing_.browser().entries().first().path);
}

// The level is taken along the playing file's path.
void DSPSerial::browseUp(quint8 level) { browsing_.setPath(browsing_.goUp(browsing_.playing().filePath, level)); }
