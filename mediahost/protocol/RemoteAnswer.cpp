#include "mediahost/protocol/RemoteAnswer.h"

#include "mediahost/core/StateKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace RemoteAnswer {

namespace {

const QByteArray CurrentDataHead = "/R4/Get/Currentdata ";
const QByteArray SearchHead = "/R4/Get/Search/";
const QByteArray ArrayOpen = "[[[";
const QByteArray ArrayClose = "]]]";

QJsonObject entry(bool isFile, const QString& name, const QString& path)
{
    return QJsonObject{{QStringLiteral("FileType"), isFile},
                       {QStringLiteral("FileName"), name},
                       {QStringLiteral("FilaPath"), path}};
}

QByteArray wrapped(const QJsonArray& array)
{
    return ArrayOpen + QJsonDocument(array).toJson(QJsonDocument::Indented) + ArrayClose;
}

bool parses(const QByteArray& json)
{
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    return error.error == QJsonParseError::NoError;
}

// A complete object ends "}\n"; a complete array answer ends "]]]". Parsing is
// tried only then, so a long answer arriving in pieces is not parsed per piece.
bool objectComplete(const QByteArray& received, const QByteArray& head)
{
    return received.startsWith(head) && received.endsWith("}\n") && parses(received.mid(head.size()));
}

bool arrayComplete(const QByteArray& received, const QByteArray& head)
{
    const QByteArray open = head + ArrayOpen;
    if (!received.startsWith(open) || !received.endsWith(ArrayClose))
        return false;
    return parses(received.mid(open.size(), received.size() - open.size() - ArrayClose.size()));
}

} // namespace

QJsonObject initialState()
{
    return QJsonObject{
        {StateKey::Playbacktime, 0},
        {StateKey::Totaltime, 0},
        {StateKey::Currentlypath, QString()},
        {StateKey::Currentlyname, QString()},
        {StateKey::Albumname, QString()},
        {StateKey::Artistname, QString()},
        {StateKey::Currentlydecoder, QString()},
        {StateKey::ListPath, QString()},
        {StateKey::Systemvolume, 0},
        {StateKey::Playbackmode, 0},
        {StateKey::IsHiFi, false},
        {StateKey::Currentdevicename, QString()},
        {StateKey::Soundsource, 0},
        {StateKey::SysMute, false},
        {StateKey::CurrentlyID, 0},
        {StateKey::TotalID, 0},
        {StateKey::Testsignal, QString()},
    };
}

QByteArray currentData(const QJsonObject& state)
{
    // QJsonObject keeps its keys sorted; Indented writes four spaces a level.
    return CurrentDataHead + QJsonDocument(state).toJson(QJsonDocument::Indented);
}

std::optional<QJsonObject> stateOf(const QByteArray& answer)
{
    if (!answer.startsWith(CurrentDataHead))
        return std::nullopt;
    const QJsonDocument state = QJsonDocument::fromJson(answer.mid(CurrentDataHead.size()));
    if (!state.isObject())
        return std::nullopt;
    return state.object();
}

QByteArray folderListing(const QVector<BriwserFileInfo>& entries)
{
    QJsonArray array;
    for (const BriwserFileInfo& e : entries)
        array.append(entry(e.isFile, e.name, e.path));
    return wrapped(array);
}

QByteArray deviceListing(const QList<Deviceinformation>& devices)
{
    QJsonArray array;
    for (const Deviceinformation& d : devices)
        array.append(entry(false, d.label, d.mountPoint));
    return wrapped(array);
}

QByteArray searchResults(const QVector<MediaObjectInfo>& files)
{
    QJsonArray array;
    for (const MediaObjectInfo& f : files)
        array.append(entry(true, f.fileName, f.filePath));
    return SearchHead + wrapped(array);
}

bool isComplete(RemoteCommandKind kind, const QByteArray& received)
{
    switch (kind) {
    case RemoteCommandKind::Currentdata:
        return objectComplete(received, CurrentDataHead);
    case RemoteCommandKind::Folder:
        return arrayComplete(received, QByteArray());
    case RemoteCommandKind::Search:
        return arrayComplete(received, SearchHead);
    default:
        return false;
    }
}

} // namespace RemoteAnswer
