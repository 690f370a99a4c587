#pragma once
// The remote command server on TCP 8080: the transport of RemoteService.
// Despite its name it speaks no HTTP: a client writes a bare command text
// ("/R4/Get/Currentdata") and gets a bare answer text back. Only the newest
// connection is served: an older one is closed when a new one comes, so a
// client that is no longer served knows it.

#include "mediahost/protocol/RemoteRequestSplitter.h"
#include "mediahost/remote/RemoteService.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

class QHttpServer : public RemoteService {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8080;
    // Answers queued for a client that does not read them: past this the
    // connection is dropped (an answer is always queued when none is waiting,
    // however long), so a client that never reads cannot use up the memory.
    static constexpr qint64 MaxQueuedBytes = 4 * 1024 * 1024;
    // How long a request that may still grow (remoteRequestMayGrow) waits for
    // the rest of it, in case the network cut it: from its last bytes, and at
    // most in all from its first. A next command or a line end ends the wait
    // at once; a request that cannot grow never waits.
    static constexpr int RestWaitMs = 400;
    static constexpr int MaxRestWaitMs = 2000;

    explicit QHttpServer(const QString& mediaRoot = DefaultMediaRoot,
                         QObject* parent = nullptr);

    // Listens on all addresses (IPv4 and IPv6) unless told otherwise; port 0
    // picks a free one. On failure the listening socket is dropped.
    bool listen(const QHostAddress& address, quint16 port);
    bool listen(quint16 port);
    bool isListening() const;
    quint16 serverPort() const;

public slots:
    // Writes to the current client connection; dropped when there is none.
    void sendData(const QByteArray& data);

signals:
    // Every request read from the current connection, before it is acted on
    // (a read holding several commands gives one each).
    void requestReceived(QString request);

private:
    void acceptConnections();
    void readRequest();
    // Each carried out in order, each with its own answer.
    void runRequests(const QStringList& requests);
    void runHeldRequest();
    void finishConnection(QTcpSocket* socket);
    void dropConnection(QTcpSocket* socket);
    void resetConnection(QTcpSocket* socket);
    void supersede(QTcpSocket* socket);
    void waitForRest(bool newRequest);

    QTcpServer* listener_ = nullptr;
    QPointer<QTcpSocket> client_;
    RemoteRequestSplitter requests_; // of the current connection
    QTimer restWait_;
    QDeadlineTimer restDeadline_;
};
