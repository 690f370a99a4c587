#include "mediahost/media/Player.h"

#include "mediahost/audio/zembla.h"
#include "mediahost/media/FileTypeLabels.h"
#include "mediahost/media/MplayerAnswer.h"

#include <QDebug>

#include <cmath>

#include <signal.h>

QString engineName(PlayerEngine engine)
{
    switch (engine) {
    case PlayerEngine::Library: return QStringLiteral("ZBplayer");
    case PlayerEngine::External: return QStringLiteral("Mplayer");
    case PlayerEngine::None: break;
    }
    return QStringLiteral("NULL");
}

namespace {

// The stream kinds the library reads, by the program's own codes.
constexpr DWORD kDsdStreamType = 0x11700;
constexpr DWORD kDsdRateAttribute = 0x14001;
constexpr DWORD kDsdArtistTag = 0x13000;
constexpr DWORD kDsdFirstCommentTag = 0x13100;
constexpr DWORD kVolumeAttribute = 2;

} // namespace

Player::Player(QObject* parent, PlayerTimings timings) : QObject(parent)
{
    startTimer_.setSingleShot(true);
    startTimer_.setInterval(timings.startDelayMs);
    connect(&startTimer_, &QTimer::timeout, this, &Player::update_Time);
    tagTimer_.setInterval(timings.tagTimeoutMs);
    connect(&tagTimer_, &QTimer::timeout, this, &Player::ParseID3_Time);
    SetVolume(0);
}

Player::~Player()
{
    killProcess();
    if (stream_)
        BASS_StreamFree(stream_);
}

// ---- opening a file ---------------------------------------------------------------

void Player::SetFilePath(const QString& path, const QString& suffix)
{
    path_ = path;
    suffix_ = suffix;
    // Nothing learned about the previous file may show for this one.
    bitrate_.clear();
    decoder_.clear();
    sampleRate_.clear();
    album_.clear();
    artist_.clear();
    totalSeconds_ = 0;
    const bool dsd = suffix == QLatin1String("dsf") || suffix == QLatin1String("dff");
    if (!dsd)
        AnalysisID3(path);
    if (suffix == QLatin1String("mp3")) {
        createStream(StreamKind::Plain);
        engine_ = PlayerEngine::Library;
    } else if (dsd) {
        killProcess();
        createStream(StreamKind::Dsd);
        decoder_ = QStringLiteral("ffdsd");
        engine_ = lastEngine_ = PlayerEngine::Library;
        reportOpened();
    } else if (suffix == QLatin1String("ape") || suffix == QLatin1String("flac")) {
        createStream(suffix == QLatin1String("ape") ? StreamKind::Ape : StreamKind::Flac);
        engine_ = lastEngine_ = PlayerEngine::Library;
    }
}

bool Player::Initialize()
{
    if (BASS_GetVersion() >> 16 != 0x0204)
        Error(QStringLiteral("An incorrect version of BASS was loaded"));
    if (BASS_Init(-1, 44100, 0, nullptr, nullptr))
        return true;
    // The output stays up between files; only a real failure is news.
    if (BASS_ErrorGetCode() == ZEMBLA_ERROR_ALREADY)
        return true;
    Error(QStringLiteral("Can't initialize device"));
    return false;
}

void Player::createStream(StreamKind kind)
{
    if (!stream_) {
        qDebug() << "ZemblaIinit";
        Initialize();
    } else {
        BASS_StreamFree(stream_); // one stream at a time
        stream_ = 0;
    }
    streamStarted_ = false;
    const QByteArray file = path_.toLocal8Bit();
    const char* f = file.constData();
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
        Error(QStringLiteral("no stream for %1 (error %2)").arg(path_).arg(BASS_ErrorGetCode()));
}

void Player::killzbPlayer(bool all)
{
    if (all) {
        BASS_Free();
        stream_ = 0;
    } else if (stream_) {
        BASS_StreamFree(stream_);
        stream_ = 0; // a freed handle is never used again
    }
}

void Player::releaseFile()
{
    killzbPlayer(false);
    tagTimer_.stop();
    startTimer_.stop();
    if (!frozen_)
        killProcess();
}

// ---- the tag query ----------------------------------------------------------------

void Player::startMplayer(const QStringList& arguments, void (Player::*reader)(),
                          void (Player::*ended)(QProcess*))
{
    QProcess* p = new QProcess(this);
    process_ = p;
    QStringList args = arguments;
    args[0] = nameForMplayer(args[0]);
    p->setProcessChannelMode(QProcess::MergedChannels);
    connect(p, &QProcess::readyRead, this, reader);
    connect(p, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, [this, p, ended] { (this->*ended)(p); });
    connect(p, &QProcess::errorOccurred, this, [this, p, ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            (this->*ended)(p);
    });
    p->start(mplayerPath_, args);
}

// mplayer prints the name of the file it opens; a name with a line break in it
// would put lines of the name's own making among its answers.
QString Player::nameForMplayer(const QString& path)
{
    if (!path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')))
        return path;
    if (!links_)
        links_ = std::make_unique<QTemporaryDir>();
    const QString link = links_->filePath(QStringLiteral("file.") + suffix_);
    QFile::remove(link);
    if (!links_->isValid() || !QFile::link(path, link))
        return path;
    return link;
}

void Player::endPreviousProcess()
{
    if (!frozen_ || !process_) {
        killProcess();
        return;
    }
    // Stopped for its pulled stick: SIGKILL ends it even stopped, and it is
    // not waited for, since it may hang on the vanished device. Left alone it
    // would stay stopped for the life of the program, one for every pull.
    QProcess* old = process_;
    process_ = nullptr;
    frozen_ = false;
    old->disconnect(this);
    connect(old, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), old, &QObject::deleteLater);
    old->kill();
}

void Player::killProcess()
{
    if (!process_)
        return;
    QProcess* old = process_;
    process_ = nullptr;
    old->disconnect(this);
    old->kill();
    old->waitForFinished(1000);
    old->deleteLater();
}

QList<MplayerAnswer> Player::answersOf(QProcess* source, bool log)
{
    QList<MplayerAnswer> answers;
    while (source && source == process_ && source->canReadLine()) {
        QString line = QString::fromLocal8Bit(source->readLine());
        line.chop(line.endsWith(QLatin1Char('\n')) ? 1 : 0);
        if (log)
            qDebug() << line;
        answers.append(parseMplayerAnswer(line));
    }
    return answers;
}

void Player::AnalysisID3(const QString& path)
{
    endPreviousProcess();
    startMplayer({path, "-slave", "-quiet", "-zoom", "-vo", "null", "-ao", "null"}, &Player::dataReceive,
                 &Player::tagQueryEnded);
    tagTimer_.start();
    for (const char* query : {"get_time_length\n", "get_percent_pos\n", "get_audio_bitrate\n", "get_audio_codec\n",
                              "get_meta_album\n", "get_meta_artist\n", "get_audio_samples\n"})
        sendCommand(query);
}

void Player::dataReceive() { takeTagAnswers(qobject_cast<QProcess*>(sender())); }

void Player::takeTagAnswers(QProcess* source)
{
    for (const MplayerAnswer& answer : answersOf(source, true)) {
        if (source != process_)
            return; // the samples answer has ended the query
        takeTagAnswer(answer);
    }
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
        tagTimer_.stop();
        sampleRate_ = answer.text;
        killProcess();
        frozen_ = false;
        StartPlaying();
        break;
    case MplayerAnswerKind::AudioBitrate: bitrate_ = answer.text; break;
    case MplayerAnswerKind::MetaAlbum: album_ = answer.text; break;
    case MplayerAnswerKind::MetaArtist: artist_ = answer.text; break;
    case MplayerAnswerKind::Author: album_ = answer.text; break;
    case MplayerAnswerKind::Length: totalSeconds_ = qint32(answer.number); break;
    default: break;
    }
}

void Player::tagQueryEnded(QProcess* source)
{
    takeTagAnswers(source);
    if (source != process_)
        return;
    qDebug() << "mplayer ended without the sample rate of" << path_;
    ParseID3_Time();
}

void Player::ParseID3_Time()
{
    tagTimer_.stop();
    killProcess();
    frozen_ = false;
    if (suffix_ == QLatin1String("wav")) {
        createStream(StreamKind::Plain);
        decoder_ = QStringLiteral("pcm");
        sampleRate_ = QStringLiteral("48000 Hz");
        album_ = artist_ = bitrate_ = QStringLiteral("zembla");
        engine_ = lastEngine_ = PlayerEngine::Library;
        reportOpened();
        return;
    }
    // The stream opened by suffix plays without the query's answers.
    if (stream_)
        StartPlaying();
    else
        reportOpened();
}

// ---- choosing the engine ----------------------------------------------------------

Player::EngineChoice Player::engineFor(const QString& decoder, const QString& suffix) const
{
    struct Row {
        const char* decoder;
        QStringList suffixes; // empty: any
        EngineChoice choice;
    };
    static const QVector<Row> rows{
        {"ffaac", {"aac"}, {PlayerEngine::Library, StreamKind::Aac}},
        {"ffaac", {"m4a"}, {PlayerEngine::Library, StreamKind::Mp4}},
        {"ffaac", {}, {}},
        {"ffdca", {}, {PlayerEngine::External, std::nullopt}},
        {"ffac3", {}, {PlayerEngine::Library, StreamKind::Ac3}},
        {"pcm", {"wav"}, {PlayerEngine::Library, StreamKind::Plain}},
        {"pcm", {"aiff", "MP3", "aif"}, {PlayerEngine::External, std::nullopt}},
        {"ffmp3float", {"m4a", "wav"}, {PlayerEngine::External, std::nullopt}},
        {"ffvorbis", {}, {PlayerEngine::External, std::nullopt}},
        {"ffwmall", {}, {PlayerEngine::External, std::nullopt}},
        {"ffwmav2", {}, {PlayerEngine::External, std::nullopt}},
        {"ffalac", {}, {PlayerEngine::External, std::nullopt}},
    };
    for (const Row& row : rows) {
        if (decoder == QLatin1String(row.decoder) && (row.suffixes.isEmpty() || row.suffixes.contains(suffix)))
            return row.choice;
    }
    return {};
}

void Player::StartPlaying()
{
    const EngineChoice choice = engineFor(decoder_, suffix_);
    if (choice.engine == PlayerEngine::External) {
        if (lastEngine_ != PlayerEngine::External)
            killzbPlayer(true);
        startTimer_.start();
        engine_ = PlayerEngine::External;
    } else if (choice.stream) {
        if (*choice.stream == StreamKind::Plain)
            qDebug() << "PCMdecoder";
        createStream(*choice.stream);
        engine_ = PlayerEngine::Library;
    }
    lastEngine_ = engine_;
    if (choice.engine == PlayerEngine::External)
        emit sendSonginformation(currentInfo());
    else
        reportOpened();
}

void Player::reportOpened()
{
    if (stream_) {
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
    if (!path_.isEmpty())
        mplayerPlaying(path_);
}

void Player::mplayerPlaying(const QString& path)
{
    endPreviousProcess();
    startMplayer({path, "-slave", "-quiet", "-zoom", "-vo", "null"}, &Player::PlayingdataReceive,
                 &Player::playingProcessEnded);
    frozen_ = false;
}

void Player::playingProcessEnded(QProcess* source)
{
    // A killed process was disconnected first; a superseded frozen one is not ours.
    if (source != process_ || frozen_)
        return;
    qDebug() << "mplayer has ended" << path_;
    emit externalPlayerExited();
}

void Player::PlayingdataReceive()
{
    for (const MplayerAnswer& answer : answersOf(qobject_cast<QProcess*>(sender()), false)) {
        if (answer.kind == MplayerAnswerKind::TimePosition)
            emit sendSongTime(int(answer.number));
        else if (answer.kind == MplayerAnswerKind::PercentPosition)
            emit sendSongPos(int(answer.number));
    }
}

void Player::freeze()
{
    if (!process_ || process_->state() != QProcess::Running)
        return;
    // Our own process: another mplayer on the machine is none of our business.
    if (::kill(pid_t(process_->processId()), SIGSTOP) != 0) {
        qDebug() << "cannot stop mplayer" << process_->processId();
        return;
    }
    frozen_ = true;
}

void Player::sendCommand(const QByteArray& command)
{
    if (!process_)
        return;
    qDebug() << "mplayer <-" << command.trimmed();
    process_->write(command);
}

void Player::Playing_pos() { sendCommand("get_time_pos\n"); }
void Player::Playing_percent_pos() { sendCommand("get_percent_pos\n"); }
void Player::Playing_Setpos(int seconds) { sendCommand(QStringLiteral("seek %1 2\n").arg(seconds).toLatin1()); }
void Player::Playing_Fastback(int) { sendCommand("seek -2 0\n"); }
void Player::Playing_Fastforward(int) { sendCommand("seek +1 0\n"); }
void Player::mplayerStop() { sendCommand("pause\n"); }

// ---- running ------------------------------------------------------------------------

void Player::Play()
{
    const bool library = engine_ == PlayerEngine::Library;
    if (!playing_) {
        if (library) {
            if (BASS_ChannelPlay(stream_, 0))
                streamStarted_ = true;
            else
                Error(QString::number(BASS_ErrorGetCode()));
        } else if (engine_ == PlayerEngine::External) {
            mplayerStop();
        }
    } else if (library) {
        BASS_ChannelPause(stream_);
    } else {
        mplayerStop();
    }
    playing_ = !playing_;
}

void Player::PlayeringProgress(float seconds)
{
    if (!stream_)
        return;
    const double position = streamPosition() - double(seconds);
    setStreamPosition(qMax(0.0, position));
}

void Player::SetVolume(int v)
{
    BASS_ChannelSetAttribute(stream_, kVolumeAttribute, float(std::exp(v / dbFactor_) / 1000.0));
}

void Player::Error(const QString& text) { qDebug() << text; }

double Player::streamLength() const
{
    const QWORD bytes = BASS_ChannelGetLength(stream_, 0);
    return bytes == QWORD(-1) ? -1 : BASS_ChannelBytes2Seconds(stream_, bytes);
}

double Player::streamPosition() const
{
    const QWORD bytes = BASS_ChannelGetPosition(stream_, 0);
    return bytes == QWORD(-1) ? -1 : BASS_ChannelBytes2Seconds(stream_, bytes);
}

bool Player::setStreamPosition(double seconds)
{
    return BASS_ChannelSetPosition(stream_, BASS_ChannelSeconds2Bytes(stream_, seconds), 0);
}

bool Player::isStreamActive() const { return BASS_ChannelIsActive(stream_) != 0; }

bool Player::hasStreamStopped() const { return stream_ && streamStarted_ && !isStreamActive(); }

Player::DsdDetails Player::dsdDetails() const
{
    DsdDetails details;
    BASS_CHANNELINFO info{};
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

Songinformation Player::currentInfo() const
{
    return Songinformation{bitrate_, decoder_, sampleRate_, extra_, album_, artist_, engineName(engine_), suffix_,
                           totalSeconds_};
}
