/*
 * Filters the media list by a case-sensitive substring of each entry's file name, keeping list
 * order.
 */
#include "mediahost/media/MediaSearch.h"

QVector<MediaObjectInfo> searchMediaList(const QVector<MediaObjectInfo>& mediaList, const QString& text)
{
    QVector<MediaObjectInfo> found;
    for (const MediaObjectInfo& entry : mediaList) {
        if (entry.fileName.contains(text, Qt::CaseSensitive))
            found.append(entry);
    }
    return found;
}
