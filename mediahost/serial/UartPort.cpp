/*
 * Opens the board UART at fixed 115200 8N1 settings and wraps reads and writes so a failure
 * returns nothing or false; a run of failures is logged once, until a send succeeds.
 */
#include "mediahost/serial/UartPort.h"

#include <QDebug>

void applyUartSettings(QSerialPort& port)
{
    port.setBaudRate(QSerialPort::Baud115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

bool UartPort::open(const QString& name)
{
    if (name.isEmpty()) {
        qDebug() << "devicePat is Null";
        return false;
    }
    port_.setPortName(name);
    applyUartSettings(port_);
    if (!port_.open(QIODevice::ReadWrite)) {
        qDebug() << "devicePat is Null" << name << port_.errorString();
        return false;
    }
    qDebug() << "serial port open" << name;
    return true;
}

std::optional<QByteArray> UartPort::readAvailable()
{
    if (!port_.isOpen())
        return std::nullopt;
    const QByteArray bytes = port_.readAll();
    const QSerialPort::SerialPortError error = port_.error();
    // An empty read with no error or a timeout is a quiet line and yields empty bytes; clearError
    // keeps a stale error from failing the next poll.
    if (bytes.isEmpty() && error != QSerialPort::NoError && error != QSerialPort::TimeoutError) {
        if (!failureLogged_)
            qDebug() << "serial read error" << port_.portName() << port_.errorString();
        failureLogged_ = true;
        port_.clearError();
        return std::nullopt;
    }
    return bytes;
}

bool UartPort::send(const QByteArray& bytes)
{
    // Counts bytes already queued plus this frame: with 32,000 queued, a 1,000-byte frame makes
    // 33,000, over 32,768, and is dropped.
    const bool room = port_.bytesToWrite() + bytes.size() <= MaxBacklogBytes;
    const bool ok = port_.isOpen() && room && port_.write(bytes) == bytes.size();
    if (ok)
        port_.flush();
    if (!ok && !failureLogged_)
        qDebug() << "serial write failed" << port_.portName() << (room ? port_.errorString() : QStringLiteral("backlog full"));
    // Any success clears the flag, so the next failure is logged again.
    failureLogged_ = !ok;
    return ok;
}
