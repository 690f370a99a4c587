/*
 * Holds the resume point the DSP keeps: the file, its device and a minute. set loads what the DSP
 * reported. takeFileOn rebuilds the file's path under the device's current mount point and arms a
 * one-time seek, which takeSeek consumes. fileStarted, positionReached and minuteZero update
 * record_ and savedMinute_ together, and each returns the record to send.
 */
#include "mediahost/media/ResumePoint.h"

#include "mediahost/browse/LocalPath.h"
#include "mediahost/media/PlayModes.h"

#include <filesystem>

void ResumePoint::set(quint8 minute, const QString& path, const QString& deviceId)
{
    path_ = path;
    deviceId_ = deviceId;
    record_.minute = minute;
    savedMinute_ = minute;
}

std::optional<MediaObjectInfo> ResumePoint::takeFileOn(const Deviceinformation& device)
{
    // The kept path without its own mount directory under the media root.
    const int from = path_.indexOf(QLatin1Char('/'), mediaRoot_.size() + 1);
    if (path_.isEmpty() || from < 0)
        return std::nullopt;
    const QString rebuilt = device.mountPoint + path_.mid(from);
    // The kept path is the text shown, which for a name that is not UTF-8
    // differs from the bytes on the stick.
    const QByteArray local = localPathOf(rebuilt);
    std::error_code error;
    if (!std::filesystem::is_regular_file(local.toStdString(), error))
        return std::nullopt;
    // Set only once the file is known to exist, so a missing file never leaves a seek pending for
    // an unrelated file.
    seekPending_ = true;
    const QString name = path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1);
    return MediaObjectInfo{name, rebuilt, name.mid(name.lastIndexOf(QLatin1Char('.')) + 1), device.uuid, local};
}

std::optional<int> ResumePoint::takeSeek()
{
    if (!seekPending_)
        return std::nullopt;
    seekPending_ = false;
    // Minutes to seconds: minute 3 seeks to 180.
    return savedMinute_ * 60;
}

const PlayFileinfo& ResumePoint::fileStarted(const MediaObjectInfo& file)
{
    path_ = file.filePath;
    record_.setPath(file.filePath);
    record_.setDeviceId(file.deviceUuid);
    deviceId_ = file.deviceUuid;
    return record_;
}

std::optional<PlayFileinfo> ResumePoint::positionReached(int positionSeconds)
{
    // minuteToSave decides whether this position is a new minute to keep; when it returns nothing,
    // nothing is sent.
    const std::optional<quint8> minute = PlayModes::minuteToSave(positionSeconds, savedMinute_);
    if (!minute)
        return std::nullopt;
    savedMinute_ = *minute;
    record_.minute = *minute;
    return record_;
}

const PlayFileinfo& ResumePoint::minuteZero()
{
    savedMinute_ = 0;
    record_.minute = 0;
    return record_;
}
