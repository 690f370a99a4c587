// The web remote on loopback: the page's size and time to serve, the time
// from opening the page in headless chromium to the first state shown, and
// how long a track change takes to reach a page's socket and the page itself.

#include "mediahost/remote/QHttpServer.h"
#include "mediahost/remote/WebRemote.h"
#include "tests/mediahost/remote/HeadlessChromium.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QWebSocket>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

namespace {

// The command server and the web remote on their own thread, as busy as
// mediahost's event loop would be with them alone, so that the measuring
// side's polling adds nothing to what is measured.
class Remote {
public:
    Remote()
    {
        thread_.start();
        QMetaObject::invokeMethod(&context_, [this] {
            commands_ = new QHttpServer(QStringLiteral("/run/media"));
            web_ = new WebRemote(*commands_, QStringLiteral("/run/media"), commands_);
            commands_->setField(QStringLiteral("Currentlyname"), QStringLiteral("01 Opening.flac"));
            commands_->setField(QStringLiteral("Totaltime"), 245);
            web_->listen(QHostAddress::LocalHost, 0);
            port_ = web_->serverPort();
        }, Qt::BlockingQueuedConnection);
    }
    ~Remote()
    {
        QMetaObject::invokeMethod(&context_, [this] { delete commands_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    quint16 port() const { return port_; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(port_); }
    // What the library does when a new file starts.
    void changeTrack(const QString& name)
    {
        QMetaObject::invokeMethod(&context_, [this, name] { commands_->setField(QStringLiteral("Currentlyname"), name); });
    }
    int openPages()
    {
        int pages = 0;
        QMetaObject::invokeMethod(&context_, [&] { pages = web_->openPages(); }, Qt::BlockingQueuedConnection);
        return pages;
    }
    QByteArray page()
    {
        QByteArray page;
        QMetaObject::invokeMethod(&context_, [&] { page = web_->page(); }, Qt::BlockingQueuedConnection);
        return page;
    }

private:
    QThread thread_;
    QObject context_;
    QHttpServer* commands_ = nullptr;
    WebRemote* web_ = nullptr;
    quint16 port_ = 0;
    bool moved_ = (context_.moveToThread(&thread_), true);
};

// Polls far finer than the tests' waitFor.
bool runUntil(const std::function<bool()>& condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double epochMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

void ServePage(benchmark::State& state)
{
    Remote remote;
    for (auto _ : state) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, remote.port());
        socket.write("GET / HTTP/1.1\r\nHost: board\r\n\r\n");
        QByteArray received;
        if (!runUntil([&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            }))
            state.SkipWithError("no page");
    }
    state.counters["page_bytes"] = remote.page().size();
}
BENCHMARK(ServePage)->UseRealTime()->Unit(benchmark::kMillisecond);

std::unique_ptr<HeadlessChromium> startBrowser(benchmark::State& state)
{
    auto browser = std::make_unique<HeadlessChromium>();
    QString error;
    if (!browser->start(390, 844, &error)) {
        state.SkipWithError(qPrintable(error));
        return nullptr;
    }
    return browser;
}

// From the start of navigation to the first state drawn, as the page's own clock says.
void OpenToFirstState(benchmark::State& state)
{
    Remote remote;
    auto browser = startBrowser(state);
    if (!browser)
        return;
    for (auto _ : state) {
        browser->navigate(QStringLiteral("about:blank"));
        browser->navigate(remote.url());
        QJsonValue shown;
        if (!waitFor([&] { return (shown = browser->evaluate("remoteTiming.firstState")).isDouble(); }, 10000)) {
            state.SkipWithError("no state shown");
            break;
        }
        state.SetIterationTime(shown.toDouble() / 1000);
    }
}
BENCHMARK(OpenToFirstState)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// From the library's new file to the page showing it.
void PushToPage(benchmark::State& state)
{
    Remote remote;
    auto browser = startBrowser(state);
    if (!browser)
        return;
    browser->navigate(remote.url());
    waitFor([&] { return browser->evaluate("remoteTiming.firstState").isDouble(); }, 10000);
    int track = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("%1 Next.flac").arg(++track);
        const double changed = epochMs();
        remote.changeTrack(name);
        if (!waitFor([&] { return browser->evaluate("document.getElementById('name').textContent").toString() == name; },
                     10000)) {
            state.SkipWithError("not shown");
            break;
        }
        state.SetIterationTime((browser->evaluate("remoteTiming.lastState").toDouble() - changed) / 1000);
    }
}
BENCHMARK(PushToPage)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// From the library's new file to a page's socket receiving it.
void PushToSocket(benchmark::State& state)
{
    Remote remote;
    QWebSocket page;
    int received = 0;
    QObject::connect(&page, &QWebSocket::textMessageReceived, [&] { ++received; });
    page.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(remote.port())));
    if (!waitFor([&] { return remote.openPages() == 1; }, 5000)) {
        state.SkipWithError("no socket");
        return;
    }
    int track = 0;
    for (auto _ : state) {
        const int before = received;
        QElapsedTimer clock;
        clock.start();
        remote.changeTrack(QString::number(++track));
        runUntil([&] { return received > before; });
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(PushToSocket)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
