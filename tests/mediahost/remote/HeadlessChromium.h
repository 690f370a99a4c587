#pragma once
// Debian's chromium, headless, driven over its DevTools protocol on a
// WebSocket: a real browser for the web remote's page in tests and benchmarks.

#include <QJsonObject>
#include <QPointF>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>

#include <optional>

class HeadlessChromium {
public:
    static constexpr const char* Program = "/usr/bin/chromium";

    HeadlessChromium();
    ~HeadlessChromium();

    // Started with one blank page of `width` x `height` CSS pixels; the reason when not.
    bool start(int width, int height, QString* error);

    // One protocol command on the page; its result, or nothing on an error or timeout.
    std::optional<QJsonObject> call(const QString& method, const QJsonObject& params = {});
    bool navigate(const QString& url);
    // The value of a script expression on the page (null on failure).
    QJsonValue evaluate(const QString& expression);
    // The text of the element with that id (empty when there is none).
    QString text(const QString& elementId);
    // A real press and release of the mouse at the middle of the element with that id.
    bool click(const QString& elementId);
    // One real mouse event of the left button ("mousePressed", "mouseMoved",
    // "mouseReleased") at a point of the viewport.
    bool mouse(const char* type, QPointF at);
    // Where the thumb of the range input with that id stands at `value`.
    QPointF sliderPoint(const QString& elementId, int value);
    // A real press and release of a key ("ArrowLeft" and its Windows key code 37).
    bool key(const char* name, int code);
    // `text` as a script's string literal.
    static QString literal(const QString& text);
    QByteArray screenshotPng();

private:
    QTemporaryDir profile_;
    QProcess process_;
    QWebSocket page_;
    QList<QJsonObject> received_;
    int nextId_ = 1;
};
