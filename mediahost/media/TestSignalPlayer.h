#pragma once
// A test signal played through the audio library in place of music, while
// the tuner measures the car. It lasts until it is stopped or is not renewed
// in time; its samples may end before that, leaving silence, so that the
// music does not cut in between two sweeps of one measurement.

#include "mediahost/core/TestSignalRequest.h"

#include <QObject>
#include <QTimer>

class TestSignalPlayer : public QObject {
    Q_OBJECT
public:
    // Without a renewal for `renewalMs` the signal expires.
    explicit TestSignalPlayer(int renewalMs, QObject* parent = nullptr);
    ~TestSignalPlayer() override;

    bool isActive() const { return stream_ != 0; }
    const TestSignalRequest& request() const { return request_; }
    // Plays the signal from its start (another one playing is replaced);
    // false when the library cannot, and then nothing plays.
    bool play(const TestSignalRequest& request);
    void renew();
    // Ends the signal; the output goes back to its own rate.
    void stop();

    // Running, not paused by the play rule.
    bool isRunning() const { return isActive() && running_; }
    void toggle();

    // Seconds of the signal played, and its length.
    int position() const;
    int length() const;

    // What the panel and the remote show while it plays.
    static QString title(const TestSignalRequest& request);
    static QString kindName(TestSignalRequest::Kind kind);

signals:
    // Not renewed in time: whoever plays it ends it.
    void expired();

private:
    void freeStream();

    TestSignalRequest request_;
    quint32 stream_ = 0;
    bool running_ = false;
    bool ownRate_ = false; // the output was opened at the request's rate
    QTimer renewal_;
};
