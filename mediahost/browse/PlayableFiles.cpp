#include "mediahost/browse/PlayableFiles.h"

#include "mediahost/browse/FileNameText.h"
#include "mediahost/browse/LocalPath.h"

#include <algorithm>
#include <filesystem>

const QStringList& playableSuffixes()
{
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
    return listMediaFolder(localPathOf(folder), folder);
}

QVector<BriwserFileInfo> listMediaFolder(const QByteArray& folderBytes, const QString& folder)
{
    namespace fs = std::filesystem;
    QVector<BriwserFileInfo> entries;
    if (folder.isEmpty())
        return entries;
    QString base = folder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString prefix = base == QLatin1String("/") ? base : base + QLatin1Char('/');

    // The standard iterator keeps the type each entry came with, so only
    // links cost a look-up; a folder that is missing or unreadable lists nothing.
    std::error_code error;
    fs::directory_iterator it(folderBytes.toStdString(), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string& path = it->path().native();
        const std::size_t nameAt = path.rfind('/') + 1;
        if (nameAt >= path.size() || path[nameAt] == '.')
            continue; // hidden
        std::error_code typeError;
        // Like QDir: links count as what they point to, and anything that
        // is neither a folder nor a file (a broken link, a device) is left out.
        const bool isFolder = it->is_directory(typeError);
        if (!isFolder && !it->is_regular_file(typeError))
            continue;
        const QString text = readableFileName(QByteArray(path.c_str() + nameAt));
        if (!isFolder && playableSuffixOf(text).isNull())
            continue;
        entries.append(BriwserFileInfo{!isFolder, text, prefix + text, QByteArray::fromStdString(path)});
    }
    // Sub-folders first, then by name, case-sensitive by code unit.
    std::sort(entries.begin(), entries.end(), [](const BriwserFileInfo& a, const BriwserFileInfo& b) {
        return a.isFile != b.isFile ? !a.isFile : a.name < b.name;
    });
    return entries;
}
