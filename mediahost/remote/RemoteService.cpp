#include "mediahost/remote/RemoteService.h"

#include "mediahost/media/PlayableFiles.h"
#include "mediahost/remote/RemoteAnswer.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

namespace {

using Kind = RemoteCommandKind;
using Value = RemoteCommandValue;
constexpr int Unbounded = RemoteCommandRow::Unbounded;

QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

const std::vector<RemoteCommandRow>& remoteCommandTable()
{
    using S = RemoteService;
    // prefix, kind, value, at, min, max, exact, answered, handler
    static const std::vector<RemoteCommandRow> table{
        {"/R4/Get/Currentdata", Kind::Currentdata, Value::None, 0, 0, Unbounded, true, true, &S::currentData},
        {"/R4/Get/Folder/", Kind::Folder, Value::Text, 14, 0, Unbounded, false, true, &S::folder},
        {"/R4/Get/Search/", Kind::Search, Value::Text, 15, 0, Unbounded, false, true, &S::search},
        {"/R4/Set/File/", Kind::File, Value::Text, 12, 12, Unbounded, false, false, &S::playFile},
        {"/R4/Set/Systemvolume/", Kind::Systemvolume, Value::Number, 22, 22, 28, false, false, &S::systemVolume},
        {"/R4/Set/Playbackstatus/", Kind::Playbackstatus, Value::Text, 23, 23, Unbounded, false, false,
         &S::playbackStatus},
        {"/R4/Set/Soundsource/", Kind::Soundsource, Value::Number, 20, 20, 25, false, false, &S::soundSource},
        {"/R4/Set/Playbackmode/", Kind::Playbackmode, Value::Number, 21, 21, Unbounded, false, false,
         &S::playbackMode},
        {"/R4/Set/Mute/", Kind::Mute, Value::None, 0, 0, Unbounded, false, false, &S::mute},
    };
    return table;
}

RemoteService::RemoteService(const QString& mediaRoot, QObject* parent)
    : RemoteCommandServer(parent), mediaRoot_(QDir::cleanPath(mediaRoot)), state_(RemoteAnswer::initialState())
{
}

QByteArray RemoteService::execute(const QString& request)
{
    RemoteCommand command{RemoteCommandKind::Mute, {}, 0};
    const RemoteCommandRow* row = matchRemoteCommand(request, &command);
    return row ? (this->*row->run)(command) : QByteArray();
}

void RemoteService::setField(const QString& key, const QJsonValue& value)
{
    if (!state_.contains(key)) {
        qWarning() << "remote command server has no field" << key;
        return;
    }
    // Boolean fields stay boolean when given a flag byte.
    const QJsonValue stored = state_.value(key).isBool() && value.isDouble() ? QJsonValue(value.toDouble() != 0) : value;
    if (state_.value(key) == stored)
        return;
    state_[key] = stored;
    emit fieldChanged(key);
}

// ---- the handlers ---------------------------------------------------------------------

QByteArray RemoteService::currentData(const RemoteCommand&)
{
    const QString listPath = QStringLiteral("ListPath");
    if (state_.value(listPath).toString().isEmpty())
        state_[listPath] = folderOf(state_.value(QStringLiteral("Currentlypath")).toString());
    return RemoteAnswer::currentData(state_);
}

QByteArray RemoteService::folder(const RemoteCommand& command)
{
    const QString& folder = command.text;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    if (!insideMediaRoot(folder)) {
        qDebug() << "remote folder query outside" << mediaRoot_ << "refused:" << folder;
        return {};
    }
    QString listPath = folder;
    if (listPath.endsWith(QLatin1Char('/')))
        listPath.chop(1);
    state_[QStringLiteral("ListPath")] = listPath;
    return listPath == mediaRoot_ ? RemoteAnswer::deviceListing(deviceList())
                                  : RemoteAnswer::folderListing(listMediaFolder(folder));
}

// The library answers SendSearchFileName at once (same thread): it stores its
// matches and calls sendsearchresult(), or does nothing on an empty list.
QByteArray RemoteService::search(const RemoteCommand& command)
{
    searchDone_ = false;
    emit SendSearchFileName(command.text);
    if (!searchDone_ || searchResults().isEmpty())
        return {};
    return RemoteAnswer::searchResults(searchResults());
}

QByteArray RemoteService::playFile(const RemoteCommand& command)
{
    emit SetPlayerFile(command.text);
    return {};
}

QByteArray RemoteService::systemVolume(const RemoteCommand& command)
{
    setField(QStringLiteral("Systemvolume"), command.number);
    emit SetSysVol(command.number);
    return {};
}

QByteArray RemoteService::playbackStatus(const RemoteCommand& command)
{
    emit SetPlaybackStatus(command.text);
    return {};
}

QByteArray RemoteService::soundSource(const RemoteCommand& command)
{
    setField(QStringLiteral("Soundsource"), command.number);
    emit SetPlaysource(command.number);
    return {};
}

QByteArray RemoteService::playbackMode(const RemoteCommand& command)
{
    emit Setbackmode(command.number);
    return {};
}

QByteArray RemoteService::mute(const RemoteCommand&)
{
    emit SetMute();
    return {};
}

// Compares resolved paths, so neither ".." nor a symbolic link on a stick
// leads out of the media root.
bool RemoteService::insideMediaRoot(const QString& folder) const
{
    const QString root = QFileInfo(mediaRoot_).canonicalFilePath();
    const QString target = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty())
        return false;
    if (root == QLatin1String("/"))
        return true;
    return target == root || target.startsWith(root + QLatin1Char('/'));
}
