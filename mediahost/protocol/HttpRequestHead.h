#pragma once
// The head of an HTTP/1.x request read by the web remote, free of I/O: bytes
// in, the request line and headers out. The web remote serves one page and
// one WebSocket, so the head is all it ever reads of a request.

#include <QByteArray>
#include <QList>
#include <QPair>

struct HttpRequestHead {
    QByteArray method;
    QByteArray target;  // as sent, query included
    QByteArray version; // "HTTP/1.1"
    // Names in lower case, values without surrounding blanks, in the order sent.
    QList<QPair<QByteArray, QByteArray>> headers;
    int length = 0; // bytes of the head, blank line included

    // The target without its query.
    QByteArray path() const;
    // The first header of that (lower-case) name; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // Whether a comma-separated header lists `token` (case-insensitive).
    bool headerHasToken(const QByteArray& name, const QByteArray& token) const;
};

enum class HttpHeadStatus {
    Incomplete, // no blank line yet: read on
    Complete,
    Malformed,
    TooLarge, // longer than the bound before its blank line
};

struct HttpHeadParse {
    HttpHeadStatus status = HttpHeadStatus::Incomplete;
    HttpRequestHead head; // only when Complete
};

// Reads the head at the start of `received`. Lines end in CRLF or LF.
HttpHeadParse parseHttpRequestHead(const QByteArray& received, int maxHeadBytes);
