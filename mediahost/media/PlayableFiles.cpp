/*
 * Decides which files count as playable from their suffix, and lists one folder's subfolders and
 * playable files as browser entries, folders first, each with its full path.
 */
#include "mediahost/media/PlayableFiles.h"

#include <QDir>
#include <QFileInfo>

const QStringList& playableSuffixes()
{
    // The match is case-sensitive, so only these spellings count: "MP3" and "mp3" match, but "Mp3"
    // does not.
    static const QStringList suffixes{
        "wma", "aif", "Wma", "m4a", "MP3", "aiff", "ogg", "mp3",
        "dsf", "dff", "ape", "flac", "wav", "dts", "aac", "ac3"};
    return suffixes;
}

QString playableSuffixOf(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QStringRef suffix = fileName.midRef(dot + 1);
    for (const QString& playable : playableSuffixes())
        if (suffix == playable)
            return playable;
    return {};
}

QVector<BriwserFileInfo> listMediaFolder(const QString& folder)
{
    QVector<BriwserFileInfo> entries;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return entries;
    QString base = folder;
    // Trailing slashes are trimmed but a lone "/" is kept, so "/music//" gives the prefix
    // "/music/" and "/" gives "/".
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString prefix = base == QLatin1String("/") ? base : base + QLatin1Char('/');
    // QDir::Name without IgnoreCase/LocaleAware compares code units.
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo& info : infos) {
        const bool isFolder = info.isDir();
        // Folders are always kept; files are kept only when their suffix is in the playable list.
        if (!isFolder && playableSuffixOf(info.fileName()).isNull())
            continue;
        entries.append(BriwserFileInfo{!isFolder, info.fileName(), prefix + info.fileName()});
    }
    return entries;
}
