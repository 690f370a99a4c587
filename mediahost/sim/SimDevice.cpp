/*
 * Base of the simulators: bytes from the channel go to the assembler, and each complete frame is
 * recorded, signalled and then passed to the derived handle().
 */
#include "mediahost/sim/SimDevice.h"

SimDevice::SimDevice(std::unique_ptr<SimChannel> channel, QObject* parent)
    : QObject(parent), channel_(std::move(channel))
{
    connect(channel_.get(), &SimChannel::received, this, &SimDevice::onBytes);
}

Frame SimDevice::makeFrame(quint8 head, quint8 group, quint8 command, quint8 sub, const QByteArray& data)
{
    Frame f;
    f.head = head;
    f.group = group;
    f.command = command;
    f.sub = sub;
    f.data = data;
    return f;
}

void SimDevice::onBytes(const QByteArray& bytes)
{
    assembler_.feed(bytes, [this](const Frame& frame) {
        received_.append(frame);
        emit frameReceived(frame);
        handle(frame);
    });
}
