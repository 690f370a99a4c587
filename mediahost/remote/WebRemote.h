#pragma once
// The web remote: one page for any phone's browser at "/" and a WebSocket at
// "/ws" that takes the command texts of the TCP remote and runs them through
// the same command table and handlers (RemoteService), so the two can never
// disagree. Every open page is sent the current-data answer when the state
// changes, and once a second while the position moves, so the page never polls.
// The pages' current-data answers carry two keys more, "Albumtag" and
// "Artisttag": the tags read from the playing file itself, which the player's
// tag query misses for some kinds of file (ID3v2 in MP3, Ogg comments, WAV tags).

#include "mediahost/core/HostTimings.h"
#include "mediahost/protocol/HttpRequestHead.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTimer>

class RemoteService;
class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

// Bounds that keep what a slow or hostile client costs small and fixed.
struct WebRemoteLimits {
    int maxHeadBytes = 8 * 1024;
    // From connecting to the end of the head, and for the answer to be taken.
    int headTimeoutMs = 10000;
    // Connections whose head is still coming; beyond, the oldest is closed.
    int maxWaitingRequests = 32;
    // Open pages; beyond, the oldest is closed.
    int maxPages = 16;
    int maxMessageBytes = 4 * 1024;
    // What may wait to be sent to one page before it is dropped.
    qint64 maxQueuedBytes = 4 * 1024 * 1024;
};

class WebRemote : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 8081;

    // `mediaRoot` is where the page's folder browser starts (the device list).
    WebRemote(RemoteService& commands, const QString& mediaRoot, QObject* parent = nullptr,
              const WebRemoteLimits& limits = {}, WebRemoteTimings timings = {});
    ~WebRemote() override;

    bool listen(const QHostAddress& address, quint16 port);
    bool listen(quint16 port) { return listen(QHostAddress::Any, port); }
    quint16 serverPort() const;

    // The page as served.
    const QByteArray& page() const { return page_; }
    int openPages() const { return pages_.size(); }
    int waitingRequests() const { return waiting_.size(); }

private:
    void closeListener();
    void acceptRequests();
    void readHead(QTcpSocket* socket);
    void answerAndClose(QTcpSocket* socket, const QByteArray& response);
    void forget(QTcpSocket* socket);
    void acceptPages();
    void dropPage(QWebSocket* page);
    void send(QWebSocket* page, const QByteArray& answer);
    void onFieldChanged(const QString& key);
    void pushState();
    QByteArray withFileTags(const QByteArray& answer);

    RemoteService& commands_;
    const WebRemoteLimits limits_;
    QByteArray page_;
    QTcpServer* listener_ = nullptr;
    QWebSocketServer* sockets_ = nullptr;
    QList<QTcpSocket*> waiting_; // connections whose request head is still coming
    QList<QWebSocket*> pages_;   // oldest first
    QTimer pushSoon_;
    QTimer pushTick_;
    bool positionMoved_ = false;
    // The file whose tags were read last, and its album and artist.
    QString taggedPath_;
    QString fileAlbum_;
    QString fileArtist_;
};
