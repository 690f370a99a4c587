#pragma once
// The standard error of a mediahost process, read as it comes. Started with
// `--port any --http-port any`, the program logs "command server listens on
// port N" and "web remote listens on port N" once each server listens: the
// only race-free way for a test to learn ports nobody else can take. What is
// read is kept, and copied to this program's standard error when asked, so a
// failing test still shows the whole log.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QProcess;

class HostLog {
public:
    static const QString CommandServer; // "command server"
    static const QString WebRemote;     // "web remote"

    // Create it before the process starts; its standard error must not be
    // merged or forwarded (QProcess::SeparateChannels or ForwardedOutputChannel).
    HostLog(QProcess& process, bool forward);

    // The port `server` logged it listens on, once it has.
    std::optional<quint16> port(const QString& server) const;
    // Runs the event loop until every one of `servers` has logged its port.
    bool waitForPorts(const QStringList& servers, int timeoutMs);
    // Everything the process has written to standard error so far.
    QString text();

private:
    void read();

    QProcess& process_;
    const bool forward_;
    QByteArray read_;
    QObject context_; // ends the connection with this object
};
