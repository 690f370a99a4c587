/*
 * Opens one file at a time and decides whether the audio library's stream or an external mplayer
 * process plays it. SetFilePath clears what was learned about the previous file, opens a library
 * stream at once for mp3, DSD, APE and FLAC, and, for every suffix but DSD, starts an mplayer tag
 * query. The query's answers fill the song details. The sample-rate answer ends the query and
 * calls StartPlaying; a tag timeout or the query process ending early goes through ParseID3_Time
 * instead. StartPlaying picks the engine with engineForDecoder and reports through
 * sendSonginformation or cannotPlay.
 */
#include "mediahost/media/Player.h"

#include "mediahost/media/FileTypeLabels.h"

#include <QDebug>

#include <utility>

Player::Player(QObject* parent, PlayerTimings timings) : QObject(parent)
{
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(timings.startDelayMs);
    connect(&startTimer_, &QTimer::timeout, this, &Player::update_Time);
    // Not single-shot, but ParseID3_Time, the slot it fires, stops it first, so each query times
    // out at most once.
    tagTimer_.setInterval(timings.tagTimeoutMs);
    connect(&tagTimer_, &QTimer::timeout, this, &Player::ParseID3_Time);
    // Query answers go to takeTagAnswer; position answers of a playing mplayer are passed on
    // unchanged as this object's signals.
    connect(&mplayer_, &MplayerProcess::answered, this, &Player::takeTagAnswer);
    connect(&mplayer_, &MplayerProcess::queryEnded, this, &Player::tagQueryEnded);
    connect(&mplayer_, &MplayerProcess::timePosition, this, &Player::sendSongTime);
    connect(&mplayer_, &MplayerProcess::percentPosition, this, &Player::sendSongPos);
    connect(&mplayer_, &MplayerProcess::exited, this, &Player::externalEnded);
}

Player::~Player() { mplayer_.kill(); }

// ---- opening a file ---------------------------------------------------------------

void Player::SetFilePath(const QByteArray& path, const QString& suffix)
{
    path_ = path;
    suffix_ = suffix;
    externalStartSeconds_ = 0;
    // Nothing learned about the previous file may show for this one.
    bitrate_.clear();
    decoder_.clear();
    sampleRate_.clear();
    album_.clear();
    artist_.clear();
    totalSeconds_ = 0;
    // DSD files get no tag query: their details come from the stream itself, and they are reported
    // at once.
    const bool dsd = suffix == QLatin1String("dsf") || suffix == QLatin1String("dff");
    if (!dsd)
        AnalysisID3(path);
    // mp3 opens a stream but neither reports nor sets lastEngine_; the query's answers still
    // decide the engine in StartPlaying.
    if (suffix == QLatin1String("mp3")) {
        stream_.open(StreamKind::Plain, path_);
        engine_ = PlayerEngine::Library;
    } else if (dsd) {
        // With no query for DSD, this is what ends an mplayer left from the previous file.
        mplayer_.kill();
        stream_.open(StreamKind::Dsd, path_);
        decoder_ = QStringLiteral("ffdsd");
        engine_ = lastEngine_ = PlayerEngine::Library;
        reportOpened();
    } else if (suffix == QLatin1String("ape") || suffix == QLatin1String("flac")) {
        stream_.open(suffix == QLatin1String("ape") ? StreamKind::Ape : StreamKind::Flac, path_);
        engine_ = lastEngine_ = PlayerEngine::Library;
    }
}

void Player::killzbPlayer(bool all)
{
    if (all)
        stream_.freeAll();
    else
        stream_.free();
}

void Player::releaseFile()
{
    killzbPlayer(false);
    // Stopping both timers keeps a late tag timeout or a pending external start from acting on the
    // released file.
    tagTimer_.stop();
    startTimer_.stop();
    mplayer_.release();
}

// ---- the tag query ----------------------------------------------------------------

void Player::AnalysisID3(const QByteArray& path)
{
    mplayer_.query(path, suffix_);
    // Started before any command is sent, so a query that never answers the sample rate still ends
    // through ParseID3_Time.
    tagTimer_.start();
    // The sample rate is asked last because its answer ends the query and starts playback.
    for (const char* query : {"get_time_length\n", "get_percent_pos\n", "get_audio_bitrate\n", "get_audio_codec\n",
                              "get_meta_album\n", "get_meta_artist\n", "get_audio_samples\n"})
        mplayer_.send(query);
}

void Player::takeTagAnswer(const MplayerAnswer& answer)
{
    switch (answer.kind) {
    case MplayerAnswerKind::AudioCodec:
        decoder_ = answer.text;
        if (decoder_ != canonicalDecoder(decoder_)) {
            qDebug() << "decoder" << decoder_ << "taken as" << canonicalDecoder(decoder_);
            decoder_ = canonicalDecoder(decoder_);
        }
        break;
    case MplayerAnswerKind::AudioSamples:
        // Stopping the timer first keeps ParseID3_Time from running for the same query after
        // playback has begun.
        tagTimer_.stop();
        sampleRate_ = answer.text;
        mplayer_.endQuery();
        StartPlaying();
        break;
    case MplayerAnswerKind::AudioBitrate: bitrate_ = answer.text; break;
    case MplayerAnswerKind::MetaAlbum: album_ = answer.text; break;
    case MplayerAnswerKind::MetaArtist: artist_ = answer.text; break;
    case MplayerAnswerKind::Author: album_ = answer.text; break;
    // The answer's number is truncated to whole seconds.
    case MplayerAnswerKind::Length: totalSeconds_ = qint32(answer.number); break;
    default: break;
    }
}

void Player::tagQueryEnded()
{
    qDebug() << "mplayer ended without the sample rate of" << path_;
    // Handled like a timeout: whatever answers came are all there will be.
    ParseID3_Time();
}

void Player::ParseID3_Time()
{
    tagTimer_.stop();
    mplayer_.endQuery();
    // A wav file has no stream from SetFilePath, so it is opened here as plain and given fixed
    // details in place of the query's.
    if (suffix_ == QLatin1String("wav")) {
        stream_.open(StreamKind::Plain, path_);
        decoder_ = QStringLiteral("pcm");
        sampleRate_ = QStringLiteral("48000 Hz");
        album_ = artist_ = bitrate_ = QStringLiteral("zembla");
        engine_ = lastEngine_ = PlayerEngine::Library;
        reportOpened();
        return;
    }
    // The stream opened by suffix plays without the query's answers.
    if (stream_.handle())
        StartPlaying();
    else
        reportOpened();
}

// ---- choosing the engine ----------------------------------------------------------

void Player::StartPlaying()
{
    // The choice carries the engine and, for the library, an optional stream kind; a library
    // choice without a kind leaves engine_ and the open stream as they were.
    const EngineChoice choice = engineForDecoder(decoder_, suffix_);
    if (choice.engine == PlayerEngine::External) {
        // The library's output is freed only on a switch to mplayer; two mplayer files in a row
        // skip it.
        if (lastEngine_ != PlayerEngine::External)
            killzbPlayer(true);
        startTimer_.start();
        engine_ = PlayerEngine::External;
    } else if (choice.stream) {
        if (*choice.stream == StreamKind::Plain)
            qDebug() << "PCMdecoder";
        stream_.open(*choice.stream, path_);
        engine_ = PlayerEngine::Library;
    }
    lastEngine_ = engine_;
    // The external engine has no stream handle, so reportOpened would emit cannotPlay; the details
    // are sent directly.
    if (choice.engine == PlayerEngine::External)
        emit sendSonginformation(currentInfo());
    else
        reportOpened();
}

void Player::reportOpened()
{
    if (stream_.handle()) {
        emit sendSonginformation(currentInfo());
        return;
    }
    qDebug() << "cannot play" << path_;
    emit cannotPlay();
}

// ---- the external player ----------------------------------------------------------

void Player::update_Time()
{
    startTimer_.stop();
    // The kept start second is handed over and reset to 0, so the next external start begins at
    // the file's start unless a seek comes first.
    if (!path_.isEmpty())
        mplayer_.play(path_, suffix_, std::exchange(externalStartSeconds_, 0));
}

void Player::externalEnded()
{
    qDebug() << "mplayer has ended" << path_;
    emit externalPlayerExited();
}

void Player::Playing_pos() { mplayer_.send("get_time_pos\n"); }
void Player::Playing_percent_pos() { mplayer_.send("get_percent_pos\n"); }
void Player::Playing_Setpos(int seconds)
{
    // A seek written before the playing process runs would reach the tag
    // query, or nobody.
    if (startTimer_.isActive()) {
        externalStartSeconds_ = seconds;
        return;
    }
    mplayer_.seekTo(seconds);
}
// mplayer's relative seek command: 2 seconds back, or 1 forward, from the current position.
void Player::Playing_Fastback(int) { mplayer_.send("seek -2 0\n"); }
void Player::Playing_Fastforward(int) { mplayer_.send("seek +1 0\n"); }
void Player::mplayerStop() { mplayer_.pause(); }

// ---- running ------------------------------------------------------------------------

void Player::Play()
{
    // Play toggles: when not playing, the current engine resumes; when playing, it pauses.
    if (!playing_) {
        if (engine_ == PlayerEngine::Library)
            stream_.resume();
        else if (engine_ == PlayerEngine::External)
            mplayer_.resume();
    } else if (engine_ == PlayerEngine::Library) {
        stream_.pause();
    } else {
        // Without an engine the pause still goes to whatever mplayer runs.
        mplayer_.pause();
    }
    // Flips even when no engine resumed, so the next call pauses.
    playing_ = !playing_;
}

void Player::PlayeringProgress(float seconds)
{
    if (!stream_.handle())
        return;
    // Moves back by `seconds`, clamped at the start: at 3.0 s, stepping back 5 gives 0.
    const double position = stream_.position() - double(seconds);
    stream_.setPosition(qMax(0.0, position));
}

Songinformation Player::currentInfo() const
{
    return Songinformation{bitrate_, decoder_, sampleRate_, extra_, album_, artist_, engineName(engine_), suffix_,
                           totalSeconds_};
}
