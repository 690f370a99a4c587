#include "mediahost/media/MusicBox.h"

#include "mediahost/media/CommandServerState.h"
#include "mediahost/media/FileTypeLabels.h"
#include "mediahost/media/LinuxCommand.h"
#include "mediahost/media/StorageScan.h"
#include "mediahost/media/MediaSearch.h"

#include <QDateTime>
#include <QTime>
#include <QDebug>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kUnknownTag = QStringLiteral("未知");

int indexOfMountPoint(const QList<Deviceinformation>& list, const QString& mountPoint)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).mountPoint == mountPoint)
            return i;
    return -1;
}

} // namespace

MusicBox::MusicBox(const HostOptions& options, QObject* parent, RemoteCommandServer* server)
    : MediaLibrary(parent), options_(options), timings_(options.timings.library)
{
    registerRecordTypes();
    qRegisterMetaType<Songinformation>("Songinformation");
    worker_ = new EumeThread(this);

    enumerationTimer_.setSingleShot(true);
    connect(&enumerationTimer_, &QTimer::timeout, this, &MusicBox::enumerationtiming);
    mountWaitTimer_.setSingleShot(true);
    connect(&mountWaitTimer_, &QTimer::timeout, this, &MusicBox::Losetiontiming);
    connect(&playDelayTimer_, &QTimer::timeout, this, &MusicBox::playDelayTick);

    runLinuxTool(QStringLiteral("./rm.sh"), {options_.mediaRoot});

    if (!watcher_.addPath(QStringLiteral("/dev")))
        qDebug() << "fileSystemWatcher invalid path!";
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &MusicBox::refreshUSBdeviceList);

    connect(worker_, &EumeThread::sendmediaInfo, this, &MusicBox::RecmediaInfo, Qt::QueuedConnection);
    connect(worker_, &EumeThread::sendEumOver, this, &MusicBox::RecmedieOver, Qt::QueuedConnection);

    player_ = new Player(this, timings_.player);
    connect(player_, &Player::sendSonginformation, this, &MusicBox::RevtSonginformation);
    connect(player_, &Player::sendSongPos, this, &MusicBox::RevtSonginPos);
    connect(player_, &Player::sendSongTime, this, &MusicBox::RevtSongTime);
    connect(player_, &Player::externalPlayerExited, this, &MusicBox::externalPlayerEnded);
    connect(player_, &Player::cannotPlay, this, &MusicBox::fileUnplayable);
    skipTimer_.setSingleShot(true);
    connect(&skipTimer_, &QTimer::timeout, this, [this] { chooseByMode(true); });
    server_ = server ? server : new CommandServerState(this);
    if (!server_->parent())
        server_->setParent(this);
    connect(server_, &RemoteCommandServer::SetPlayerFile, this, &MusicBox::GetHttpSeverPlayFeilePath);
    connect(server_, &RemoteCommandServer::SetPlaybackStatus, this, &MusicBox::GetHttpSeverPlayStatus);
    connect(server_, &RemoteCommandServer::SendSearchFileName, this, &MusicBox::GetHttpSearchFileName);

    connect(&updateTimer_, &QTimer::timeout, this, &MusicBox::update_Time);
    updateTimer_.start(timings_.updateTickMs);

    refreshUSBdeviceList();
}

MusicBox::~MusicBox()
{
    // The worker's queued reports must not reach a half-destroyed library.
    worker_->disconnect(this);
    delete worker_;
    delete scanTool_; // a tool still running reports to no one
}

// ---- storage ------------------------------------------------------------------------

void MusicBox::refreshUSBdeviceList() { enumerationTimer_.start(timings_.enumerationDelayMs); }

void MusicBox::enumerationtiming()
{
    enumerationTimer_.stop();
    updateUSBdeviceList();
}

void MusicBox::Losetiontiming()
{
    mountWaitTimer_.stop();
    updateUSBdeviceList();
}

// The tools run without blocking the event loop (the serial links poll every
// 20 ms); a scan asked for while one runs follows it.
void MusicBox::updateUSBdeviceList()
{
    if (scanTool_) {
        rescanWanted_ = true;
        return;
    }
    scanTool_ = new LinuxTool(this);
    connect(scanTool_, &LinuxTool::finished, this, [this](const QString& lsblk) {
        const QStringList lines = usbLsblkLines(lsblk);
        if (lines.isEmpty()) {
            finishScan(lines, QString());
            return;
        }
        // One mount table for every line: the labels of one scan agree.
        scanTool_->deleteLater();
        scanTool_ = new LinuxTool(this);
        connect(scanTool_, &LinuxTool::finished, this,
                [this, lines](const QString& mount) { finishScan(lines, mount); });
        scanTool_->run(QStringLiteral("mount -l"));
    });
    scanTool_->run(QStringLiteral("lsblk -f -P"));
}

void MusicBox::finishScan(const QStringList& lsblkLines, const QString& mountOutput)
{
    scanTool_->deleteLater();
    scanTool_ = nullptr;
    applyScan(lsblkLines, mountOutput);
    if (rescanWanted_) {
        rescanWanted_ = false;
        updateUSBdeviceList();
    }
    emit storageScanned();
}

void MusicBox::applyScan(const QStringList& lsblkLines, const QString& mountOutput)
{
    QList<Deviceinformation> found;
    for (const QString& line : lsblkLines) {
        LsblkLine parsed = parseLsblkLine(line);
        if (parsed.awaitingMount) {
            if (mountRetries_ > MaxMountRetries)
                return; // given up waiting: leave everything as it is
            mountWaitTimer_.start(timings_.mountWaitMs);
            ++mountRetries_;
        }
        parsed.device.label = labelFromMountOutput(mountOutput, parsed.device.mountPoint);
        if (parsed.isMounted())
            found.append(parsed.device);
    }

    for (const Deviceinformation& gone : deviceList_) {
        if (indexOfMountPoint(found, gone.mountPoint) >= 0)
            continue;
        if (currentIndex_ >= 0 && currentIndex_ < mediaList_.size()
            && mediaList_.at(currentIndex_).deviceUuid == gone.uuid) {
            if (player_->engine() == PlayerEngine::External)
                seekMainProess();
            player_->setPlaying(false);
            currentIndex_ = 0;
        }
        delemediaList(gone.uuid);
        qDebug() << gone.name + QStringLiteral("uninstall");
    }
    for (const Deviceinformation& added : found) {
        if (indexOfMountPoint(deviceList_, added.mountPoint) >= 0)
            continue;
        qDebug() << added.mountPoint + QStringLiteral("install");
        if (added.uuid == resumeDeviceId_)
            resumeOnArrival(added);
        worker_->addJob(devInfo{added.mountPoint, added.uuid});
    }
    if (found != deviceList_)
        deviceList_ = found;
    emit UpateSerialDeviceinfor(deviceList_);
    if (server_->deviceList() != deviceList_)
        server_->setDeviceList(deviceList_);
}

void MusicBox::delemediaList(const QString& uuid)
{
    mediaList_.erase(std::remove_if(mediaList_.begin(), mediaList_.end(),
                                    [&](const MediaObjectInfo& m) { return m.deviceUuid == uuid; }),
                     mediaList_.end());
}

void MusicBox::seekMainProess() { player_->freeze(); }

void MusicBox::RecmediaInfo(QVector<MediaObjectInfo> files)
{
    // A batch walked before its stick was pulled may arrive after the pull.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [this](const MediaObjectInfo& f) { return !isMounted(f.deviceUuid); }),
                files.end());
    const int first = mediaList_.size();
    mediaList_ += files;
    for (int i = first; i < mediaList_.size(); ++i)
        fileListed(i);
}

void MusicBox::fileListed(int index)
{
    const MediaObjectInfo& file = mediaList_.at(index);
    if (file.filePath == current_.filePath && autoStarted_) {
        if (file.deviceUuid == current_.deviceUuid)
            currentIndex_ = index;
        return;
    }
    if (autoStarted_)
        return;
    autoStarted_ = true;
    player_->killzbPlayer(false);
    current_ = mediaList_.first();
    emit UpdatePlayerInfor(current_);
    testPlay(current_.filePath, current_.suffix);
    qDebug() << "RecmediaInfo";
}

void MusicBox::RecmedieOver(QString uuid)
{
    if (!autoStarted_ || uuid != current_.deviceUuid)
        return;
    qDebug() << "RecmedieOver";
    for (int i = mediaList_.size() - 1; i >= 0; --i) {
        if (mediaList_.at(i).filePath == current_.filePath) {
            currentIndex_ = i;
            return;
        }
    }
}

// ---- resume -------------------------------------------------------------------------

void MusicBox::setResumePoint(quint8 minute, const QString& path, const QString& deviceId)
{
    resumeMinute_ = minute;
    resumePath_ = path;
    resumeDeviceId_ = deviceId;
    resumeRecord_.minute = minute;
    savedMinute_ = minute;
}

void MusicBox::resumeOnArrival(const Deviceinformation& device)
{
    // resumePath without its own mount directory under the media root.
    const int from = resumePath_.indexOf(QLatin1Char('/'), options_.mediaRoot.size() + 1);
    if (resumePath_.isEmpty() || from < 0)
        return;
    const QString rebuilt = device.mountPoint + resumePath_.mid(from);
    if (!QFileInfo(rebuilt).isFile())
        return;
    autoStarted_ = true;
    const QString name = resumePath_.mid(resumePath_.lastIndexOf(QLatin1Char('/')) + 1);
    current_ = MediaObjectInfo{name, rebuilt, name.mid(name.lastIndexOf(QLatin1Char('.')) + 1), device.uuid};
    emit UpdatePlayerInfor(current_);
    seekPending_ = true;
    player_->killzbPlayer(false);
    testPlay(rebuilt, current_.suffix);
    qDebug() << "updateUSBdeviceList";
}

// ---- starting files -------------------------------------------------------------------

void MusicBox::Changesonghandle(int index)
{
    if (index < 0 || index >= mediaList_.size())
        return;
    skipTimer_.stop();
    player_->killzbPlayer(false);
    player_->setPlaying(false);
    player_->setEngine(PlayerEngine::None);
    current_ = mediaList_.at(index);
    emit UpdatePlayerInfor(current_);
    testPlay(current_.filePath, current_.suffix);
}

void MusicBox::testPlay(const QString& path, const QString& suffix)
{
    pendingPath_ = path;
    pendingSuffix_ = suffix;
    delayStage_ = 0;
    // Nothing of the previous file may report once this one is chosen.
    player_->releaseFile();
    playDelayTimer_.start(timings_.playDelayMs);
    player_->setPlaying(true);
}

void MusicBox::playDelayTick()
{
    if (delayStage_ == 0) {
        player_->SetFilePath(pendingPath_, pendingSuffix_);
        delayStage_ = 1;
        playDelayTimer_.start(timings_.playDelayMs);
        return;
    }
    delayStage_ = 0;
    // The record names the file started, not the entry at currentIndex: a
    // resumed file runs before the worker has listed it, and a pulled stick
    // moves currentIndex to another device's file.
    if (current_.filePath == pendingPath_)
        writeResumeRecord(current_);
    playDelayTimer_.stop();
    if (player_->engine() == PlayerEngine::Library)
        startStream();
}

void MusicBox::startStream()
{
    player_->Play(); // pauses the new stream
    player_->Play(); // and starts it
}

void MusicBox::Writepath(int index)
{
    if (mediaList_.isEmpty() || index < 0 || index >= mediaList_.size())
        return;
    writeResumeRecord(mediaList_.at(index));
}

void MusicBox::writeResumeRecord(const MediaObjectInfo& entry)
{
    resumePath_ = entry.filePath;
    resumeRecord_.setPath(entry.filePath);
    resumeRecord_.setDeviceId(entry.deviceUuid);
    resumeDeviceId_ = entry.deviceUuid;
    emit DspsavesendFeildata(resumeRecord_);
}

// ---- keys ---------------------------------------------------------------------------

void MusicBox::stepTo(int index)
{
    currentIndex_ = index;
    Changesonghandle(currentIndex_);
}

void MusicBox::saveMinuteZero()
{
    savedMinute_ = 0;
    resumeRecord_.minute = 0;
    emit DspsavesendTimerdata(resumeRecord_);
}

void MusicBox::chooseByMode(bool forward)
{
    if (const std::optional<int> index =
            PlayModes::keyChoice(playMode_, mediaList_, currentIndex_, current_.filePath, forward, random_))
        stepTo(*index);
}

void MusicBox::playNextAtEnd()
{
    if (const std::optional<int> index =
            PlayModes::endOfFileChoice(playMode_, mediaList_, currentIndex_, current_.filePath, random_))
        stepTo(*index);
}

void MusicBox::NextSong()
{
    player_->setEngine(PlayerEngine::None);
    if (!mediaList_.isEmpty())
        chooseByMode(true);
    saveMinuteZero();
}

void MusicBox::LastSong()
{
    player_->setEngine(PlayerEngine::None);
    if (!mediaList_.isEmpty())
        chooseByMode(false);
    saveMinuteZero();
}

void MusicBox::FastForWard()
{
    if (!player_->isPlaying())
        return;
    if (player_->engine() == PlayerEngine::External) {
        if (++stepTicks_ > 5) {
            player_->Playing_Fastback(0);
            stepTicks_ = 0;
        }
    } else if (player_->engine() == PlayerEngine::Library) {
        player_->PlayeringProgress(5);
    }
}

void MusicBox::FastForBack()
{
    if (!player_->isPlaying())
        return;
    if (player_->engine() == PlayerEngine::External) {
        if (++stepTicks_ > 4) {
            player_->Playing_Fastforward(0);
            stepTicks_ = 0;
        }
    } else if (player_->engine() == PlayerEngine::Library) {
        player_->PlayeringProgress(-5);
    }
}

void MusicBox::SetplayTackPath(QString path)
{
    for (int i = 0; i < mediaList_.size(); ++i) {
        if (mediaList_.at(i).filePath == path) {
            currentIndex_ = i;
            Changesonghandle(i);
        }
    }
}

// ---- file information -------------------------------------------------------------------

void MusicBox::RevtSonginPos(int percent)
{
    externalPosition_ = int((percent + 1) * 0.01 * song_.totalSeconds);
}

void MusicBox::RevtSongTime(int seconds) { externalPosition_ = seconds; }

void MusicBox::fileUnplayable()
{
    player_->setEngine(PlayerEngine::None);
    player_->killzbPlayer(false);
    publishNothingPlaying();
    // One full round of failures: every file is bad, so stop instead of looping.
    if (++failuresInARow_ >= mediaList_.size()) {
        qDebug() << "no file of the media list can be played";
        player_->setPlaying(false);
        return;
    }
    skipTimer_.start(timings_.playDelayMs);
}

void MusicBox::publishNothingPlaying()
{
    position_ = length_ = 0;
    song_ = Songinformation{};
    curfile_ = CurfileInfo{};
    for (const char* key : {"Currentlyname", "Currentlypath", "Albumname", "Artistname"})
        setServerField(QLatin1String(key), QString());
    setServerField(QStringLiteral("Playbacktime"), 0);
    setServerField(QStringLiteral("Totaltime"), 0);
    emit UploadFeilInfo(curfile_);
    heartbeat_.positionSeconds = heartbeat_.lengthSeconds = 0;
    emit Uploadheartbeat(heartbeat_);
}

void MusicBox::getFiletypeLabel(QString sampleRate, const QString& decoder)
{
    if (decoder == QLatin1String("ffdsd")) {
        const Player::DsdDetails dsd = player_->dsdDetails();
        if (dsd.isDsd) {
            song_.artist = dsd.artist;
            if (!dsd.firstComment.isEmpty())
                song_.album = dsd.firstComment.mid(dsd.firstComment.lastIndexOf(QLatin1Char(':')) + 1).mid(1);
        }
        sampleRate = song_.sampleRate = dsdRateName(dsd.dsdRate);
    }
    const CodecLabel codec = codecLabel(decoder, song_.suffix);
    if (codec.codecCode)
        curfile_.codecCode = *codec.codecCode;
    if (codec.hiFi)
        curfile_.hiFi = *codec.hiFi;
    const RateLabel rate = rateLabel(sampleRate);
    if (rate.rateCode)
        curfile_.rateCode = *rate.rateCode;
    setServerField(QStringLiteral("IsHiFi"), int(curfile_.hiFi));
    setServerField(QStringLiteral("Currentlydecoder"), codec.label + QLatin1Char('/') + rate.label);
}

bool MusicBox::isMounted(const QString& uuid) const
{
    return std::any_of(deviceList_.begin(), deviceList_.end(), [&](const Deviceinformation& d) { return d.uuid == uuid; });
}

QString MusicBox::labelOfDevice(const QString& uuid) const
{
    for (const Deviceinformation& d : deviceList_)
        if (d.uuid == uuid)
            return d.label;
    return {};
}

void MusicBox::RevtSonginformation(Songinformation info)
{
    failuresInARow_ = 0;
    endTicks_ = 0;
    // A slow tag query may choose the library after the play delay has passed.
    if (!playDelayTimer_.isActive() && player_->engine() == PlayerEngine::Library && player_->isPlaying()
        && !player_->hasStreamStarted())
        startStream();
    externalPosition_ = 0;
    song_ = info;
    if (seekPending_) {
        seekPending_ = false;
        const int seconds = resumeMinute_ * 60;
        if (player_->engine() == PlayerEngine::Library) {
            player_->setStreamPosition(seconds);
        } else {
            player_->Playing_Setpos(seconds);
            player_->Playing_pos();
        }
    }
    getFiletypeLabel(song_.sampleRate, song_.decoder);
    if (song_.album.isEmpty())
        song_.album = kUnknownTag;
    if (song_.artist.isEmpty())
        song_.artist = kUnknownTag;

    curfile_.setName(current_.fileName);
    curfile_.setAlbum(song_.album);
    curfile_.setArtist(song_.artist);
    curfile_.setDeviceLabel(labelOfDevice(current_.deviceUuid));

    setServerField(QStringLiteral("Currentlyname"), current_.fileName);
    setServerField(QStringLiteral("Currentlypath"), current_.filePath);
    setServerField(QStringLiteral("Albumname"), song_.album);
    setServerField(QStringLiteral("Artistname"), song_.artist);
    emit UploadFeilInfo(curfile_);

    heartbeat_.trackNumber = quint32(currentIndex_ + 1);
    setServerField(QStringLiteral("CurrentlyID"), currentIndex_ + 1);
    emit Uploadheartbeat(heartbeat_);
}

// ---- update tick --------------------------------------------------------------------------

void MusicBox::update_Time()
{
    const bool library = player_->engine() == PlayerEngine::Library;
    const bool external = player_->engine() == PlayerEngine::External;
    if (!library && !external)
        return;
    if (library && player_->stream()) {
        length_ = int(player_->streamLength());
        position_ = int(player_->streamPosition());
        publishTick(false);
    } else if (external) {
        if (player_->isPlaying())
            player_->Playing_percent_pos();
        position_ = externalPosition_ + 1;
        length_ = song_.totalSeconds;
        publishTick(true);
    }

    if (const std::optional<quint8> minute = PlayModes::minuteToSave(position_, savedMinute_)) {
        savedMinute_ = *minute;
        resumeRecord_.minute = *minute;
        emit DspsavesendTimerdata(resumeRecord_);
    }

    if (library && player_->stream()) {
        if (!player_->hasStreamStopped())
            return;
        player_->killzbPlayer(false);
    } else if (external && externalPosition_ >= song_.totalSeconds) {
        if (++endTicks_ <= MaxEndTicks)
            return;
    } else {
        return;
    }
    fileEnded();
}

void MusicBox::externalPlayerEnded()
{
    if (player_->engine() == PlayerEngine::External)
        fileEnded();
}

void MusicBox::fileEnded()
{
    externalPosition_ = 0;
    player_->setEngine(PlayerEngine::None);
    playNextAtEnd();
    saveMinuteZero();
}

void MusicBox::publishTick(bool externalPlayer)
{
    setServerField(QStringLiteral("Playbacktime"), position_);
    setServerField(QStringLiteral("Totaltime"), length_);
    setServerField(QStringLiteral("TotalID"), mediaList_.size());
    if (externalPlayer)
        setServerField(QStringLiteral("Playbackmode"), playMode_);
    heartbeat_.playMode = playMode_;
    heartbeat_.trackNumber = quint32(currentIndex_ + 1);
    heartbeat_.trackCount = quint32(mediaList_.size());
    heartbeat_.positionSeconds = quint32(qMax(position_, 0));
    heartbeat_.lengthSeconds = quint32(qMax(length_, 0));
    emit Uploadheartbeat(heartbeat_);
}

// ---- command server -----------------------------------------------------------------------

void MusicBox::GetHttpSeverPlayStatus(QString status)
{
    if (status == QLatin1String("1"))
        LastSong();
    else if (status == QLatin1String("2"))
        NextSong();
}

void MusicBox::GetHttpSearchFileName(QString text)
{
    if (mediaList_.isEmpty())
        return;
    server_->setSearchResults(searchMediaList(mediaList_, text));
    server_->sendsearchresult();
}
