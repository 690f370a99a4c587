#include "mediahost/remote/RemoteService.h"

#include "mediahost/browse/LocalPath.h"
#include "mediahost/browse/PlayableFiles.h"
#include "mediahost/core/StateKeys.h"
#include "mediahost/protocol/RemoteAnswer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace {

QString folderOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace

const RemoteService::Handler RemoteService::handlers[] = {
    {RemoteCommandKind::Currentdata, &RemoteService::currentData},
    {RemoteCommandKind::Folder, &RemoteService::folder},
    {RemoteCommandKind::Search, &RemoteService::search},
    {RemoteCommandKind::File, &RemoteService::playFile},
    {RemoteCommandKind::Systemvolume, &RemoteService::systemVolume},
    {RemoteCommandKind::Playbackstatus, &RemoteService::playbackStatus},
    {RemoteCommandKind::Soundsource, &RemoteService::soundSource},
    {RemoteCommandKind::Playbackmode, &RemoteService::playbackMode},
    {RemoteCommandKind::Mute, &RemoteService::mute},
    {RemoteCommandKind::TestsignalSweep, &RemoteService::testsignal},
    {RemoteCommandKind::TestsignalPink, &RemoteService::testsignal},
    {RemoteCommandKind::TestsignalStop, &RemoteService::testsignalStop},
    {RemoteCommandKind::TestsignalRenew, &RemoteService::testsignalRenew},
};

RemoteService::RemoteService(const QString& mediaRoot, QObject* parent)
    : RemoteCommandServer(parent), mediaRoot_(QDir::cleanPath(mediaRoot)), state_(RemoteAnswer::initialState())
{
}

QByteArray RemoteService::execute(const QString& request)
{
    const std::optional<RemoteCommand> command = parseRemoteCommand(request);
    if (!command)
        return {};
    for (const Handler& handler : handlers)
        if (handler.kind == command->kind)
            return (this->*handler.run)(*command);
    return {};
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
    if (state_.value(StateKey::ListPath).toString().isEmpty())
        state_[StateKey::ListPath] = folderOf(state_.value(StateKey::Currentlypath).toString());
    return RemoteAnswer::currentData(state_);
}

QByteArray RemoteService::folder(const RemoteCommand& command)
{
    const QString& folder = command.text;
    // Names that are not UTF-8 are shown readable: the folder is its bytes.
    const QByteArray local = localPathOf(folder);
    std::error_code error;
    if (folder.isEmpty() || !std::filesystem::is_directory(local.toStdString(), error))
        return {};
    if (!insideMediaRoot(local)) {
        qDebug() << "remote folder query outside" << mediaRoot_ << "refused:" << folder;
        return {};
    }
    QString listPath = folder;
    if (listPath.endsWith(QLatin1Char('/')))
        listPath.chop(1);
    state_[StateKey::ListPath] = listPath;
    return listPath == mediaRoot_ ? RemoteAnswer::deviceListing(deviceList())
                                  : RemoteAnswer::folderListing(listMediaFolder(local, folder));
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
    setField(StateKey::Systemvolume, command.number);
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
    setField(StateKey::Soundsource, command.number);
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

QByteArray RemoteService::testsignal(const RemoteCommand& command)
{
    TestSignalRequest request;
    request.kind = command.kind == RemoteCommandKind::TestsignalPink ? TestSignalRequest::Kind::Pink
                                                                     : TestSignalRequest::Kind::Sweep;
    request.seconds = command.fields.value(0);
    request.levelDbfs = command.fields.value(1);
    request.rate = command.fields.value(2);
    emit PlayTestSignal(request);
    return {};
}

QByteArray RemoteService::testsignalStop(const RemoteCommand&)
{
    emit StopTestSignal();
    return {};
}

QByteArray RemoteService::testsignalRenew(const RemoteCommand&)
{
    emit RenewTestSignal();
    return {};
}

// Compares resolved paths, so neither ".." nor a symbolic link on a stick
// leads out of the media root.
bool RemoteService::insideMediaRoot(const QByteArray& folder) const
{
    const QByteArray root = QFile::encodeName(QFileInfo(mediaRoot_).canonicalFilePath());
    std::error_code error;
    const QByteArray target = QByteArray::fromStdString(std::filesystem::canonical(folder.toStdString(), error).native());
    if (root.isEmpty() || error || target.isEmpty())
        return false;
    if (root == "/")
        return true;
    return target == root || target.startsWith(root + '/');
}
