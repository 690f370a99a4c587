#pragma once
// Plays one file at a time, through the audio library ("ZBplayer",
// LibraryStream) or an external mplayer ("Mplayer", MplayerProcess). For most
// formats mplayer is first asked, without sound, for the decoder, rate, tags
// and length; the engine is chosen from its answers (engineForDecoder).

#include "mediahost/core/HostTimings.h"
#include "mediahost/core/Records.h"
#include "mediahost/media/EngineChoice.h"
#include "mediahost/media/LibraryStream.h"
#include "mediahost/media/MplayerProcess.h"

#include <QObject>
#include <QTimer>

class Player : public QObject {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr, PlayerTimings timings = {});
    ~Player() override;

    // The file by the bytes of its path (names need not be UTF-8).
    void SetFilePath(const QByteArray& path, const QString& suffix);
    void Play();
    bool Initialize() { return stream_.initialize(); }
    // Frees the library stream; `all` closes the library's output too.
    void killzbPlayer(bool all);
    // The library lets go of the file: its stream, its tag query and a
    // pending start of the external player (a frozen process stays).
    void releaseFile();

    void Playing_pos();
    void Playing_percent_pos();
    // Before the external player has started, it starts there instead.
    void Playing_Setpos(int seconds);
    void Playing_Fastback(int);
    void Playing_Fastforward(int);
    void mplayerStop();
    void PlayeringProgress(float seconds);
    void SetVolume(int v) { stream_.setVolume(v); }

    // Stops (SIGSTOP) the external player's own process, when one runs; a
    // frozen process is not killed before the next one starts.
    void freeze() { mplayer_.freeze(); }
    bool isFrozen() const { return mplayer_.isFrozen(); }

    bool isPlaying() const { return playing_; }
    void setPlaying(bool playing) { playing_ = playing; }
    PlayerEngine engine() const { return engine_; }
    void setEngine(PlayerEngine engine) { engine_ = engine; }
    QString playerName() const { return engineName(engine_); }
    const QByteArray& path() const { return path_; }
    quint32 stream() const { return stream_.handle(); }
    qint32 totalSeconds() const { return totalSeconds_; }
    // Process id of the current mplayer (tag query or playing); 0 when none runs.
    qint64 mplayerPid() const { return mplayer_.pid(); }
    // Length and position of the library stream in seconds; -1 without one.
    double streamLength() const { return stream_.length(); }
    double streamPosition() const { return stream_.position(); }
    bool setStreamPosition(double seconds) { return stream_.setPosition(seconds); }
    bool isStreamActive() const { return stream_.isActive(); }
    // The library stream was started and has stopped on its own: its data
    // has ended, whatever length its header declared.
    bool hasStreamStopped() const { return stream_.hasStopped(); }
    bool hasStreamStarted() const { return stream_.hasStarted(); }
    // The library stream's DSD details: artist, first comment and DSD rate.
    DsdDetails dsdDetails() const { return stream_.dsdDetails(); }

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
    void update_Time();
    void ParseID3_Time();

private:
    void StartPlaying();
    void AnalysisID3(const QByteArray& path);
    void takeTagAnswer(const MplayerAnswer& answer);
    void tagQueryEnded();
    void externalEnded();
    // sendSonginformation when there is something to play, cannotPlay otherwise.
    void reportOpened();
    Songinformation currentInfo() const;

    LibraryStream stream_;
    MplayerProcess mplayer_;
    QString bitrate_;
    QString decoder_;
    QString sampleRate_;
    QString extra_;
    QString album_;
    QString artist_;
    PlayerEngine engine_ = PlayerEngine::None;
    QString suffix_;
    qint32 totalSeconds_ = 0;
    QTimer startTimer_;
    QTimer tagTimer_;
    bool playing_ = false;
    QByteArray path_;
    int externalStartSeconds_ = 0; // where the external player is to start
    PlayerEngine lastEngine_ = PlayerEngine::None; // of the previous file
};
