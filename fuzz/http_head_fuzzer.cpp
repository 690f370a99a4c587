// The web remote's request-head reader and router: any bytes a TCP client
// sends before its blank line. The first byte picks the bound on the head.

#include "fuzz/FuzzSupport.h"
#include "mediahost/protocol/HttpRequestHead.h"
#include "mediahost/protocol/WebRoutes.h"

#include <cstdlib>

namespace {

bool sameHead(const HttpRequestHead& a, const HttpRequestHead& b)
{
    return a.method == b.method && a.target == b.target && a.version == b.version && a.headers == b.headers
        && a.length == b.length;
}

void checkComplete(const QByteArray& received, int bound, const HttpRequestHead& head)
{
    // The head is the start of what arrived, ends in its blank line and keeps the bound.
    if (head.length <= 0 || head.length > bound || head.length > received.size()
        || !received.left(head.length).endsWith('\n'))
        std::abort();
    if (!head.target.startsWith('/') || !head.target.startsWith(head.path()))
        std::abort();
    for (const auto& header : head.headers)
        if (header.first.isEmpty() || header.first != header.first.toLower())
            std::abort();
    // What follows the head (a body, the next request) changes nothing.
    const HttpHeadParse alone = parseHttpRequestHead(received.left(head.length), bound);
    if (alone.status != HttpHeadStatus::Complete || !sameHead(alone.head, head))
        std::abort();
    (void)head.headerHasToken("connection", "upgrade");
    (void)routeWebRequest(head);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int bound = 16 + data[0] * 64; // from tiny to twice the server's 8 KB
    const QByteArray received = bytesOf(data + 1, size - 1);
    const HttpHeadParse parsed = parseHttpRequestHead(received, bound);
    switch (parsed.status) {
    case HttpHeadStatus::Complete:
        checkComplete(received, bound, parsed.head);
        break;
    case HttpHeadStatus::Incomplete:
        // Waiting for more is only right while the bound is not reached.
        if (received.size() > bound)
            std::abort();
        break;
    case HttpHeadStatus::Malformed:
    case HttpHeadStatus::TooLarge:
        break;
    }
    return 0;
}
