#pragma once
// The link to the DSP microcontroller on its UART. The board is the master:
// it sends one frame, waits for the answer, then sends the next. It first
// reads the DSP's whole state, then alternates queued writes and heartbeats
// with the DSP's answers.

#include "mediahost/core/HostTimings.h"
#include "mediahost/core/Records.h"
#include "mediahost/serial/UartLink.h"

#include <QVector>

#include <array>
#include <optional>

class DSPSerial : public UartLink {
    Q_OBJECT
public:
    // Polls without an answer before the link stops waiting and sends on.
    static constexpr int SilentTickLimit = 300;

    explicit DSPSerial(QObject* parent = nullptr, DspLinkTimings timings = {});

    // Opens the port and prepares the first request of the synchronisation;
    // a port that cannot be opened leaves the link silent.
    void SerialInit(const QString& port);

    // Copies the start-up object fills; the frames are built from them.
    void setHeartbeat(const Heartbeat& hb) { heartbeat_ = hb; }
    void Mainsetsystemconfig(const System& system) { system_ = system; }
    // While set, heartbeat answers leave System alone; sending a 0x90 write clears it.
    void markLocallyChanged() { locallyChanged_ = true; }
    bool isLocallyChanged() const { return locallyChanged_; }
    void setCurrentFile(const CurfileInfo& info) { currentFile_ = info; }
    void setResumeRecord(const PlayFileinfo& record) { resumeRecord_ = record; }
    void setResumeMinute(quint8 minute) { resumeRecord_.minute = minute; }
    void setBluetoothCommand(quint8 command) { bluetoothCommand_ = command; }
    void setControl(const Controlstructure& control) { control_ = control; }
    void setPlayingFile(const MediaObjectInfo& file) { browsing_.setPlaying(file); }

    // Appends to the write queue (first in, first out).
    void enqueue(const SendQueue& entry) { queue_.append(entry); }
    int queuedWrites() const { return queue_.size(); }

    // Bytes read from the port: frames are assembled across reads and acted on.
    void receive(const QByteArray& bytes);

    bool isSynced() const { return synced_; }
    bool isUpgradeRelay() const { return upgradeRelay_; }

public slots:
    // The panel's upgrade answers, sent at once past the queue.
    void DSP_IAP_Contr_PC_ACK();
    void DSP_IAP_Contr_PC_STR_ACK();
    void DSP_IAP_Contr_PC_DATA_ACK();
    void DSP_IAP_Contr_PC_OK_ACK();

signals:
    void setsystemconfig(System);
    void sendTftDataBuf(TftdataBuf);
    void setOuputData(output, quint8);
    void DSPreadFeilInfo(PlayFileinfo);
    void DSPDataOk();
    void DSPSundryData(McuSundry);
    void LCDupgrade_Contr_Apply();
    void LCDupgrade_Contr_START();
    void LCDIAP_PROGAM_INFO(LcdUpgradeBuf);
    void LCDupgrade_Contr_END();
    void KeyUpLeftShort();
    void KeyUpRightShort();
    void sendPathPlay(QString);
    void sendOperationaldata(quint8, quint8);

private:
    // One row of the table of frames received: group, command (AnyCommand
    // for every command of the group), what is done.
    struct Received;
    // One row of the table of heartbeat operations: code, what is done, and
    // whether the browser page is sent after it.
    struct Operation;
    static const Received received_[];
    static const Operation operations_[];

    void poll() override;
    void handle(const Frame& frame) override;
    void read();
    void send(const Frame& frame);
    void sendIapAnswer(quint8 command);

    std::optional<Frame> nextSyncRequest() const;
    Frame nextSyncedFrame();
    Frame frameFromQueue(const SendQueue& entry) const;
    QByteArray queuedData(const SendQueue& entry) const;
    int syncedChannelCount() const;

    void receiveOutputBlock(const Frame& frame);
    void receiveSystemPart1(const Frame& frame);
    void receiveSystemPart2(const Frame& frame);
    void receiveSundry(const Frame& frame);
    void receiveHeartbeatAnswer(const Frame& frame);
    void receiveResumePoint(const Frame& frame);
    void receiveUpgradeApply(const Frame& frame);
    void receiveUpgradeStart(const Frame& frame);
    void receiveUpgradeData(const Frame& frame);
    void receiveUpgradeEnd(const Frame& frame);
    void actOnOperation(quint8 code, quint8 argument);

    // Operations of the heartbeat answer: a short key, the folder browser.
    void shortKey(quint8 side);
    void browseOpenAtPlaying(quint8);
    void browsePage(quint8 direction);
    void browseSelect(quint8 k);
    void browseUp(quint8 level);

    const DspLinkTimings timings_;
    bool waiting_ = false;
    quint16 silentTicks_ = 0;
    bool upgradeRelay_ = false;
    bool synced_ = false;

    bool resumeRead_ = false;
    bool systemPart1Read_ = false;
    bool systemPart2Read_ = false;
    bool sundryRead_ = false;
    std::array<bool, MaxOutputBlocks> outputRead_{};

    QByteArray lastSent_;

    bool locallyChanged_ = false;
    McuSundry sundry_;
    Heartbeat heartbeat_;
    CurfileInfo currentFile_;
    PlayFileinfo resumeRecord_;
    quint8 bluetoothCommand_ = 0;
    Controlstructure control_;

    QVector<SendQueue> queue_;
};
