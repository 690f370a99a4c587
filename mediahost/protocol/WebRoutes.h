#pragma once
// What the web remote does with a request head, and the plain answers it
// writes: free of I/O. One page at "/", one WebSocket at "/ws"; every other
// path is 404 and every other method 405.

#include "mediahost/protocol/HttpRequestHead.h"

#include <QByteArray>

enum class WebRoute {
    Page,
    WebSocket,
    NotFound,
    MethodNotAllowed,
    // A page of another site may not drive the player through this one's socket.
    CrossOrigin,
};

WebRoute routeWebRequest(const HttpRequestHead& head);

// A whole response that closes the connection: status line, headers, body.
QByteArray pageResponse(const QByteArray& html);
QByteArray plainResponse(int status);
