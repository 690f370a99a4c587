#pragma once
// USB storage as the library sees it: a change under /dev asks for a scan
// (lsblk, then mount for the labels), and each scan is compared with the
// devices known so far. Removed devices are reported before added ones, all
// before the new list is kept.

#include "mediahost/core/HostTimings.h"
#include "mediahost/core/Records.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

class LinuxTool;

class StorageMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxMountRetries = 10;

    explicit StorageMonitor(const LibraryTimings& timings, QObject* parent = nullptr);
    ~StorageMonitor() override;

    const QList<Deviceinformation>& devices() const { return devices_; }
    bool isMounted(const QString& uuid) const;
    QString labelOf(const QString& uuid) const;
    bool isScanning() const { return scanTool_ != nullptr; }
    quint8 mountRetries() const { return mountRetries_; }

public slots:
    // A scan after the enumeration delay.
    void refreshUSBdeviceList();
    // A scan now; one asked for while one runs follows it.
    void updateUSBdeviceList();

signals:
    // While these two are delivered, devices() is still the list before the scan.
    void deviceRemoved(Deviceinformation device);
    void deviceAdded(Deviceinformation device);
    // After every applied scan, changed or not.
    void devicesScanned(QList<Deviceinformation> devices);
    // A scan has ended (a scan asked for meanwhile has started).
    void storageScanned();

private slots:
    void enumerationtiming();
    void Losetiontiming();

private:
    void finishScan(const QStringList& lsblkLines, const QString& mountOutput);
    void applyScan(const QStringList& lsblkLines, const QString& mountOutput);

    const LibraryTimings timings_;
    QFileSystemWatcher watcher_;
    QTimer enumerationTimer_;
    QTimer mountWaitTimer_;
    LinuxTool* scanTool_ = nullptr;
    bool rescanWanted_ = false;
    quint8 mountRetries_ = 0;
    QList<Deviceinformation> devices_;
};
