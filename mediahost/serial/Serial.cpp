/*
 * Serves the panel side of its link: frames are ignored until `dspReady_` is set. After that,
 * writes are routed through `writes_` and read requests through `reads_`, and unnamed system or
 * browser requests get an empty answer. `busy_` keeps poll and receive from re-entering while
 * frames are handled. Every outgoing frame takes its group and command from `txGroup_` and
 * `txCommand_`, which `answer` sets. An acknowledgement therefore repeats the last answered pair,
 * or carries 0x90 after a System write, or 0xFF after a pushed upgrade step. Upgrade steps and
 * browser pages are also pushed unasked.
 */
#include "mediahost/serial/Serial.h"

#include "mediahost/serial/Payloads.h"
#include "mediahost/serial/Protocol.h"

#include <QDebug>
#include <QProcess>

#include <iterator>

namespace {

using namespace Uart;

// Command carried by the acknowledgement that follows a pushed upgrade step.
constexpr quint8 CommandAfterPush = 0xFF;
// Cursor row given to `showPage` when the panel asks for the cursor on the last row.
constexpr int CursorOnLastRow = 6;

using Signal = void (Serial::*)();

// A code of a write and the signal it raises.
struct SignalCode {
    quint8 code;
    Signal signal;
};

// By the key write's sub.
constexpr SignalCode keyCodes[] = {
    {0x10, &Serial::Volumedown},
    {0x11, &Serial::Volumeup},
    {0x12, &Serial::KeyEncode_Enter_Short},
    {0x13, &Serial::KeyEncode_Enter_Long},
    {0x14, &Serial::KeyUpLeftShort},
    {0x15, &Serial::KeyUpLeftLong},
    {0x16, &Serial::KeyUpRightShort},
    {0x17, &Serial::KeyUpRightLong},
    {0x18, &Serial::Changeofsoundsourcevalue},
    {0x1A, &Serial::KeyDownRightShort},
};

// By the write's command.
constexpr SignalCode upgradeAnswers[] = {
    {CmdUpgradeAck, &Serial::LCD_IAP_Contr_PC_ACK},
    {CmdUpgradeStartAck, &Serial::LCD_IAP_Contr_PC_STR_ACK},
    {CmdUpgradeDataAck, &Serial::LCD_IAP_Contr_PC_DATA_ACK},
    {CmdUpgradeOkAck, &Serial::LCD_IAP_Contr_PC_OK_ACK},
};

// The first row with the code raises its signal; a code in no row, such as key sub 0x19, raises
// nothing.
template <std::size_t N>
void emitCoded(Serial& link, const SignalCode (&rows)[N], quint8 code)
{
    for (const SignalCode& row : rows) {
        if (row.code == code) {
            emit (link.*row.signal)();
            return;
        }
    }
}

} // namespace

struct Serial::Handler {
    quint8 group;
    int command;
    void (Serial::*run)(const Frame&);
};

// Requests of these groups that no row names still get an (empty) answer.
const Serial::Handler Serial::reads_[] = {
    {GroupOutput, AnyCommand, &Serial::readOutputBlock},
    {GroupSystem, CmdStatus, &Serial::readStatus},
    {GroupSystem, CmdPanelCurrentFile, &Serial::readCurrentFile},
    {GroupSystem, CmdPanelSundry, &Serial::readSundry},
    {GroupSystem, CmdSystem, &Serial::readSystem},
    {GroupBrowser, CmdPanelPage, &Serial::readBrowserPage},
};

// All four System group writes share one handler, which looks up their offset.
const Serial::Handler Serial::writes_[] = {
    {GroupOutput, AnyCommand, &Serial::writeOutputGroup},
    {GroupSystem, CmdKey, &Serial::writeKey},
    {GroupSystem, CmdSystem, &Serial::writeSystemGroup},
    {GroupSystem, CmdSystemBytes24, &Serial::writeSystemGroup},
    {GroupSystem, CmdPlayMode, &Serial::writeSystemGroup},
    {GroupSystem, CmdSystemBytes40, &Serial::writeSystemGroup},
    {GroupSystem, CmdBluetooth, &Serial::writeBluetooth},
    {GroupSystem, CmdControl, &Serial::writeControl},
    {GroupSystem, CmdUpgradeAck, &Serial::writeUpgradeAnswer},
    {GroupSystem, CmdUpgradeStartAck, &Serial::writeUpgradeAnswer},
    {GroupSystem, CmdUpgradeDataAck, &Serial::writeUpgradeAnswer},
    {GroupSystem, CmdUpgradeOkAck, &Serial::writeUpgradeAnswer},
    {GroupBrowser, CmdBrowserKey, &Serial::writeBrowserKey},
    {GroupBrowser, CmdBrowserOpen, &Serial::writeBrowserOpen},
    {GroupBrowser, CmdPanelPage, &Serial::writeBrowserPage},
    {GroupBrowser, CmdBrowserMove, &Serial::writeBrowserMove},
    {GroupBrowser, CmdStartUpgrade, &Serial::writeStartUpgrade},
};

Serial::Serial(QObject* parent, PanelLinkTimings timings) : UartLink(parent), timings_(timings) {}

// Polls at the panel interval from the start; this link has no synchronisation phase.
void Serial::SerialInit(const QString& port) { openPort(port, timings_.pollMs); }

// Stored for the next status answer.
void Serial::setOperation(quint8 code, quint8 argument)
{
    operation_ = code;
    operationArgument_ = argument;
}

void Serial::setPlayingFile(const MediaObjectInfo& file)
{
    browsing_.setPlaying(file);
    // The browse path becomes everything before the last '/', e.g. "/media/a/x.mp3" gives
    // "/media/a". Without a '/', lastIndexOf gives −1 and left(−1) keeps the whole path.
    browsing_.setPath(file.filePath.left(file.filePath.lastIndexOf(QLatin1Char('/'))));
}

// ---- polling ------------------------------------------------------------------

void Serial::poll()
{
    if (busy_)
        return;
    const std::optional<QByteArray> bytes = readPort();
    if (!bytes)
        return;
    if (bytes->isEmpty()) {
        // `busy_` is held during `lineQuiet`, so a `receive` call made meanwhile is ignored.
        busy_ = true;
        lineQuiet();
        busy_ = false;
        return;
    }
    receive(*bytes);
}

void Serial::receive(const QByteArray& bytes)
{
    // Bytes that arrive while frames are being handled are discarded, not kept for later.
    if (busy_ || bytes.isEmpty())
        return;
    busy_ = true;
    // Frames are assembled across reads: at 115,200 baud a long frame
    // regularly straddles two 10 ms polls.
    frameBytes(bytes);
    busy_ = false;
}

void Serial::handle(const Frame& frame)
{
    if (!dspReady_)
        return;
    // Heads other than write and request get no response.
    if (frame.head == HeadWrite) {
        if (const Handler* row = findRow(writes_, frame))
            (this->*row->run)(frame);
    } else if (frame.head == HeadRequest) {
        if (const Handler* row = findRow(reads_, frame))
            (this->*row->run)(frame);
        else if (frame.group == GroupSystem || frame.group == GroupBrowser)
            answer(frame.group, frame.command, QByteArray());
    }
}

// ---- sending ------------------------------------------------------------------

void Serial::sendFrame(quint8 head, const QByteArray& data)
{
    // Flag, slot, sub and spares keep the Frame defaults.
    Frame f;
    f.head = head;
    f.group = txGroup_;
    f.command = txCommand_;
    f.data = data;
    sendBytes(FrameCodec::build(f));
}

void Serial::answer(quint8 group, quint8 command, const QByteArray& data)
{
    txGroup_ = group;
    txCommand_ = command;
    sendFrame(HeadAnswer, data);
}

void Serial::acknowledge(bool systemWrite)
{
    // Only the group and command already in `txGroup_` and `txCommand_` are used, not those of the
    // frame being acknowledged; a System write sets the command to 0x90 first.
    if (systemWrite)
        txCommand_ = CmdSystem;
    sendFrame(HeadAcknowledge, QByteArray());
}

void Serial::pushUpgradeStep(quint8 command, const QByteArray& data)
{
    answer(GroupSystem, command, data);
    // The panel's answer to a step is acknowledged with command 0xFF.
    txCommand_ = CommandAfterPush;
}

void Serial::pushBrowserPage()
{
    answer(GroupBrowser, CmdPanelPage,
           Payloads::browserPageData(browsing_.browser().page(), Payloads::NameLength::TwoBytes));
}

void Serial::LCDUpgradeApply() { pushUpgradeStep(CmdUpgradeApply, QByteArray(1, '\0')); }
void Serial::LCDUpgradeStart() { pushUpgradeStep(CmdUpgradeStart, QByteArray(1, '\0')); }
void Serial::LCDUpgradeend() { pushUpgradeStep(CmdUpgradeEnd, QByteArray(1, '\0')); }

void Serial::IAPContr_data(const LcdUpgradeBuf& step)
{
    pushUpgradeStep(CmdUpgradeData, QByteArray(reinterpret_cast<const char*>(step.bytes.data()), LcdUpgradeBuf::Size));
}

// ---- read requests --------------------------------------------------------------

void Serial::readOutputBlock(const Frame& request)
{
    const quint8 k = request.command;
    // Only a slot-0 read with sub 0xAB of a kept channel returns block data; any other read gets
    // an empty answer that repeats the channel.
    if (request.sub != SubReadBlock || request.slot != 0 || k >= MaxOutputBlocks) {
        answer(request.group, k, QByteArray());
        return;
    }
    const auto& block = outputs_[k].bytes;
    answer(request.group, k, QByteArray(reinterpret_cast<const char*>(block.data()), output::Size));
}

void Serial::readStatus(const Frame& request)
{
    answer(request.group, request.command,
           Payloads::statusAnswer(system_, heartbeat_, display_, operation_, operationArgument_));
}

void Serial::readCurrentFile(const Frame& request)
{
    answer(request.group, request.command, Payloads::currentFileAnswer(currentFile_));
}

void Serial::readSundry(const Frame& request)
{
    answer(request.group, request.command, Payloads::sundryAnswer(sundry_));
}

void Serial::readSystem(const Frame& request)
{
    answer(request.group, request.command, Payloads::systemAnswer(system_, display_));
}

void Serial::readBrowserPage(const Frame&) { pushBrowserPage(); }

// ---- writes ---------------------------------------------------------------------

void Serial::writeOutputGroup(const Frame& write)
{
    const int k = write.command;
    const int offset = output::GroupSize * write.sub;
    // The sub selects the group, e.g. sub 3 writes from byte 3 × output::GroupSize. A write that
    // would run past output::Size is dropped without an acknowledgement.
    if (k >= MaxOutputBlocks || offset + write.data.size() > output::Size) {
        qDebug() << "panel output write beyond the blocks (channel" << k << "group" << write.sub
                 << "bytes" << write.data.size() << "); dropped";
        return;
    }
    Payloads::copyInto(outputs_[std::size_t(k)].bytes, offset, write.data);
    emit Outputdatasending(outputs_[std::size_t(k)], quint8(k), write.sub);
    acknowledge();
}

void Serial::writeKey(const Frame& write)
{
    emitCoded(*this, keyCodes, write.sub);
    acknowledge();
}

void Serial::writeSystemGroup(const Frame& write)
{
    const std::optional<int> offset = Payloads::systemGroupOffset(write.command);
    // A command without an offset returns without an acknowledgement.
    if (!offset)
        return;
    Payloads::copyInto(system_.bytes, *offset, write.data);
    emit sendSysconfig(system_, write.command);
    // Only the 0x90 write makes the acknowledgement carry command 0x90.
    acknowledge(write.command == CmdSystem);
}

void Serial::writeBluetooth(const Frame& write)
{
    acknowledge();
    emit SendBtData(write.byteAt(0));
}

void Serial::writeControl(const Frame& write)
{
    Payloads::copyInto(control_.bytes, 0, write.data);
    emit sendFangControl(control_);
    acknowledge();
}

void Serial::writeUpgradeAnswer(const Frame& write)
{
    emitCoded(*this, upgradeAnswers, write.command);
    acknowledge();
}

void Serial::writeBrowserKey(const Frame& write)
{
    browserKeyKind_ = write.byteAt(0);
    browserKeyValue_ = write.byteAt(1);
    // Data bytes 2 to 5, little-endian.
    browserKeyNumber_ = Payloads::readLE32(write.data, 2);
    struct BrowserKey { quint8 kind, value; Signal signal; };
    static constexpr BrowserKey keys[] = {
        {1, 0, &Serial::KeyUpLeftShort},
        {1, 1, &Serial::KeyUpRightShort},
        {2, 0, &Serial::KeyUpLeftLong},
        {2, 1, &Serial::KeyUpRightLong},
    };
    // A kind and value pair found in no row raises nothing, but it is still stored and
    // acknowledged.
    for (const BrowserKey& k : keys)
        if (k.kind == browserKeyKind_ && k.value == browserKeyValue_)
            emit (this->*k.signal)();
    acknowledge();
}

void Serial::writeBrowserOpen(const Frame&)
{
    browsing_.openAtPlaying();
    pushBrowserPage();
}

void Serial::writeBrowserPage(const Frame& write)
{
    // Only mode 2 moves the page: byte 4 is the page, and a non-zero byte 1 puts the cursor on the
    // last row. Every mode is answered with the current page.
    if (write.byteAt(0) == 2)
        browsing_.browser().showPage(write.byteAt(4), write.byteAt(1) != 0 ? CursorOnLastRow : 0);
    pushBrowserPage();
}

void Serial::writeBrowserMove(const Frame& write)
{
    // Mode 0 acknowledges and then selects entry byte 4; mode 1 goes up byte-4 levels and pushes
    // the page. Other modes get no response.
    if (write.byteAt(0) == 0) {
        acknowledge();
        selectEntry(write.byteAt(4));
    } else if (write.byteAt(0) == 1) {
        goUp(write.byteAt(4));
        pushBrowserPage();
    }
}

void Serial::writeStartUpgrade(const Frame&)
{
    // Runs `upgradeProgram_` detached through /bin/sh -c; the write gets neither an answer nor an
    // acknowledgement.
    if (upgradeProgram_.isEmpty())
        qDebug() << "no upgrade program to start";
    else if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), upgradeProgram_}))
        qDebug() << "cannot start" << upgradeProgram_;
}

// ---- the panel's own browser ---------------------------------------------------------

void Serial::selectEntry(quint8 k)
{
    const std::optional<BriwserFileInfo> entry = browsing_.select(k);
    if (!entry)
        return;
    // A file is only reported and the path is left unchanged; a folder becomes the path with a
    // trailing '/', and its page is pushed.
    if (entry->isFile) {
        emit sendTackpath(entry->path);
        return;
    }
    browsing_.setPath(entry->path + QLatin1Char('/'));
    pushBrowserPage();
}

// The level is taken along the panel's own browse path.
void Serial::goUp(quint8 level) { browsing_.setPath(browsing_.goUp(browsing_.path(), level) + QLatin1Char('/')); }
