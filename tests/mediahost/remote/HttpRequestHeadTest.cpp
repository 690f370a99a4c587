// The web remote's request head parser and routes: bytes in, decisions out.

#include "mediahost/protocol/HttpRequestHead.h"
#include "mediahost/protocol/WebRoutes.h"

#include <gtest/gtest.h>

namespace {

constexpr int Bound = 64;

TEST(HttpRequestHead, ReadsTheRequestLineAndHeaders)
{
    const QByteArray bytes = "GET /?x=1 HTTP/1.1\r\nHost: board:8081\r\nUpgrade:  WebSocket \r\n"
                             "Connection: keep-alive, Upgrade\r\n\r\nbody";
    const HttpHeadParse parsed = parseHttpRequestHead(bytes, 1024);
    ASSERT_EQ(parsed.status, HttpHeadStatus::Complete);
    const HttpRequestHead& head = parsed.head;
    EXPECT_EQ(head.method, "GET");
    EXPECT_EQ(head.target, "/?x=1");
    EXPECT_EQ(head.path(), "/");
    EXPECT_EQ(head.version, "HTTP/1.1");
    EXPECT_EQ(head.header("host"), "board:8081");
    EXPECT_EQ(head.header("upgrade"), "WebSocket");
    EXPECT_TRUE(head.headerHasToken("upgrade", "websocket"));
    EXPECT_TRUE(head.headerHasToken("connection", "upgrade"));
    EXPECT_FALSE(head.headerHasToken("connection", "close"));
    EXPECT_EQ(head.length, bytes.indexOf("body"));
}

TEST(HttpRequestHead, TellsIncompleteMalformedAndTooLarge)
{
    const struct {
        const char* name;
        QByteArray bytes;
        HttpHeadStatus status;
    } cases[] = {
        {"nothing yet", "", HttpHeadStatus::Incomplete},
        {"request line only", "GET / HTTP/1.1\r\n", HttpHeadStatus::Incomplete},
        {"header without its end", "GET / HTTP/1.1\r\nHost: a", HttpHeadStatus::Incomplete},
        {"bare line feeds", "GET / HTTP/1.0\nHost: a\n\n", HttpHeadStatus::Complete},
        {"no headers at all", "GET / HTTP/1.1\r\n\r\n", HttpHeadStatus::Complete},
        {"starts with a blank line", "\r\nGET / HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"not HTTP", "HELLO\r\n\r\n", HttpHeadStatus::Malformed},
        {"unknown version", "GET / HTTP/2.0\r\n\r\n", HttpHeadStatus::Malformed},
        {"absolute target", "GET http://x/ HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"two spaces", "GET  / HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"method with a slash", "G/T / HTTP/1.1\r\n\r\n", HttpHeadStatus::Malformed},
        {"header without colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", HttpHeadStatus::Malformed},
        {"blank before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", HttpHeadStatus::Malformed},
        {"folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", HttpHeadStatus::Malformed},
        {"zero byte", QByteArray("GET /\0 HTTP/1.1\r\n\r\n", 20), HttpHeadStatus::Malformed},
        {"bare carriage return", "GET / HTTP/1.1\r\nA: b\rc\r\n\r\n", HttpHeadStatus::Malformed},
        {"endless line", QByteArray(Bound + 1, 'a'), HttpHeadStatus::TooLarge},
        {"endless headers", "GET / HTTP/1.1\r\n" + QByteArray(Bound, 'a') + "\r\n\r\n", HttpHeadStatus::TooLarge},
        {"endless blank lines", QByteArray(Bound + 1, '\n').prepend("GET / HTTP/1.1\n"), HttpHeadStatus::Complete},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseHttpRequestHead(c.bytes, Bound).status, c.status) << c.name;
}

TEST(WebRoutes, OnePageOneSocketAndNothingElse)
{
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\nHost: board:8081\r\n";
    const struct {
        QByteArray head;
        WebRoute route;
    } cases[] = {
        {"GET / HTTP/1.1\r\n", WebRoute::Page},
        {"GET /?from=home HTTP/1.1\r\n", WebRoute::Page},
        {"POST / HTTP/1.1\r\n", WebRoute::MethodNotAllowed},
        {"HEAD / HTTP/1.1\r\n", WebRoute::MethodNotAllowed},
        {"GET /index.html HTTP/1.1\r\n", WebRoute::NotFound},
        {"GET //ws HTTP/1.1\r\n" + upgrade, WebRoute::NotFound},
        {"GET /R4/Get/Currentdata HTTP/1.1\r\n", WebRoute::NotFound},
        {"PUT /nothing HTTP/1.1\r\n", WebRoute::NotFound},
        {"GET /ws HTTP/1.1\r\n", WebRoute::NotFound},
        {"POST /ws HTTP/1.1\r\n" + upgrade, WebRoute::MethodNotAllowed},
        {"GET /ws HTTP/1.1\r\n" + upgrade, WebRoute::WebSocket},
        {"GET /ws HTTP/1.1\r\n" + upgrade + "Origin: http://board:8081\r\n", WebRoute::WebSocket},
        {"GET /ws HTTP/1.1\r\n" + upgrade + "Origin: http://evil.example\r\n", WebRoute::CrossOrigin},
        {"GET /ws HTTP/1.1\r\n" + upgrade + "Origin: http://board:8082\r\n", WebRoute::CrossOrigin},
        {"GET /ws HTTP/1.1\r\n" + upgrade + "Origin: null\r\n", WebRoute::CrossOrigin},
    };
    for (const auto& c : cases) {
        const HttpHeadParse parsed = parseHttpRequestHead(c.head + "\r\n", 1024);
        ASSERT_EQ(parsed.status, HttpHeadStatus::Complete) << c.head.constData();
        EXPECT_EQ(routeWebRequest(parsed.head), c.route) << c.head.constData();
    }
}

TEST(WebRoutes, PlainAnswersSayWhatTheyAre)
{
    EXPECT_EQ(plainResponse(404), "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain; charset=utf-8\r\n"
                                  "Content-Length: 14\r\nConnection: close\r\n\r\n404 Not Found\n");
    EXPECT_TRUE(plainResponse(405).contains("\r\nAllow: GET\r\n"));
    const QByteArray page = pageResponse("<p>x</p>");
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"));
    EXPECT_TRUE(page.endsWith("Content-Length: 8\r\nConnection: close\r\n\r\n<p>x</p>"));
}

} // namespace
