/*
 * Plays a test signal generated by the audio library. Before a signal is created, the output is
 * reopened at the request's rate, if it gives one. A single-shot renewal timer must be restarted
 * through renew, or expired is emitted. ownRate_ records whether the output was opened at a
 * request's rate, so that stop and the next play free it and it returns to the shared rate.
 * running_ tracks pausing apart from whether a stream exists.
 */
#include "mediahost/media/TestSignalPlayer.h"

#include "mediahost/audio/zembla.h"
#include "mediahost/media/LibraryStream.h"

#include <QDebug>

TestSignalPlayer::TestSignalPlayer(int renewalMs, QObject* parent) : QObject(parent)
{
    renewal_.setSingleShot(true);
    renewal_.setInterval(renewalMs);
    // Expiry only emits the signal; the listener is expected to call stop.
    connect(&renewal_, &QTimer::timeout, this, [this] {
        qDebug() << "test signal not renewed";
        emit expired();
    });
}

TestSignalPlayer::~TestSignalPlayer() { stop(); }

bool TestSignalPlayer::play(const TestSignalRequest& request)
{
    // The old stream is freed before the output that carries it.
    freeStream();
    // A rate asked for reopens the output at it; the next signal or file
    // without one reopens it at its own.
    if (request.rate || ownRate_)
        BASS_Free();
    ownRate_ = request.rate != 0;
    request_ = request;
    if (!LibraryStream::initializeOutput(ownRate_ ? request.rate : LibraryStream::OutputRate)) {
        stop();
        return false;
    }
    // Any kind other than Pink plays a sweep.
    const DWORD kind = request.kind == TestSignalRequest::Kind::Pink ? ZEMBLA_TESTSIGNAL_PINK : ZEMBLA_TESTSIGNAL_SWEEP;
    stream_ = ZEMBLA_StreamCreateTestSignal(kind, 0, float(request.seconds), float(request.levelDbfs), 0);
    if (!stream_ || !BASS_ChannelPlay(stream_, 0)) {
        qDebug() << "test signal cannot be played, error" << BASS_ErrorGetCode();
        stop();
        return false;
    }
    running_ = true;
    // The renewal timer runs only once the signal plays.
    renewal_.start();
    return true;
}

void TestSignalPlayer::renew()
{
    if (isActive())
        renewal_.start();
}

void TestSignalPlayer::stop()
{
    renewal_.stop();
    freeStream();
    // An output opened at the shared rate stays open for the music.
    if (ownRate_)
        BASS_Free();
    ownRate_ = false;
    running_ = false;
}

void TestSignalPlayer::freeStream()
{
    if (stream_)
        BASS_StreamFree(stream_);
    stream_ = 0;
}

void TestSignalPlayer::toggle()
{
    if (!isActive())
        return;
    // A signal whose samples have ended has nothing to pause or resume.
    if (running_)
        BASS_ChannelPause(stream_);
    else
        BASS_ChannelPlay(stream_, 0);
    running_ = !running_;
}

int TestSignalPlayer::position() const
{
    const QWORD bytes = BASS_ChannelGetPosition(stream_, ZEMBLA_POS_BYTE);
    // A position of -1 reads as 0; whole seconds, truncated.
    return bytes == QWORD(-1) ? 0 : int(BASS_ChannelBytes2Seconds(stream_, bytes));
}

int TestSignalPlayer::length() const
{
    const QWORD bytes = BASS_ChannelGetLength(stream_, ZEMBLA_POS_BYTE);
    // Rounded rather than truncated: 9.6 s gives 10.
    return bytes == QWORD(-1) ? 0 : int(BASS_ChannelBytes2Seconds(stream_, bytes) + 0.5);
}

QString TestSignalPlayer::kindName(TestSignalRequest::Kind kind)
{
    return kind == TestSignalRequest::Kind::Pink ? QStringLiteral("pink") : QStringLiteral("sweep");
}

QString TestSignalPlayer::title(const TestSignalRequest& request)
{
    const bool pink = request.kind == TestSignalRequest::Kind::Pink;
    // A pink request of 30 s at -20 dBFS reads "Test signal: pink noise 30 s -20 dBFS RMS"; a
    // sweep has no " RMS".
    return QStringLiteral("Test signal: %1 %2 s %3 dBFS%4")
        .arg(pink ? QStringLiteral("pink noise") : QStringLiteral("sweep"))
        .arg(request.seconds)
        .arg(request.levelDbfs)
        .arg(pink ? QStringLiteral(" RMS") : QString());
}
