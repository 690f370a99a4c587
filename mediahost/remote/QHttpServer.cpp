#include "mediahost/remote/QHttpServer.h"

#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// A superseded connection is no longer read: let the kernel hold back what it
// still sends instead of buffering it here.
constexpr qint64 SupersededReadBuffer = 1;

} // namespace

QHttpServer::QHttpServer(const QString& mediaRoot, QObject* parent)
    : RemoteService(mediaRoot, parent)
{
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
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { dropConnection(socket); });
        connect(socket, &QTcpSocket::readyRead, this, &QHttpServer::readRequest);
        announceClient();
    }
}

void QHttpServer::supersede(QTcpSocket* socket)
{
    disconnect(socket, &QTcpSocket::readyRead, this, &QHttpServer::readRequest);
    socket->setReadBufferSize(SupersededReadBuffer);
    superseded_.append(socket);
    while (superseded_.size() > MaxSupersededConnections) {
        QTcpSocket* oldest = superseded_.takeFirst();
        oldest->abort();
        dropConnection(oldest);
    }
}

void QHttpServer::dropConnection(QTcpSocket* socket)
{
    superseded_.removeAll(socket);
    socket->disconnect();
    socket->deleteLater();
}

void QHttpServer::readRequest()
{
    if (sender() != client_.data() || client_->bytesAvailable() <= 0)
        return;
    const QString request = remoteRequestText(client_->readAll());
    emit requestReceived(request);
    const QByteArray answer = execute(request);
    if (!answer.isEmpty())
        sendData(answer);
}

void QHttpServer::sendData(const QByteArray& data)
{
    if (!client_ || client_->state() != QAbstractSocket::ConnectedState) {
        qDebug() << "remote answer dropped: the client has gone";
        return;
    }
    client_->write(data);
}
