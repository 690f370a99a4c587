#pragma once
// The serial folder browser: an entry list, pages of 7 and a cursor. The DSP
// link and the panel link each keep one in their BrowseSession.

#include "mediahost/core/HostOptions.h"
#include "mediahost/core/Records.h"

#include <QList>
#include <QVector>

#include <optional>

// One page as both links send it.
struct BrowserPage {
    quint32 lastPage = 0;
    quint32 page = 0;
    quint8 cursor = 0;
    quint8 depth = 0;
    QVector<BriwserFileInfo> entries; // names already cut to 40 code units; no paths
};

class FolderBrowser {
public:
    static constexpr int PageSize = 7;
    static constexpr int MaxNameUnits = 40;
    // The cursor a "previous page" shows (past the page's last row).
    static constexpr int CursorAfterPageBack = 9;

    explicit FolderBrowser(const QString& deviceRoot = DefaultMediaRoot);

    // Where storage devices are mounted; going up to level 0 lists them.
    void setDeviceRoot(const QString& root) { deviceRoot_ = root; }
    const QString& deviceRoot() const { return deviceRoot_; }

    // ScanFileDier: list the folder that `p` names up to its last "/". A
    // missing or empty folder (or one without playable entries) changes
    // nothing; returns whether the list was replaced.
    bool listFolder(const QString& p);
    // ShowGroupdata.
    void showPage(int page, int cursor);
    // separationGroup: show the page holding the first entry named `name`.
    void locate(const QString& name);
    // Previous page (shows it with cursor 9, page 0 stays) / next page.
    void pageBack();
    void pageForward();
    // Entry k of the shown page, if k is below the page's entry count.
    std::optional<BriwserFileInfo> shownEntry(int k) const;

    // Going up to `level` along the "/"-parts of `along`: the target folder
    // (as many parts of `along` as the device root has, then one more part
    // per level; level 0 is the device root).
    QString upTarget(const QString& along, int level) const;
    // Lists `target` (the device list when it is the device root) and locates
    // the next-to-last part of `browsePath`, the folder that was browsed.
    void goUpTo(const QString& target, const QString& browsePath,
                const QList<Deviceinformation>& devices);

    const QVector<BriwserFileInfo>& entries() const { return entries_; }
    BrowserPage page() const;
    int pageIndex() const { return page_; }
    int cursor() const { return cursor_; }
    int shownCount() const { return count_; }

private:
    // Parts of `path` below the device root, less one: a file directly in a
    // device's root has depth 1.
    int depthOf(const QString& path) const;

    QString deviceRoot_;
    QVector<BriwserFileInfo> entries_;
    int page_ = 0;
    int lastPage_ = 0;
    int cursor_ = 0;
    int count_ = 0;
    int depth_ = 0;
    QVector<BriwserFileInfo> cache_;
};
