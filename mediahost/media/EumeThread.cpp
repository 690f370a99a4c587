#include "mediahost/media/EumeThread.h"

#include "mediahost/browse/PlayableFiles.h"

#include <QFile>

#include <filesystem>

namespace {

bool isSymLink(const QByteArray& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(path.toStdString(), error);
}

} // namespace

EumeThread::~EumeThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
        queue_.clear();
    }
    wait();
}

void EumeThread::addJob(const devInfo& job)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.append(job);
        if (!stopped_)
            return; // the running worker takes it before it stops
        stopped_ = false;
    }
    // The previous run may still be returning from run(); start() would
    // ignore a thread that has not finished.
    wait();
    start();
}

bool EumeThread::getStop() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
}

void EumeThread::run()
{
    QString lastUuid;
    while (true) {
        devInfo job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.isEmpty()) {
                stopped_ = true;
                return;
            }
            job = queue_.first();
        }
        if (!job.mountPoint.isEmpty() && !job.uuid.isEmpty()) {
            Batch batch;
            if (FindFile(QFile::encodeName(job.mountPoint), job.mountPoint, job.uuid, batch))
                send(batch);
        }
        lastUuid = job.uuid;
        bool emptied;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!queue_.isEmpty())
                queue_.removeFirst();
            emptied = queue_.isEmpty();
        }
        if (emptied)
            sendOver(lastUuid);
    }
}

bool EumeThread::isQuitting() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return quitting_;
}

bool EumeThread::FindFile(const QByteArray& folderBytes, const QString& folder, const QString& uuid, Batch& batch)
{
    if (isQuitting())
        return false;
    const QVector<BriwserFileInfo> entries = listMediaFolder(folderBytes, folder);
    // Sub-folders come first, so the files of this folder follow all of theirs.
    for (const BriwserFileInfo& entry : entries) {
        if (entry.isFile) {
            batch.files.append(
                MediaObjectInfo{entry.name, entry.path, playableSuffixOf(entry.name), uuid, entry.pathBytes});
        } else if (!isSymLink(entry.pathBytes)) {
            // A linked folder may lead back up the tree; real sticks have none.
            if (!FindFile(entry.pathBytes, entry.path, uuid, batch))
                return false;
        }
    }
    sendWhenDue(batch);
    return true;
}

void EumeThread::sendWhenDue(Batch& batch)
{
    if (batch.files.isEmpty())
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!batch.anySent || batch.files.size() >= MaxBatchFiles || now - batch.sentAt >= std::chrono::milliseconds(MaxBatchMs))
        send(batch);
}

void EumeThread::send(Batch& batch)
{
    if (batch.files.isEmpty())
        return;
    emit sendmediaInfo(batch.files);
    batch.files = QVector<MediaObjectInfo>();
    batch.files.reserve(MaxBatchFiles);
    batch.anySent = true;
    batch.sentAt = std::chrono::steady_clock::now();
}

void EumeThread::sendOver(const QString& uuid)
{
    emit sendEumOver(uuid);
}
