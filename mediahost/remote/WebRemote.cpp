#include "mediahost/remote/WebRemote.h"

#include "mediahost/core/StateKeys.h"
#include "mediahost/protocol/RemoteAnswer.h"
#include "mediahost/protocol/WebRoutes.h"
#include "mediahost/remote/RemoteService.h"
#include "mediahost/tags/FileTags.h"

#include <QDebug>
#include <QFile>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

namespace {

QByteArray loadPage(const QString& mediaRoot)
{
    QFile file(QStringLiteral(":/web/remote.html"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the web remote's page is missing from the program's resources");
    return file.readAll().replace("@MEDIA_ROOT@", mediaRoot.toHtmlEscaped().toUtf8());
}

int statusOf(WebRoute route)
{
    switch (route) {
    case WebRoute::MethodNotAllowed:
        return 405;
    case WebRoute::CrossOrigin:
        return 403;
    default:
        return 404;
    }
}

} // namespace

// Outside any namespace, as the resource system needs for a static library.
static void initWebResources() { Q_INIT_RESOURCE(web); }

WebRemote::WebRemote(RemoteService& commands, const QString& mediaRoot, QObject* parent,
                     const WebRemoteLimits& limits, WebRemoteTimings timings)
    : QObject(parent), commands_(commands), limits_(limits)
{
    initWebResources();
    page_ = loadPage(mediaRoot);
    sockets_ = new QWebSocketServer(QStringLiteral("mediahost"), QWebSocketServer::NonSecureMode, this);
    connect(sockets_, &QWebSocketServer::newConnection, this, &WebRemote::acceptPages);

    pushSoon_.setSingleShot(true);
    pushSoon_.setInterval(0);
    connect(&pushSoon_, &QTimer::timeout, this, &WebRemote::pushState);
    pushTick_.setInterval(timings.pushIntervalMs);
    connect(&pushTick_, &QTimer::timeout, this, [this] {
        if (positionMoved_)
            pushState();
    });
    connect(&commands_, &RemoteService::fieldChanged, this, &WebRemote::onFieldChanged);
}

WebRemote::~WebRemote()
{
    // The socket server does not own the pages it hands out; none may call
    // back into this object while it is torn down.
    for (QWebSocket* page : pages_) {
        page->disconnect(this);
        delete page;
    }
    delete sockets_;
    closeListener();
}

void WebRemote::closeListener()
{
    if (!listener_)
        return;
    for (QTcpSocket* socket : listener_->findChildren<QTcpSocket*>())
        socket->disconnect(this);
    waiting_.clear();
    delete listener_;
    listener_ = nullptr;
}

bool WebRemote::listen(const QHostAddress& address, quint16 port)
{
    closeListener();
    listener_ = new QTcpServer(this);
    connect(listener_, &QTcpServer::newConnection, this, &WebRemote::acceptRequests);
    if (listener_->listen(address, port))
        return true;
    qWarning() << "web remote cannot listen on port" << port << ":" << listener_->errorString();
    delete listener_;
    listener_ = nullptr;
    return false;
}

quint16 WebRemote::serverPort() const { return listener_ ? listener_->serverPort() : 0; }

// ---- HTTP ---------------------------------------------------------------------------

void WebRemote::acceptRequests()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        if (waiting_.size() >= limits_.maxWaitingRequests) {
            QTcpSocket* oldest = waiting_.takeFirst();
            oldest->abort();
            forget(oldest);
        }
        waiting_.append(socket);
        // The kernel holds back whatever lies beyond the longest head we would read.
        socket->setReadBufferSize(limits_.maxHeadBytes + 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readHead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        QTimer::singleShot(limits_.headTimeoutMs, socket, [this, socket] {
            if (waiting_.contains(socket)) {
                socket->abort();
                forget(socket);
            }
        });
    }
}

void WebRemote::readHead(QTcpSocket* socket)
{
    // Peeked, not read: a WebSocket handshake goes to the socket server whole.
    const HttpHeadParse parsed = parseHttpRequestHead(socket->peek(limits_.maxHeadBytes + 1), limits_.maxHeadBytes);
    switch (parsed.status) {
    case HttpHeadStatus::Incomplete:
        return;
    case HttpHeadStatus::TooLarge:
        answerAndClose(socket, plainResponse(431));
        return;
    case HttpHeadStatus::Malformed:
        answerAndClose(socket, plainResponse(400));
        return;
    case HttpHeadStatus::Complete:
        break;
    }
    const WebRoute route = routeWebRequest(parsed.head);
    if (route == WebRoute::Page) {
        answerAndClose(socket, pageResponse(page_));
    } else if (route == WebRoute::WebSocket) {
        waiting_.removeAll(socket);
        socket->disconnect(this);
        socket->setReadBufferSize(0); // the socket bounds its frames from here on
        sockets_->handleConnection(socket);
    } else {
        answerAndClose(socket, plainResponse(statusOf(route)));
    }
}

void WebRemote::answerAndClose(QTcpSocket* socket, const QByteArray& response)
{
    waiting_.removeAll(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    // What the client sent is dropped unread; reading it first keeps the close from resetting the answer.
    socket->readAll();
    socket->write(response);
    socket->disconnectFromHost();
    // A client that never reads its answer does not keep the socket.
    QTimer::singleShot(limits_.headTimeoutMs, socket, [socket] { socket->abort(); });
}

void WebRemote::forget(QTcpSocket* socket)
{
    waiting_.removeAll(socket);
    socket->disconnect(this);
    socket->deleteLater();
}

// ---- WebSocket ----------------------------------------------------------------------

void WebRemote::acceptPages()
{
    while (QWebSocket* page = sockets_->nextPendingConnection()) {
        if (pages_.size() >= limits_.maxPages)
            dropPage(pages_.first());
        pages_.append(page);
        page->setMaxAllowedIncomingFrameSize(limits_.maxMessageBytes);
        page->setMaxAllowedIncomingMessageSize(limits_.maxMessageBytes);
        connect(page, &QWebSocket::textMessageReceived, this, [this, page](const QString& request) {
            const QByteArray answer = withFileTags(commands_.execute(request));
            if (!answer.isEmpty())
                send(page, answer);
        });
        connect(page, &QWebSocket::disconnected, this, [this, page] { dropPage(page); });
        commands_.announceClient();
        pushTick_.start();
    }
}

void WebRemote::dropPage(QWebSocket* page)
{
    if (!pages_.removeAll(page))
        return;
    page->disconnect(this);
    page->abort();
    page->deleteLater();
    if (pages_.isEmpty())
        pushTick_.stop();
}

void WebRemote::send(QWebSocket* page, const QByteArray& answer)
{
    // A page that stops reading is dropped before its queue grows past the bound.
    if (page->bytesToWrite() + answer.size() > limits_.maxQueuedBytes) {
        qDebug() << "web remote page dropped: it reads too slowly";
        dropPage(page);
        return;
    }
    page->sendTextMessage(QString::fromUtf8(answer));
}

// ---- state push ---------------------------------------------------------------------

void WebRemote::onFieldChanged(const QString& key)
{
    if (pages_.isEmpty())
        return;
    // The position moves twice a second while playing: that waits for the tick.
    if (key == StateKey::Playbacktime)
        positionMoved_ = true;
    else if (key != StateKey::ListPath)
        pushSoon_.start();
}

void WebRemote::pushState()
{
    pushSoon_.stop();
    positionMoved_ = false;
    if (pages_.isEmpty())
        return;
    const QByteArray answer = withFileTags(commands_.execute(QStringLiteral("/R4/Get/Currentdata")));
    for (QWebSocket* page : QList<QWebSocket*>(pages_))
        send(page, answer);
}

QByteArray WebRemote::withFileTags(const QByteArray& answer)
{
    std::optional<QJsonObject> state = RemoteAnswer::stateOf(answer);
    if (!state)
        return answer;
    // Read once per file, and only while a page asks.
    const QString path = state->value(StateKey::Currentlypath).toString();
    if (path != taggedPath_) {
        const FileTags tags = path.isEmpty() ? FileTags{} : readFileTags(path);
        taggedPath_ = path;
        fileAlbum_ = tags.album;
        fileArtist_ = tags.artist;
    }
    state->insert(QStringLiteral("Albumtag"), fileAlbum_);
    state->insert(QStringLiteral("Artisttag"), fileArtist_);
    return RemoteAnswer::currentData(*state);
}
