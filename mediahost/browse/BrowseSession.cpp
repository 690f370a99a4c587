#include "mediahost/browse/BrowseSession.h"

void BrowseSession::openAtPlaying()
{
    browser_.listFolder(playing_.filePath);
    browser_.locate(playing_.fileName);
    path_ = playing_.filePath;
}

std::optional<BriwserFileInfo> BrowseSession::select(int k)
{
    const std::optional<BriwserFileInfo> entry = browser_.shownEntry(k);
    if (entry && !entry->isFile) {
        browser_.listFolder(entry->path + QLatin1Char('/'));
        browser_.showPage(0, 0);
    }
    return entry;
}

QString BrowseSession::goUp(const QString& along, int level)
{
    const QString target = browser_.upTarget(along, level);
    browser_.goUpTo(target, path_, devices_);
    return target;
}
