#pragma once
// The link to the front panel's microcontroller on its UART. Here the panel
// is the master: it sends read requests and writes, and this side answers.
// Nothing is answered until the DSP data has been synchronised.

#include "mediahost/core/HostTimings.h"
#include "mediahost/core/Records.h"
#include "mediahost/serial/UartLink.h"

class Serial : public UartLink {
    Q_OBJECT
public:
    explicit Serial(QObject* parent = nullptr, PanelLinkTimings timings = {});

    void SerialInit(const QString& port);

    void setCurFileInfo(const CurfileInfo& info) { currentFile_ = info; }
    void setHeartbeat(const Heartbeat& hb) { heartbeat_ = hb; }

    // Copies the start-up object fills.
    void setDspReady() { dspReady_ = true; }
    bool isDspReady() const { return dspReady_; }
    void setSystem(const System& system) { system_ = system; }
    void setDisplayData(const TftdataBuf& display) { display_ = display; }
    void setSundry(const McuSundry& sundry) { sundry_ = sundry; }
    void setOperation(quint8 code, quint8 argument);
    // The playing file; its folder becomes the browse path.
    void setPlayingFile(const MediaObjectInfo& file);
    // One read from the port; a frame may straddle reads.
    void receive(const QByteArray& bytes);

    // The program a panel write 8/0xAA starts through the shell (none when empty).
    void setUpgradeProgram(const QString& program) { upgradeProgram_ = program; }

public slots:
    // Upgrade steps relayed from the DSP, pushed to the panel at once.
    void LCDUpgradeApply();
    void LCDUpgradeStart();
    void IAPContr_data(const LcdUpgradeBuf& step);
    void LCDUpgradeend();

signals:
    void Volumeup();
    void Volumedown();
    void Changeofsoundsourcevalue();
    void KeyUpLeftShort();
    void KeyUpRightShort();
    void KeyDownRightShort();
    void KeyEncode_Enter_Short();
    void KeyEncode_Enter_Long();
    void KeyUpLeftLong();
    void KeyUpRightLong();
    void sendSysconfig(System, quint8);
    void sendTackpath(QString);
    void LCD_IAP_Contr_PC_ACK();
    void LCD_IAP_Contr_PC_STR_ACK();
    void LCD_IAP_Contr_PC_OK_ACK();
    void LCD_IAP_Contr_PC_DATA_ACK();
    void Outputdatasending(output, quint8, quint8);
    void SendBtData(quint8);
    void sendFangControl(Controlstructure);

private:
    // One row of the tables of requests and writes: group, command
    // (AnyCommand for every command of the group), what is done.
    struct Handler;
    static const Handler reads_[];
    static const Handler writes_[];

    void poll() override;
    void handle(const Frame& frame) override;

    void readOutputBlock(const Frame& request);
    void readStatus(const Frame& request);
    void readCurrentFile(const Frame& request);
    void readSundry(const Frame& request);
    void readSystem(const Frame& request);
    void readBrowserPage(const Frame& request);

    void writeOutputGroup(const Frame& write);
    void writeKey(const Frame& write);
    void writeSystemGroup(const Frame& write);
    void writeBluetooth(const Frame& write);
    void writeControl(const Frame& write);
    void writeUpgradeAnswer(const Frame& write);
    void writeBrowserKey(const Frame& write);
    void writeBrowserOpen(const Frame& write);
    void writeBrowserPage(const Frame& write);
    void writeBrowserMove(const Frame& write);
    void writeStartUpgrade(const Frame& write);

    void answer(quint8 group, quint8 command, const QByteArray& data);
    void acknowledge(bool systemWrite = false);
    void pushUpgradeStep(quint8 command, const QByteArray& data);
    void pushBrowserPage();
    void sendFrame(quint8 head, const QByteArray& data);

    void selectEntry(quint8 k);
    void goUp(quint8 level);

    const PanelLinkTimings timings_;
    bool busy_ = false;
    // Group and command of the frame sent last; acknowledgements reuse them.
    quint8 txGroup_ = 0;
    quint8 txCommand_ = 0;

    bool dspReady_ = false;
    TftdataBuf display_;
    Heartbeat heartbeat_;
    CurfileInfo currentFile_;
    McuSundry sundry_;
    quint8 operation_ = 0;
    quint8 operationArgument_ = 0;
    Controlstructure control_;
    // Browser-key data of the last 8/0x87 write.
    quint8 browserKeyKind_ = 0;
    quint8 browserKeyValue_ = 0;
    quint32 browserKeyNumber_ = 0;

    QString upgradeProgram_ = QStringLiteral("/opt/UpgradeAPP");
};
