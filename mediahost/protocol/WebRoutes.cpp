#include "mediahost/protocol/WebRoutes.h"

#include <QUrl>

namespace {

struct Status {
    int code;
    const char* reason;
};

const Status statuses[] = {
    {200, "OK"},
    {400, "Bad Request"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {431, "Request Header Fields Too Large"},
    {503, "Service Unavailable"},
};

QByteArray reasonOf(int code)
{
    for (const Status& status : statuses)
        if (status.code == code)
            return status.reason;
    return "Error";
}

QByteArray response(int code, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonOf(code) + "\r\n" + headers
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
        + "Connection: close\r\n\r\n" + body;
}

// Browsers send Origin on a WebSocket handshake; other clients need not.
bool sameOrigin(const HttpRequestHead& head)
{
    const QByteArray origin = head.header("origin");
    if (origin.isEmpty())
        return true;
    const QUrl url(QString::fromLatin1(origin));
    const QString host = QString::fromLatin1(head.header("host"));
    return url.scheme() == QLatin1String("http") && url.userInfo().isEmpty()
        && url.authority().compare(host, Qt::CaseInsensitive) == 0;
}

} // namespace

WebRoute routeWebRequest(const HttpRequestHead& head)
{
    const QByteArray path = head.path();
    const bool get = head.method == "GET";
    if (path == "/")
        return get ? WebRoute::Page : WebRoute::MethodNotAllowed;
    if (path == "/ws") {
        if (!get)
            return WebRoute::MethodNotAllowed;
        if (!head.headerHasToken("upgrade", "websocket") || !head.headerHasToken("connection", "upgrade"))
            return WebRoute::NotFound;
        return sameOrigin(head) ? WebRoute::WebSocket : WebRoute::CrossOrigin;
    }
    return WebRoute::NotFound;
}

QByteArray pageResponse(const QByteArray& html)
{
    return response(200,
                    "Content-Type: text/html; charset=utf-8\r\n"
                    "Cache-Control: no-cache\r\n"
                    "X-Content-Type-Options: nosniff\r\n"
                    // The page loads nothing from anywhere: only its own inline parts and its socket.
                    "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; "
                    "script-src 'unsafe-inline'; connect-src 'self'; img-src data:\r\n",
                    html);
}

QByteArray plainResponse(int status)
{
    const QByteArray allow = status == 405 ? "Allow: GET\r\n" : "";
    return response(status, "Content-Type: text/plain; charset=utf-8\r\n" + allow,
                    QByteArray::number(status) + ' ' + reasonOf(status) + '\n');
}
