/*
 * Collects a child process's standard error as it arrives and, when asked, echoes it to this
 * program's own standard error. It also scans the collected text for "<server> listens on port N"
 * lines. The readyReadStandardError signal drives reading, and waitForPorts and text also read
 * directly, so the buffer is current even if the signal has not been delivered yet.
 */
#include "HostLog.h"

#include "TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

const QString HostLog::CommandServer = QStringLiteral("command server");
const QString HostLog::WebRemote = QStringLiteral("web remote");

HostLog::HostLog(QProcess& process, bool forward) : process_(process), forward_(forward)
{
    // The lambda is bound to context_ rather than to the process, so the connection ends with this
    // object even when the process lives on.
    QObject::connect(&process_, &QProcess::readyReadStandardError, &context_, [this] { read(); });
}

void HostLog::read()
{
    const QByteArray bytes = process_.readAllStandardError();
    if (bytes.isEmpty())
        return;
    read_ += bytes;
    if (forward_) {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }
}

std::optional<quint16> HostLog::port(const QString& server) const
{
    // Up to the line's end: a line still being written may have half its number.
    const QRegularExpression line(QRegularExpression::escape(server) + QStringLiteral(" listens on port (\\d+)\n"));
    // The whole log is scanned again on each call, and the first matching line wins.
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(read_));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const uint port = match.captured(1).toUInt(&ok);
    // A value outside 1–65535 yields no port, the same as no line at all.
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

bool HostLog::waitForPorts(const QStringList& servers, int timeoutMs)
{
    return waitFor([&] {
        read();
        for (const QString& server : servers)
            if (!port(server))
                return false;
        return true;
    }, timeoutMs);
}

QString HostLog::text()
{
    read();
    return QString::fromUtf8(read_);
}
