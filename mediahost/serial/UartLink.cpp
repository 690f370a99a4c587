/*
 * Shared machinery of the UART links: the timer calls the derived poll(), and bytes or quiet reads
 * handed in go to the receiver, whose frames reach the derived handle().
 */
#include "mediahost/serial/UartLink.h"

UartLink::UartLink(QObject* parent) : QObject(parent)
{
    connect(&pollTimer_, &QTimer::timeout, this, [this] { poll(); });
}

bool UartLink::openPort(const QString& name, int pollMs)
{
    if (!port_.open(name))
        return false;
    pollTimer_.start(pollMs);
    return true;
}

void UartLink::setOutput(quint8 channel, const output& block)
{
    if (channel < MaxOutputBlocks)
        outputs_[channel] = block;
}

const output& UartLink::outputBlock(quint8 channel) const
{
    // Clamps the channel, so channel 20 reads block 11, the last of the 12 kept.
    return outputs_[qMin<int>(channel, MaxOutputBlocks - 1)];
}

void UartLink::frameBytes(const QByteArray& bytes)
{
    receiver_.received(bytes, [this](const Frame& frame) { handle(frame); });
}

void UartLink::lineQuiet()
{
    receiver_.quiet([this](const Frame& frame) { handle(frame); });
}
