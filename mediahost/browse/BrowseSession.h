#pragma once
// One serial link's browsing: its folder browser, the path it is browsing,
// the playing file it opens at and the devices it goes up to. Both links keep
// one; they differ only in where selecting and going up leave the path.

#include "mediahost/browse/FolderBrowser.h"
#include "mediahost/core/Records.h"

#include <QList>

#include <optional>

class BrowseSession {
public:
    explicit BrowseSession(const QString& deviceRoot = DefaultMediaRoot) : browser_(deviceRoot) {}

    void setDeviceRoot(const QString& root) { browser_.setDeviceRoot(root); }
    const QList<Deviceinformation>& devices() const { return devices_; }
    void setDevices(const QList<Deviceinformation>& devices) { devices_ = devices; }
    const MediaObjectInfo& playing() const { return playing_; }
    void setPlaying(const MediaObjectInfo& file) { playing_ = file; }
    const QString& path() const { return path_; }
    void setPath(const QString& path) { path_ = path; }

    FolderBrowser& browser() { return browser_; }
    const FolderBrowser& browser() const { return browser_; }

    // The playing file's folder, at the page that shows the file; the path
    // becomes the file's.
    void openAtPlaying();
    // Entry k of the shown page; a folder is listed from its first page, the
    // path left for the link to set.
    std::optional<BriwserFileInfo> select(int k);
    // Goes up `level` along `along` and lists the target, locating the folder
    // the path was in; returns the target.
    QString goUp(const QString& along, int level);

private:
    FolderBrowser browser_;
    QString path_;
    MediaObjectInfo playing_;
    QList<Deviceinformation> devices_;
};
