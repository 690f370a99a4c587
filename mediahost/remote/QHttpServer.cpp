#include "mediahost/remote/QHttpServer.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <algorithm>

QHttpServer::QHttpServer(const QString& mediaRoot, QObject* parent)
    : RemoteService(mediaRoot, parent)
{
    restWait_.setSingleShot(true);
    connect(&restWait_, &QTimer::timeout, this, &QHttpServer::runHeldRequest);
}

bool QHttpServer::listen(const QHostAddress& address, quint16 port)
{
    delete listener_;
    listener_ = new QTcpServer(this);
    connect(listener_, &QTcpServer::newConnection, this, &QHttpServer::acceptConnections);
    if (listener_->listen(address, port))
        return true;
    qWarning() << "remote command server cannot listen on port" << port << ":" << listener_->errorString();
    delete listener_;
    listener_ = nullptr;
    return false;
}

bool QHttpServer::listen(quint16 port) { return listen(QHostAddress::Any, port); }

bool QHttpServer::isListening() const { return listener_ && listener_->isListening(); }

quint16 QHttpServer::serverPort() const { return listener_ ? listener_->serverPort() : 0; }

// ---- connections ------------------------------------------------------------------

void QHttpServer::acceptConnections()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (client_)
            supersede(client_);
        client_ = socket;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { finishConnection(socket); });
        connect(socket, &QTcpSocket::readyRead, this, &QHttpServer::readRequest);
        announceClient();
    }
}

void QHttpServer::supersede(QTcpSocket* socket)
{
    // What it sent last is still its own command (its answer may be the one
    // too many for a client that reads nothing: then it is gone).
    runHeldRequest();
    requests_.reset();
    if (client_ != socket)
        return;
    client_ = nullptr;
    // Answers it has not read would never be wanted again: free them now.
    if (socket->bytesToWrite() > 0) {
        resetConnection(socket);
        return;
    }
    socket->disconnect(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void QHttpServer::dropConnection(QTcpSocket* socket)
{
    // Forgotten at once: it must not be superseded (and listed) while its
    // deletion is pending.
    if (client_ == socket) {
        client_ = nullptr;
        requests_.reset();
        restWait_.stop();
    }
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
}

// A client may write its command and close at once: what it sent is still
// carried out (its answer has nowhere to go).
void QHttpServer::finishConnection(QTcpSocket* socket)
{
    if (client_ == socket) {
        runRequests(requests_.feed(socket->readAll()));
        runHeldRequest();
    }
    dropConnection(socket);
}

// Closing with a reset discards what the kernel still holds for the client,
// instead of keeping it until a client that never reads goes away.
void QHttpServer::resetConnection(QTcpSocket* socket)
{
    const linger noLinger{1, 0};
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0)
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    dropConnection(socket);
}

void QHttpServer::readRequest()
{
    if (sender() != client_.data() || client_->bytesAvailable() <= 0)
        return;
    const bool wasHolding = requests_.holdsRequest();
    const QStringList requests = requests_.feed(client_->readAll());
    // Handing out requests hands out the one held before.
    waitForRest(!wasHolding || !requests.isEmpty());
    runRequests(requests);
}

// A client that dribbles its request is not waited for forever.
void QHttpServer::waitForRest(bool newRequest)
{
    if (!requests_.holdsRequest()) {
        restWait_.stop();
        return;
    }
    if (newRequest)
        restDeadline_.setRemainingTime(MaxRestWaitMs);
    restWait_.start(int(std::min<qint64>(RestWaitMs, restDeadline_.remainingTime())));
}

void QHttpServer::runHeldRequest()
{
    restWait_.stop();
    runRequests(requests_.takeHeld());
}

void QHttpServer::runRequests(const QStringList& requests)
{
    for (const QString& request : requests) {
        // Dropped for not reading its answers: the rest is not carried out.
        if (!client_)
            return;
        emit requestReceived(request);
        const QByteArray answer = execute(request);
        if (!answer.isEmpty())
            sendData(answer);
    }
}

void QHttpServer::sendData(const QByteArray& data)
{
    if (!client_ || client_->state() != QAbstractSocket::ConnectedState) {
        qDebug() << "remote answer dropped: the client has gone";
        return;
    }
    const qint64 queued = client_->bytesToWrite();
    if (queued > 0 && queued + data.size() > MaxQueuedBytes) {
        qWarning() << "remote client dropped: it reads nothing and has" << queued << "bytes of answers queued";
        resetConnection(client_);
        return;
    }
    client_->write(data);
}
