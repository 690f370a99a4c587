/*
 * Keeps the list of mounted USB storage devices. A change under /dev restarts a debounce timer.
 * The scan then runs lsblk and, when USB lines exist, mount -l for labels, both without blocking.
 * Only one scan tool exists at a time: a scan asked for during another sets rescanWanted_ and runs
 * after it. applyScan compares the new list with devices_ by mount point, emits removals, then
 * additions, and only then replaces the list.
 */
#include "mediahost/media/StorageMonitor.h"

#include "mediahost/media/LinuxCommand.h"
#include "mediahost/media/StorageScan.h"

#include <QDebug>

#include <algorithm>

namespace {

// Devices are matched by mount point, not by uuid.
int indexOfMountPoint(const QList<Deviceinformation>& list, const QString& mountPoint)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).mountPoint == mountPoint)
            return i;
    return -1;
}

} // namespace

StorageMonitor::StorageMonitor(const LibraryTimings& timings, QObject* parent)
    : QObject(parent), timings_(timings)
{
    enumerationTimer_.setSingleShot(true);
    connect(&enumerationTimer_, &QTimer::timeout, this, &StorageMonitor::enumerationtiming);
    mountWaitTimer_.setSingleShot(true);
    connect(&mountWaitTimer_, &QTimer::timeout, this, &StorageMonitor::Losetiontiming);

    // A failed watch is only logged; scans then come only from direct calls.
    if (!watcher_.addPath(QStringLiteral("/dev")))
        qDebug() << "fileSystemWatcher invalid path!";
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &StorageMonitor::refreshUSBdeviceList);
}

StorageMonitor::~StorageMonitor()
{
    delete scanTool_; // a tool still running reports to no one
}

bool StorageMonitor::isMounted(const QString& uuid) const
{
    return std::any_of(devices_.begin(), devices_.end(), [&](const Deviceinformation& d) { return d.uuid == uuid; });
}

QString StorageMonitor::labelOf(const QString& uuid) const
{
    for (const Deviceinformation& d : devices_)
        if (d.uuid == uuid)
            return d.label;
    return {};
}

// Restarting the single-shot timer turns a burst of /dev changes into one scan, run one delay
// after the last change.
void StorageMonitor::refreshUSBdeviceList() { enumerationTimer_.start(timings_.enumerationDelayMs); }

void StorageMonitor::enumerationtiming()
{
    enumerationTimer_.stop();
    updateUSBdeviceList();
}

void StorageMonitor::Losetiontiming()
{
    mountWaitTimer_.stop();
    updateUSBdeviceList();
}

// The tools run without blocking the event loop (the serial links poll every
// 20 ms).
void StorageMonitor::updateUSBdeviceList()
{
    if (scanTool_) {
        rescanWanted_ = true;
        return;
    }
    scanTool_ = new LinuxTool(this);
    connect(scanTool_, &LinuxTool::finished, this, [this](const QString& lsblk) {
        const QStringList lines = usbLsblkLines(lsblk);
        // No USB lines skips the mount step; applyScan then sees an empty list and reports every
        // known device removed.
        if (lines.isEmpty()) {
            finishScan(lines, QString());
            return;
        }
        // One mount table for every line: the labels of one scan agree.
        scanTool_->deleteLater();
        scanTool_ = new LinuxTool(this);
        connect(scanTool_, &LinuxTool::finished, this,
                [this, lines](const QString& mount) { finishScan(lines, mount); });
        scanTool_->run(QStringLiteral("mount -l"));
    });
    scanTool_->run(QStringLiteral("lsblk -f -P"));
}

void StorageMonitor::finishScan(const QStringList& lsblkLines, const QString& mountOutput)
{
    scanTool_->deleteLater();
    // Cleared before applyScan, so a scan asked for from a signal emitted there is queued rather
    // than dropped.
    scanTool_ = nullptr;
    applyScan(lsblkLines, mountOutput);
    // The queued scan starts before storageScanned is emitted.
    if (rescanWanted_) {
        rescanWanted_ = false;
        updateUSBdeviceList();
    }
    emit storageScanned();
}

void StorageMonitor::applyScan(const QStringList& lsblkLines, const QString& mountOutput)
{
    QList<Deviceinformation> found;
    for (const QString& line : lsblkLines) {
        LsblkLine parsed = parseLsblkLine(line);
        if (parsed.awaitingMount) {
            // The check comes before the increment, so the mount wait is retried 11 times; after
            // that the scan returns early. devices_ is then kept, and no device signals are
            // emitted for that scan.
            if (mountRetries_ > MaxMountRetries)
                return; // given up waiting: leave everything as it is
            mountWaitTimer_.start(timings_.mountWaitMs);
            ++mountRetries_;
        }
        // Every line's label comes from the same mount output.
        parsed.device.label = labelFromMountOutput(mountOutput, parsed.device.mountPoint);
        if (parsed.isMounted())
            found.append(parsed.device);
    }

    for (const Deviceinformation& gone : devices_) {
        if (indexOfMountPoint(found, gone.mountPoint) >= 0)
            continue;
        emit deviceRemoved(gone);
        qDebug() << gone.name + QStringLiteral("uninstall");
    }
    for (const Deviceinformation& added : found) {
        if (indexOfMountPoint(devices_, added.mountPoint) >= 0)
            continue;
        qDebug() << added.mountPoint + QStringLiteral("install");
        emit deviceAdded(added);
    }
    if (found != devices_)
        devices_ = found;
    emit devicesScanned(devices_);
}
