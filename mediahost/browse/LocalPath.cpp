#include "mediahost/browse/LocalPath.h"

#include "mediahost/browse/FileNameText.h"

#include <QFile>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

bool exists(const QByteArray& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path.toStdString(), error));
}

QByteArray joined(const QByteArray& folder, const QByteArray& name)
{
    return folder.isEmpty() || folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The entries of `folder` shown as `part`, other than `asWritten`.
QList<QByteArray> entriesShownAs(const QByteArray& folder, const QString& part, const QByteArray& asWritten)
{
    QList<QByteArray> found;
    std::error_code error;
    fs::directory_iterator it(folder.isEmpty() ? std::string(".") : folder.toStdString(), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const QByteArray name = QByteArray::fromStdString(it->path().filename().native());
        if (name != asWritten && readableFileName(name) == part)
            found.append(joined(folder, name));
    }
    return found;
}

// Parts from `next` on, below `folder`. The part as written is tried first;
// a folder of the same text in another character set may still be the one
// that holds the rest.
std::optional<QByteArray> resolve(const QByteArray& folder, const QStringList& parts, int next)
{
    if (next == parts.size())
        return folder;
    const QByteArray name = QFile::encodeName(parts.at(next));
    const QByteArray asWritten = joined(folder, name);
    if (exists(asWritten))
        if (std::optional<QByteArray> found = resolve(asWritten, parts, next + 1))
            return found;
    for (const QByteArray& shownAlike : entriesShownAs(folder, parts.at(next), name))
        if (std::optional<QByteArray> found = resolve(shownAlike, parts, next + 1))
            return found;
    return std::nullopt;
}

} // namespace

QByteArray localPathOf(const QString& shown)
{
    const QByteArray plain = QFile::encodeName(shown);
    if (shown.isEmpty() || exists(plain))
        return plain;
    const QByteArray start = shown.startsWith(QLatin1Char('/')) ? QByteArray("/") : QByteArray();
    const std::optional<QByteArray> found = resolve(start, shown.split(QLatin1Char('/'), Qt::SkipEmptyParts), 0);
    if (!found)
        return plain;
    return shown.endsWith(QLatin1Char('/')) ? *found + '/' : *found;
}
