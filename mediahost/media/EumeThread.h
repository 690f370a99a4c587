#pragma once
// The worker that walks newly mounted storage and reports the playable files.
// MusicBox appends jobs from the main thread; the worker takes them until the
// queue is empty. Queue and `stopped` flag are guarded by one mutex, and a job
// added while the worker is finishing restarts it, so no device is left
// unwalked.
//
// Files go out in batches: a queued signal per file cost the main thread more
// than the walk itself. A device's first files go at once (they start the
// first sound), later ones every MaxBatchFiles files or MaxBatchMs, whichever
// comes first, and the rest before the device's end is reported.

#include "mediahost/core/Records.h"

#include <QThread>
#include <QVector>

#include <chrono>
#include <mutex>

class EumeThread : public QThread {
    Q_OBJECT
public:
    static constexpr int MaxBatchFiles = 512;
    static constexpr int MaxBatchMs = 20;

    using QThread::QThread;
    ~EumeThread() override;

    // Main thread: queue a device and start the worker if it is stopped.
    void addJob(const devInfo& job);
    // True while the worker is not running.
    bool getStop() const;

signals:
    // Playable files in walking order, the next batch of the device being walked.
    void sendmediaInfo(QVector<MediaObjectInfo> files);
    // The queue is empty; `uuid` is the last device walked.
    void sendEumOver(QString uuid);

protected:
    void run() override;

private:
    // Files found and not yet sent.
    struct Batch {
        QVector<MediaObjectInfo> files;
        bool anySent = false;
        std::chrono::steady_clock::time_point sentAt;
    };
    // The folder by its bytes (names need not be UTF-8), `folder` its text.
    // False once the worker is being destroyed.
    bool FindFile(const QByteArray& folderBytes, const QString& folder, const QString& uuid, Batch& batch);
    void sendWhenDue(Batch& batch);
    // The only places a signal leaves the worker: ThreadSanitizer shows Qt's
    // queued hand-over under the caller of a signal, and tests/tsan-qt.supp
    // names these two frames for it.
    void send(Batch& batch);
    void sendOver(const QString& uuid);
    bool isQuitting() const;

    mutable std::mutex mutex_; // a standard mutex, so thread checkers see it
    QVector<devInfo> queue_;
    bool stopped_ = true;
    bool quitting_ = false;
};
