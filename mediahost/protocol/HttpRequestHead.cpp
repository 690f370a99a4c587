#include "mediahost/protocol/HttpRequestHead.h"

namespace {

// RFC 9110 token characters: what a method and a header name may hold.
bool isTokenChar(char c)
{
    static const QByteArray punctuation("!#$%&'*+-.^_`|~");
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || punctuation.contains(c);
}

bool isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

// Control characters other than tab have no place in a head line.
bool hasControlChar(const QByteArray& line)
{
    for (char c : line)
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
            return true;
    return false;
}

// The end of the blank line that closes the head, or -1.
int headEnd(const QByteArray& received)
{
    int at = 0;
    while (at < received.size()) {
        const int lf = received.indexOf('\n', at);
        if (lf < 0)
            return -1;
        const int lineLength = lf - at;
        if (lineLength == 0 || (lineLength == 1 && received.at(at) == '\r'))
            return lf + 1; // a head that starts blank is malformed, not unfinished
        at = lf + 1;
    }
    return -1;
}

QList<QByteArray> headLines(const QByteArray& head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool parseRequestLine(const QByteArray& line, HttpRequestHead& head)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 3)
        return false;
    head.method = parts.at(0);
    head.target = parts.at(1);
    head.version = parts.at(2);
    return isToken(head.method) && head.target.startsWith('/')
        && (head.version == "HTTP/1.1" || head.version == "HTTP/1.0");
}

bool parseHeaderLine(const QByteArray& line, HttpRequestHead& head)
{
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArray name = line.left(colon);
    if (!isToken(name)) // also refuses folded lines and blanks before the colon
        return false;
    head.headers.append({name.toLower(), line.mid(colon + 1).trimmed()});
    return true;
}

} // namespace

QByteArray HttpRequestHead::path() const
{
    const int query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray HttpRequestHead::header(const QByteArray& name) const
{
    for (const auto& entry : headers)
        if (entry.first == name)
            return entry.second;
    return {};
}

bool HttpRequestHead::headerHasToken(const QByteArray& name, const QByteArray& token) const
{
    for (const QByteArray& item : header(name).split(','))
        if (item.trimmed().toLower() == token.toLower())
            return true;
    return false;
}

HttpHeadParse parseHttpRequestHead(const QByteArray& received, int maxHeadBytes)
{
    HttpHeadParse result;
    const int end = headEnd(received);
    if (end < 0) {
        // A client that sends only blank lines or never ends its head costs no more than the bound.
        result.status = received.size() > maxHeadBytes ? HttpHeadStatus::TooLarge : HttpHeadStatus::Incomplete;
        return result;
    }
    if (end > maxHeadBytes) {
        result.status = HttpHeadStatus::TooLarge;
        return result;
    }
    const QList<QByteArray> lines = headLines(received.left(end));
    result.status = HttpHeadStatus::Malformed;
    if (lines.isEmpty())
        return result;
    for (const QByteArray& line : lines)
        if (hasControlChar(line))
            return result;
    HttpRequestHead head;
    if (!parseRequestLine(lines.first(), head))
        return result;
    for (int i = 1; i < lines.size(); ++i)
        if (!parseHeaderLine(lines.at(i), head))
            return result;
    head.length = end;
    result.status = HttpHeadStatus::Complete;
    result.head = head;
    return result;
}
