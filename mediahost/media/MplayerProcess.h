#pragma once
// The external player's engine: one mplayer process at a time, driven by its
// slave protocol. It is either the silent query of a file's decoder, rate,
// tags and length, or the process playing the file.

#include "mediahost/media/MplayerAnswer.h"
#include "mediahost/media/PlaybackEngine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

class MplayerProcess : public QObject, public PlaybackEngine {
    Q_OBJECT
public:
    explicit MplayerProcess(QObject* parent = nullptr);
    ~MplayerProcess() override;

    // Starts the query of `path`, without sound; its answers follow as answered().
    void query(const QByteArray& path, const QString& suffix);
    // Starts playing `path`, from `startSeconds` on.
    void play(const QByteArray& path, const QString& suffix, int startSeconds = 0);
    // A line of the slave protocol, when a process runs.
    void send(const QByteArray& command);

    // Kills the process and waits for it.
    void kill();
    // The query has all it asked for, or gave up: its process is killed.
    void endQuery();
    // The file is let go of: the process is killed unless frozen.
    void release();
    // Stops (SIGSTOP) the process when one runs; a frozen process is not
    // killed before the next one starts.
    void freeze();
    bool isFrozen() const { return frozen_; }
    // 0 when none runs.
    qint64 pid() const { return process_ ? process_->processId() : 0; }

    // mplayer's "pause" pauses and continues alike.
    void resume() override { send("pause\n"); }
    void pause() override { send("pause\n"); }
    void seekTo(int seconds) override;

signals:
    // An answer of the query, in the order printed.
    void answered(MplayerAnswer answer);
    // The query's process ended, or could not start, before endQuery().
    void queryEnded();
    // Position answers of the playing process: seconds, percent of the length.
    void timePosition(int seconds);
    void percentPosition(int percent);
    // The playing process ended on its own (not killed, not frozen).
    void exited();

private:
    // `ended` runs when the process exits or cannot start, unless killed first.
    void start(const QByteArray& path, const QStringList& options, const QString& suffix,
               void (MplayerProcess::*reader)(QProcess*), void (MplayerProcess::*ended)(QProcess*));
    QString nameForMplayer(const QByteArray& path, const QString& suffix);
    QList<MplayerAnswer> answersOf(QProcess* source, bool log);
    void readQuery(QProcess* source);
    void queryProcessEnded(QProcess* source);
    void readPlaying(QProcess* source);
    void playingProcessEnded(QProcess* source);
    // Before a new process starts: the previous one killed, a frozen one without waiting.
    void endPrevious();

    const QString mplayerPath_ = QStringLiteral("/usr/bin/mplayer");
    QPointer<QProcess> process_;
    // Links with plain names to files whose names mplayer would print badly,
    // or that are no text a command line can carry.
    std::unique_ptr<QTemporaryDir> links_;
    bool frozen_ = false;
};
