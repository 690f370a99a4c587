#pragma once
// Plays one file at a time, through libzembla ("ZBplayer") or an external
// mplayer driven by its slave protocol ("Mplayer"). For most formats mplayer
// is first asked, without sound, for the decoder, rate, tags and length; the
// engine is chosen from its answers.

#include "mediahost/core/HostTimings.h"
#include "mediahost/core/Records.h"
#include "mediahost/media/MplayerAnswer.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

// Which engine plays the current file.
enum class PlayerEngine { None, Library, External };
// The engine's name as logged and reported: "NULL", "ZBplayer", "Mplayer".
QString engineName(PlayerEngine engine);

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr, PlayerTimings timings = {});
    ~Player() override;

    void SetFilePath(const QString& path, const QString& suffix);
    void Play();
    bool Initialize();
    void killzbPlayer(bool all);
    // The library lets go of the file: its stream, its tag query and a
    // pending start of the external player (a frozen process stays).
    void releaseFile();

    void Playing_pos();
    void Playing_percent_pos();
    void Playing_Setpos(int seconds);
    void Playing_Fastback(int);
    void Playing_Fastforward(int);
    void mplayerStop();
    void PlayeringProgress(float seconds);
    void SetVolume(int v);
    void Error(const QString& text);

    // Stops (SIGSTOP) the external player's own process, when one runs; a
    // frozen process is not killed before the next one starts.
    void freeze();
    bool isFrozen() const { return frozen_; }

    bool isPlaying() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    PlayerEngine engine() const { return engine_; }
    void setEngine(PlayerEngine engine) { engine_ = engine; }
    QString playerName() const { return engineName(engine_); }
    const QString& path() const { return path_; }
    quint32 stream() const { return stream_; }
    qint32 totalSeconds() const { return totalSeconds_; }
    // Process id of the current mplayer (tag query or playing); 0 when none runs.
    qint64 mplayerPid() const { return process_ ? process_->processId() : 0; }
    // Length and position of the library stream in seconds; -1 without one.
    double streamLength() const;
    double streamPosition() const;
    bool setStreamPosition(double seconds);
    bool isStreamActive() const;
    // The library stream was started and has stopped on its own: its data
    // has ended, whatever length its header declared.
    bool hasStreamStopped() const;
    bool hasStreamStarted() const { return stream_ && streamStarted_; }
    // The library stream's DSD details: artist, first comment and DSD rate.
    struct DsdDetails {
        bool isDsd = false;
        QString artist;
        QString firstComment;
        double dsdRate = 0;
    };
    DsdDetails dsdDetails() const;

signals:
    void sendSonginformation(Songinformation info);
    // Position answers of the external player: percent of the length, seconds.
    void sendSongPos(int percent);
    void sendSongTime(int seconds);
    // The file cannot be played at all (no stream, no engine); nothing was reported for it.
    void cannotPlay();
    // The external player's process ended on its own (not killed, not frozen):
    // the file has ended, whatever its last position answer said.
    void externalPlayerExited();

private slots:
    void dataReceive();
    void PlayingdataReceive();
    void update_Time();
    void ParseID3_Time();

private:
    enum class StreamKind { Plain, Dsd, Flac, Ape, Aac, Mp4, Ac3 };
    // The engine choice of a decoder and suffix: the external player, a new
    // library stream, or neither (the stream opened by suffix, if any, stays).
    struct EngineChoice {
        PlayerEngine engine = PlayerEngine::None;
        std::optional<StreamKind> stream;
    };
    EngineChoice engineFor(const QString& decoder, const QString& suffix) const;
    void createStream(StreamKind kind);
    void StartPlaying();
    void AnalysisID3(const QString& path);
    void mplayerPlaying(const QString& path);
    // `ended` runs when the process exits or cannot start, unless killed first.
    void startMplayer(const QStringList& arguments, void (Player::*reader)(), void (Player::*ended)(QProcess*));
    QString nameForMplayer(const QString& path);
    QList<MplayerAnswer> answersOf(QProcess* source, bool log);
    void takeTagAnswers(QProcess* source);
    void takeTagAnswer(const MplayerAnswer& answer);
    void tagQueryEnded(QProcess* source);
    void playingProcessEnded(QProcess* source);
    // sendSonginformation when there is something to play, cannotPlay otherwise.
    void reportOpened();
    void killProcess();
    // Before a new mplayer starts: the previous one killed, a frozen one without waiting.
    void endPreviousProcess();
    void sendCommand(const QByteArray& command);
    Songinformation currentInfo() const;

    const float dbFactor_ = 8.685889f;
    const QString mplayerPath_ = QStringLiteral("/usr/bin/mplayer");
    QString bitrate_;
    QString decoder_;
    QString sampleRate_;
    QString extra_;
    QString album_;
    QString artist_;
    PlayerEngine engine_ = PlayerEngine::None;
    QString suffix_;
    qint32 totalSeconds_ = 0;
    QPointer<QProcess> process_;
    // Links with plain names to files whose names mplayer would print badly.
    std::unique_ptr<QTemporaryDir> links_;
    QTimer startTimer_;
    QTimer tagTimer_;
    bool playing_ = false;
    QString path_;
    quint32 stream_ = 0;
    bool streamStarted_ = false;
    bool frozen_ = false;
    PlayerEngine lastEngine_ = PlayerEngine::None; // of the previous file
};
