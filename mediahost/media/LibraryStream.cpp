/*
 * Wraps one playback stream of the BASS library and the library's shared output device. The first
 * open() brings the output up through initializeOutput, each later open() frees the previous
 * stream before creating one with the decoder chosen by StreamKind, and freeAll() closes the
 * output as well. Playback, position and volume calls all act on the single handle in stream_.
 * started_ records whether resume() has succeeded on the current stream, and hasStarted and
 * hasStopped build on it.
 */
#include "mediahost/media/LibraryStream.h"

#include "mediahost/audio/zembla.h"

#include <QDebug>

#include <cmath>

namespace {

constexpr DWORD kDsdStreamType = 0x11700;
constexpr DWORD kDsdRateAttribute = 0x14001;
constexpr DWORD kDsdArtistTag = 0x13000;
constexpr DWORD kDsdFirstCommentTag = 0x13100;
constexpr DWORD kVolumeAttribute = 2;
constexpr float kDbFactor = 8.685889f;

} // namespace

LibraryStream::LibraryStream() { setVolume(0); }

LibraryStream::~LibraryStream()
{
    if (stream_)
        BASS_StreamFree(stream_);
}

bool LibraryStream::initializeOutput(int rate)
{
    // Only the upper half of the version word is compared; a mismatch is logged and initialization
    // still goes on.
    if (BASS_GetVersion() >> 16 != 0x0204)
        qDebug() << QStringLiteral("An incorrect version of BASS was loaded");
    if (BASS_Init(-1, DWORD(rate), 0, nullptr, nullptr))
        return true;
    // The output stays up between files; only a real failure is news.
    if (BASS_ErrorGetCode() == ZEMBLA_ERROR_ALREADY)
        return true;
    qDebug() << QStringLiteral("Can't initialize device");
    return false;
}

void LibraryStream::open(StreamKind kind, const QByteArray& path)
{
    // stream_ is 0 both before the first open and after a failed one, so initialization is tried
    // again in that case; initializeOutput reports an output that is already up as success.
    if (!stream_) {
        qDebug() << "ZemblaIinit";
        initialize();
    } else {
        free();
    }
    // Reset so hasStarted stays false until resume() succeeds on the new stream.
    started_ = false;
    const char* f = path.constData();
    switch (kind) {
    case StreamKind::Plain: stream_ = BASS_StreamCreateFile(0, f, 0, 0, 0); break;
    case StreamKind::Dsd: stream_ = BASS_DSD_StreamCreateFile(0, f, 0, 0, 0, 44100); break;
    case StreamKind::Flac: stream_ = BASS_FLAC_StreamCreateFile(0, f, 0, 0, 0); break;
    case StreamKind::Ape: stream_ = BASS_APE_StreamCreateFile(0, f, 0, 0, 0); break;
    case StreamKind::Aac: stream_ = BASS_AAC_StreamCreateFile(0, f, 0, 0, 0); break;
    case StreamKind::Mp4: stream_ = BASS_MP4_StreamCreateFile(0, f, 0, 0, 0); break;
    case StreamKind::Ac3: stream_ = BASS_AC3_StreamCreateFile(0, f, 0, 0, 0); break;
    }
    if (!stream_)
        qDebug() << "no stream for" << path << "error" << BASS_ErrorGetCode();
}

void LibraryStream::free()
{
    if (!stream_)
        return;
    BASS_StreamFree(stream_);
    stream_ = 0;
}

void LibraryStream::freeAll()
{
    BASS_Free();
    // BASS_Free releases the streams together with the output, so the handle is only cleared here.
    stream_ = 0;
}

void LibraryStream::resume()
{
    if (BASS_ChannelPlay(stream_, 0))
        started_ = true;
    else
        qDebug() << QString::number(BASS_ErrorGetCode());
}

void LibraryStream::pause() { BASS_ChannelPause(stream_); }

double LibraryStream::length() const
{
    const QWORD bytes = BASS_ChannelGetLength(stream_, 0);
    // BASS's -1 failure value, for example with no stream, is passed on as -1 rather than
    // converted to seconds.
    return bytes == QWORD(-1) ? -1 : BASS_ChannelBytes2Seconds(stream_, bytes);
}

double LibraryStream::position() const
{
    const QWORD bytes = BASS_ChannelGetPosition(stream_, 0);
    return bytes == QWORD(-1) ? -1 : BASS_ChannelBytes2Seconds(stream_, bytes);
}

bool LibraryStream::setPosition(double seconds)
{
    return BASS_ChannelSetPosition(stream_, BASS_ChannelSeconds2Bytes(stream_, seconds), 0);
}

bool LibraryStream::isActive() const { return BASS_ChannelIsActive(stream_) != 0; }

DsdDetails LibraryStream::dsdDetails() const
{
    DsdDetails details;
    BASS_CHANNELINFO info{};
    // Anything but a readable DSD stream leaves every field at its default.
    if (!stream_ || !BASS_ChannelGetInfo(stream_, &info) || info.ctype != kDsdStreamType)
        return details;
    details.isDsd = true;
    details.artist = QString::fromUtf8(BASS_ChannelGetTags(stream_, kDsdArtistTag));
    details.firstComment = QString::fromUtf8(BASS_ChannelGetTags(stream_, kDsdFirstCommentTag));
    float rate = 0;
    if (BASS_ChannelGetAttribute(stream_, kDsdRateAttribute, &rate))
        details.dsdRate = rate;
    return details;
}

void LibraryStream::setVolume(int v)
{
    // v = 0 gives exp(0) / 1000 = 0.001; each step of v multiplies the level by the same factor.
    BASS_ChannelSetAttribute(stream_, kVolumeAttribute, float(std::exp(v / kDbFactor) / 1000.0));
}
