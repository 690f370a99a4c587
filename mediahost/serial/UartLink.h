#pragma once
// What both UART links keep: the port, read by polling; the receiver that
// assembles frames across reads; the System block and output channel blocks
// as this side last knew them; and the link's folder browsing. Each link
// decides what a poll does and how a frame is acted on.

#include "mediahost/browse/BrowseSession.h"
#include "mediahost/core/Records.h"
#include "mediahost/serial/FrameReceiver.h"
#include "mediahost/serial/UartPort.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstddef>
#include <optional>

class UartLink : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxOutputBlocks = 12;
    // A dispatch row for every command of its group.
    static constexpr int AnyCommand = -1;

    // The first row of a dispatch table (rows with group and command) that
    // takes the frame; nullptr when none does.
    template <class Row, std::size_t N>
    static const Row* findRow(const Row (&rows)[N], const Frame& frame)
    {
        for (const Row& row : rows)
            if (row.group == frame.group && (row.command == AnyCommand || row.command == frame.command))
                return &row;
        return nullptr;
    }

    bool isOpen() const { return port_.isOpen(); }
    int pollInterval() const { return pollTimer_.interval(); }

    const System& system() const { return system_; }
    // Channels beyond the blocks kept are ignored.
    void setOutput(quint8 channel, const output& block);
    // Channels beyond the blocks kept read the last one.
    const output& outputBlock(quint8 channel) const;

    const QList<Deviceinformation>& deviceList() const { return browsing_.devices(); }
    void setDeviceList(const QList<Deviceinformation>& devices) { browsing_.setDevices(devices); }
    void setDeviceRoot(const QString& root) { browsing_.setDeviceRoot(root); }
    const QString& browsePath() const { return browsing_.path(); }
    const FolderBrowser& browser() const { return browsing_.browser(); }

protected:
    explicit UartLink(QObject* parent);

    // Opens the port and polls it every `pollMs`; a port that cannot be
    // opened leaves the link silent.
    bool openPort(const QString& name, int pollMs);
    void setPollInterval(int pollMs) { pollTimer_.start(pollMs); }
    // Every byte the port has; nothing on a read error.
    std::optional<QByteArray> readPort() { return port_.readAvailable(); }
    bool sendBytes(const QByteArray& bytes) { return port_.send(bytes); }
    // Bytes of one read, and a read that brought nothing: complete frames go to handle().
    void frameBytes(const QByteArray& bytes);
    void lineQuiet();

    virtual void poll() = 0;
    virtual void handle(const Frame& frame) = 0;

    System system_;
    std::array<output, MaxOutputBlocks> outputs_{};
    BrowseSession browsing_;

private:
    UartPort port_;
    QTimer pollTimer_;
    FrameReceiver receiver_;
};
