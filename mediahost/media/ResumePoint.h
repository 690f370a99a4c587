#pragma once
// The file and minute the DSP microcontroller keeps across power cycles: read
// once at start-up, continued when its device is mounted, and rewritten as
// files start and minutes pass. Each change returns the record to send.

#include "mediahost/core/Records.h"

#include <optional>

class ResumePoint {
public:
    // Where devices are mounted: a kept path is rebuilt under whichever mount
    // directory its device gets this time.
    explicit ResumePoint(const QString& mediaRoot) : mediaRoot_(mediaRoot) {}

    // The point read from the DSP.
    void set(quint8 minute, const QString& path, const QString& deviceId);
    const QString& deviceId() const { return deviceId_; }
    int savedMinute() const { return savedMinute_; }

    // The kept file on `device`, now mounted: nothing when no file was kept
    // or it is not there. Once taken, the next file's details seek to the minute.
    std::optional<MediaObjectInfo> takeFileOn(const Deviceinformation& device);
    // Seconds to seek to once, in the first file after takeFileOn: the minute
    // last kept, which at start-up is the DSP's and later the one reached.
    std::optional<int> takeSeek();

    // A file has started: the record naming it.
    const PlayFileinfo& fileStarted(const MediaObjectInfo& file);
    // The update tick: the record when a new minute is to be kept.
    std::optional<PlayFileinfo> positionReached(int positionSeconds);
    // A new file is chosen: minute 0.
    const PlayFileinfo& minuteZero();

private:
    const QString mediaRoot_;
    PlayFileinfo record_;
    QString path_;
    QString deviceId_;
    int savedMinute_ = 0;
    bool seekPending_ = false;
};
