#include "HeadlessChromium.h"

#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>

#include <algorithm>

namespace {

// What headless chromium needs to run as root on a machine without a
// display, a GPU or a network, and to stay quiet about it.
const QStringList browserFlags = {
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-extensions", "--disable-dev-shm-usage", "--hide-scrollbars", "--mute-audio",
    "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
};

// The body of a plain GET on the DevTools port.
QByteArray httpGet(quint16 port, const QByteArray& path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(WaitMs))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\nConnection: close\r\n\r\n");
    // Read to the end of the body its head announces: the browser keeps the
    // connection open, whatever the request asked.
    QByteArray all;
    const auto complete = [&all] {
        const int body = all.indexOf("\r\n\r\n");
        if (body < 0)
            return false;
        const QRegularExpressionMatch length =
            QRegularExpression(QStringLiteral("(?i)\r\ncontent-length: *(\\d+)")).match(QString::fromLatin1(all.left(body)));
        return length.hasMatch() && all.size() - body - 4 >= length.captured(1).toInt();
    };
    while (!complete() && socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(WaitMs))
        all += socket.readAll();
    all += socket.readAll();
    const int body = all.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : all.mid(body + 4);
}

} // namespace

HeadlessChromium::HeadlessChromium()
{
    QObject::connect(&page_, &QWebSocket::textMessageReceived,
                     [this](const QString& text) { received_.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
}

HeadlessChromium::~HeadlessChromium()
{
    page_.abort();
    // Asked to end, the browser takes its helper processes with it; killed,
    // they live on and write into the profile after it is removed.
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
}

bool HeadlessChromium::start(int width, int height, QString* error)
{
    if (!QFile::exists(QLatin1String(Program))) {
        *error = QStringLiteral("%1 is missing: run scripts/install-deps").arg(QLatin1String(Program));
        return false;
    }
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QLatin1String(Program), browserFlags + QStringList{
        "--user-data-dir=" + profile_.path(), QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
        "about:blank"});
    if (!process_.waitForStarted(WaitMs)) {
        *error = QStringLiteral("chromium does not start: ") + process_.errorString();
        return false;
    }
    // The browser writes its DevTools port into the profile once it listens.
    // Looked at afresh each time: a QFile made before the file exists keeps telling of no file.
    QFile portFile(profile_.path() + "/DevToolsActivePort");
    if (!waitFor([&] { return QFileInfo(portFile.fileName()).size() > 0; })) {
        *error = QStringLiteral("chromium opened no DevTools port");
        return false;
    }
    portFile.open(QIODevice::ReadOnly);
    const quint16 port = quint16(portFile.readLine().trimmed().toUInt());
    QString pageSocket;
    for (const QJsonValue& target : QJsonDocument::fromJson(httpGet(port, "/json/list")).array())
        if (target.toObject().value("type").toString() == QLatin1String("page"))
            pageSocket = target.toObject().value("webSocketDebuggerUrl").toString();
    if (pageSocket.isEmpty()) {
        *error = QStringLiteral("chromium shows no page");
        return false;
    }
    page_.open(QUrl(pageSocket));
    if (!waitFor([&] { return page_.state() == QAbstractSocket::ConnectedState; })) {
        *error = QStringLiteral("cannot reach the page over DevTools: ") + page_.errorString();
        return false;
    }
    const QJsonObject metrics{{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", true}};
    if (!call("Emulation.setDeviceMetricsOverride", metrics) || !call("Page.enable")) {
        *error = QStringLiteral("chromium refuses the phone's viewport");
        return false;
    }
    return true;
}

std::optional<QJsonObject> HeadlessChromium::call(const QString& method, const QJsonObject& params)
{
    const int id = nextId_++;
    page_.sendTextMessage(QString::fromUtf8(
        QJsonDocument(QJsonObject{{"id", id}, {"method", method}, {"params", params}}).toJson(QJsonDocument::Compact)));
    std::optional<QJsonObject> answer;
    waitFor([&] {
        for (int i = 0; i < received_.size(); ++i)
            if (received_.at(i).value("id").toInt() == id) {
                answer = received_.takeAt(i);
                return true;
            }
        return false;
    });
    // Events are not waited for by anyone.
    received_.erase(std::remove_if(received_.begin(), received_.end(),
                                   [](const QJsonObject& m) { return !m.contains("id"); }),
                    received_.end());
    if (!answer || answer->contains("error"))
        return std::nullopt;
    return answer->value("result").toObject();
}

bool HeadlessChromium::navigate(const QString& url)
{
    const std::optional<QJsonObject> result = call("Page.navigate", {{"url", url}});
    return result && !result->contains("errorText");
}

QJsonValue HeadlessChromium::evaluate(const QString& expression)
{
    const std::optional<QJsonObject> result =
        call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    if (!result || result->contains("exceptionDetails"))
        return QJsonValue::Null;
    return result->value("result").toObject().value("value");
}

QString HeadlessChromium::text(const QString& elementId)
{
    return evaluate(QStringLiteral("document.getElementById(%1)?.textContent ?? ''").arg(literal(elementId))).toString();
}

bool HeadlessChromium::click(const QString& elementId)
{
    const QJsonObject box = evaluate(QStringLiteral(
        "(() => { const e = document.getElementById(%1); e.scrollIntoView({block: 'center'});"
        " const r = e.getBoundingClientRect();"
        " return {x: r.x + r.width / 2, y: r.y + r.height / 2}; })()").arg(literal(elementId))).toObject();
    if (box.isEmpty())
        return false;
    const QPointF at(box.value("x").toDouble(), box.value("y").toDouble());
    return mouse("mousePressed", at) && mouse("mouseReleased", at);
}

bool HeadlessChromium::mouse(const char* type, QPointF at)
{
    return bool(call("Input.dispatchMouseEvent",
                     {{"type", type}, {"x", at.x()}, {"y", at.y()}, {"button", "left"}, {"clickCount", 1}}));
}

QPointF HeadlessChromium::sliderPoint(const QString& elementId, int value)
{
    // The thumb's centre runs from 8 px inside one end of the track to 8 px inside the other.
    const QJsonObject point = evaluate(QStringLiteral(
        "(() => { const e = document.getElementById(%1), r = e.getBoundingClientRect();"
        " const share = (%2 - e.min) / (e.max - e.min);"
        " return {x: r.x + 8 + (r.width - 16) * share, y: r.y + r.height / 2}; })()")
        .arg(literal(elementId), QString::number(value))).toObject();
    return {point.value("x").toDouble(), point.value("y").toDouble()};
}

bool HeadlessChromium::key(const char* name, int code)
{
    for (const char* type : {"rawKeyDown", "keyUp"})
        if (!call("Input.dispatchKeyEvent", {{"type", type}, {"key", name}, {"code", name}, {"windowsVirtualKeyCode", code}}))
            return false;
    return true;
}

QString HeadlessChromium::literal(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QByteArray HeadlessChromium::screenshotPng()
{
    const std::optional<QJsonObject> result = call("Page.captureScreenshot", {{"format", "png"}});
    return result ? QByteArray::fromBase64(result->value("data").toString().toLatin1()) : QByteArray();
}
