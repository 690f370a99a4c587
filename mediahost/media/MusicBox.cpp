/*
 * Runs the media library. Storage reports devices, a worker thread lists their files, and a Player
 * plays the chosen file through either the library engine or the external engine. A listed or
 * resumed file goes through choose() and testPlay(); two play-delay ticks then load it and start
 * it. RevtSonginformation applies any pending seek and shows the file once the player reports its
 * details. update_Time feeds positions to nowPlaying_, saves resume points and detects a file's
 * end, after which the play mode picks the next entry. A test signal sets the playing file aside
 * in beforeTest_ and brings it back when the signal ends or fails.
 */
#include "mediahost/media/MusicBox.h"

#include "mediahost/media/AudioProbe.h"
#include "mediahost/media/CommandServerState.h"
#include "mediahost/media/LinuxCommand.h"
#include "mediahost/media/MediaSearch.h"

#include <QDebug>

#include <algorithm>
#include <utility>

MusicBox::MusicBox(const HostOptions& options, QObject* parent, RemoteCommandServer* server)
    : MediaLibrary(parent), options_(options), timings_(options.timings.library), resume_(options.mediaRoot)
{
    registerRecordTypes();
    qRegisterMetaType<Songinformation>("Songinformation");
    worker_ = new EumeThread(this);

    connect(&playDelayTimer_, &QTimer::timeout, this, &MusicBox::playDelayTick);

    // Runs to completion before anything else is set up, so the constructor blocks until the
    // script ends or its 30 s default timeout passes.
    runLinuxTool(QStringLiteral("./rm.sh"), {options_.mediaRoot});

    storage_ = new StorageMonitor(timings_, this);
    connect(storage_, &StorageMonitor::deviceRemoved, this, &MusicBox::deviceRemoved);
    connect(storage_, &StorageMonitor::deviceAdded, this, &MusicBox::deviceAdded);
    connect(storage_, &StorageMonitor::devicesScanned, this, &MusicBox::devicesScanned);
    connect(storage_, &StorageMonitor::storageScanned, this, &MusicBox::storageScanned);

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
    // A server passed in without a parent becomes owned by this object, like the one created here.
    if (!server_->parent())
        server_->setParent(this);
    connect(server_, &RemoteCommandServer::SetPlayerFile, this, &MusicBox::GetHttpSeverPlayFeilePath);
    connect(server_, &RemoteCommandServer::SetPlaybackStatus, this, &MusicBox::GetHttpSeverPlayStatus);
    connect(server_, &RemoteCommandServer::SendSearchFileName, this, &MusicBox::GetHttpSearchFileName);
    testSignal_ = new TestSignalPlayer(timings_.testSignalRenewalMs, this);
    qRegisterMetaType<TestSignalRequest>("TestSignalRequest");
    connect(server_, &RemoteCommandServer::PlayTestSignal, this, &MusicBox::playTestSignal);
    connect(server_, &RemoteCommandServer::RenewTestSignal, testSignal_, &TestSignalPlayer::renew);
    connect(server_, &RemoteCommandServer::StopTestSignal, this, &MusicBox::stopTestSignal);
    connect(testSignal_, &TestSignalPlayer::expired, this, [this] { endTestSignal(true); });
    nowPlaying_ = new NowPlaying(server_, this);
    connect(nowPlaying_, &NowPlaying::UploadFeilInfo, this, &MediaLibrary::UploadFeilInfo);
    connect(nowPlaying_, &NowPlaying::Uploadheartbeat, this, &MediaLibrary::Uploadheartbeat);

    connect(&updateTimer_, &QTimer::timeout, this, &MusicBox::update_Time);
    updateTimer_.start(timings_.updateTickMs);

    // Called only after every connection is made, so the device reports it leads to reach their
    // slots.
    storage_->refreshUSBdeviceList();
}

MusicBox::~MusicBox()
{
    // The worker's queued reports must not reach a half-destroyed library.
    worker_->disconnect(this);
    // Deleted explicitly, right after the disconnect, instead of later with the other children.
    delete worker_;
}

// ---- storage ------------------------------------------------------------------------

void MusicBox::deviceRemoved(const Deviceinformation& gone)
{
    if (testSignal_->isActive())
        endTestSignal(!beforeTest_ || beforeTest_->file.deviceUuid != gone.uuid);
    if (currentIndex_ >= 0 && currentIndex_ < mediaList_.size() && mediaList_.at(currentIndex_).deviceUuid == gone.uuid) {
        // The external player is frozen rather than killed and waited for.
        if (player_->engine() == PlayerEngine::External)
            seekMainProess();
        player_->setPlaying(false);
        // Index 0 may now be another device's entry, or no entry at all once the list is emptied
        // below.
        currentIndex_ = 0;
    }
    // The file shown is gone with its stick (a resumed one may not be
    // listed yet): nothing of it shows, and nothing plays on from it.
    if (current_.deviceUuid == gone.uuid) {
        playDelayTimer_.stop();
        skipTimer_.stop();
        player_->releaseFile();
        player_->setPlaying(false);
        player_->setEngine(PlayerEngine::None);
        nowPlaying_->clear();
    }
    delemediaList(gone.uuid);
    // The shown count follows the shortened list.
    nowPlaying_->listed(mediaList_.size());
}

void MusicBox::deviceAdded(const Deviceinformation& added)
{
    // Checked before the worker's job is queued, so a resumed file starts before its device is
    // listed.
    if (added.uuid == resume_.deviceId())
        resumeOnArrival(added);
    worker_->addJob(devInfo{added.mountPoint, added.uuid});
}

void MusicBox::devicesScanned(const QList<Deviceinformation>& devices)
{
    emit UpateSerialDeviceinfor(devices);
    // The server only receives a list that differs from the one it already has.
    if (server_->deviceList() != devices)
        server_->setDeviceList(devices);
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
                               [this](const MediaObjectInfo& f) { return !storage_->isMounted(f.deviceUuid); }),
                files.end());
    // Index of the first appended entry, so that only the new batch is announced.
    const int first = mediaList_.size();
    mediaList_ += files;
    for (int i = first; i < mediaList_.size(); ++i)
        fileListed(i);
}

void MusicBox::fileListed(int index)
{
    const MediaObjectInfo& file = mediaList_.at(index);
    // Once playback has started on its own, listing the current path only updates currentIndex_,
    // and only when the device matches.
    if (file.filePath == current_.filePath && autoStarted_) {
        if (file.deviceUuid == current_.deviceUuid)
            currentIndex_ = index;
        return;
    }
    if (autoStarted_)
        return;
    // Only the first listed file ever starts playback automatically, and what starts is entry 0 of
    // the list, not necessarily the entry just listed.
    autoStarted_ = true;
    if (deferredByTestSignal(mediaList_.first()))
        return;
    player_->killzbPlayer(false);
    choose(mediaList_.first());
    testPlay(current_.localPath(), current_.suffix);
    qDebug() << "RecmediaInfo";
}

void MusicBox::RecmedieOver(QString uuid)
{
    if (!autoStarted_ || uuid != current_.deviceUuid)
        return;
    qDebug() << "RecmedieOver";
    // Searched from the end, so when several entries share the current path the latest listed one
    // wins; the device is only compared at the top.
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
    resume_.set(minute, path, deviceId);
}

void MusicBox::resumeOnArrival(const Deviceinformation& device)
{
    const std::optional<MediaObjectInfo> file = resume_.takeFileOn(device);
    if (!file)
        return;
    // Set so that the device's later listing does not start entry 0 over the resumed file.
    autoStarted_ = true;
    if (deferredByTestSignal(*file))
        return;
    choose(*file);
    player_->killzbPlayer(false);
    testPlay(current_.localPath(), current_.suffix);
    qDebug() << "updateUSBdeviceList";
}

// ---- starting files -------------------------------------------------------------------

void MusicBox::Changesonghandle(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= mediaList_.size())
        return;
    skipTimer_.stop();
    // The old file is stopped and the engine cleared before the new file is chosen.
    player_->killzbPlayer(false);
    player_->setPlaying(false);
    player_->setEngine(PlayerEngine::None);
    choose(mediaList_.at(index));
    testPlay(current_.localPath(), current_.suffix);
}

void MusicBox::choose(const MediaObjectInfo& file)
{
    current_ = file;
    // Announced before the sound check, so even a file without sound is reported as chosen.
    emit UpdatePlayerInfor(current_);
    // Shown when chosen, not when loaded a second later; a file without
    // sound (gone, empty, damaged, only a header) is never shown.
    chosenHasSound_ = hasPlayableAudio(file.localPath());
    // The shown number is currentIndex_ + 1, so callers set currentIndex_ before calling this.
    if (chosenHasSound_)
        nowPlaying_->chosen(file, currentIndex_ + 1);
    else
        nowPlaying_->clear();
}

void MusicBox::testPlay(const QByteArray& path, const QString& suffix)
{
    pendingPath_ = path;
    pendingSuffix_ = suffix;
    // A new file restarts the two-stage delay from its first stage.
    delayStage_ = 0;
    // Nothing of the previous file may report once this one is chosen.
    player_->releaseFile();
    playDelayTimer_.start(timings_.playDelayMs);
    player_->setPlaying(true);
}

void MusicBox::playDelayTick()
{
    // With a delay of d, the first tick at d loads the file, and the second at 2d records the
    // start and starts a library stream.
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
    if (current_.localPath() == pendingPath_)
        emit DspsavesendFeildata(resume_.fileStarted(current_));
    // The timer is not single-shot, so it is stopped here after the second stage.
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
    emit DspsavesendFeildata(resume_.fileStarted(mediaList_.at(index)));
}

// ---- keys ---------------------------------------------------------------------------

void MusicBox::stepTo(int index)
{
    // Set first so that choose() shows this entry's number.
    currentIndex_ = index;
    Changesonghandle(currentIndex_);
}

void MusicBox::saveMinuteZero() { emit DspsavesendTimerdata(resume_.minuteZero()); }

void MusicBox::chooseByMode(bool forward)
{
    // When the play mode gives no index, nothing changes.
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
    // The file from before the test signal comes back only when the list is empty and there is
    // nothing to step to.
    endTestSignal(mediaList_.isEmpty());
    player_->setEngine(PlayerEngine::None);
    if (!mediaList_.isEmpty())
        chooseByMode(true);
    // Saved even when the list is empty and nothing was chosen.
    saveMinuteZero();
}

void MusicBox::LastSong()
{
    endTestSignal(mediaList_.isEmpty());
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
        // The external engine steps only when the shared stepTicks_ passes 5, which is every sixth
        // call in a row; FastForBack steps when it passes 4.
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
    // Two names that are no UTF-8 may be shown alike: the first is played.
    for (int i = 0; i < mediaList_.size(); ++i) {
        if (mediaList_.at(i).filePath == path) {
            // No restore here: the chosen entry replaces what played before the test.
            endTestSignal(false);
            currentIndex_ = i;
            Changesonghandle(i);
            return;
        }
    }
    // Nothing else plays: what played before the test signal does.
    endTestSignal(true);
}

// ---- file information -------------------------------------------------------------------

void MusicBox::RevtSonginPos(int percent)
{
    // The percent is taken one higher: 49 % of a 200-second song gives (49 + 1) * 0.01 * 200 = 100
    // seconds.
    externalPosition_ = int((percent + 1) * 0.01 * nowPlaying_->song().totalSeconds);
}

void MusicBox::RevtSongTime(int seconds) { externalPosition_ = seconds; }

void MusicBox::fileUnplayable()
{
    player_->setEngine(PlayerEngine::None);
    player_->releaseFile(); // mplayer's start, when it was chosen, included
    nowPlaying_->clear();
    // One full round of failures: every file is bad, so stop instead of looping.
    if (++failuresInARow_ >= mediaList_.size()) {
        qDebug() << "no file of the media list can be played";
        player_->setPlaying(false);
        return;
    }
    // skipTimer_ is single-shot and moves on with chooseByMode(true) after one play delay.
    skipTimer_.start(timings_.playDelayMs);
}

void MusicBox::RevtSonginformation(Songinformation info)
{
    // mplayer opens an Ogg file of headers alone and plays it for no time:
    // a file without sound is skipped as one that no engine opens.
    if (!chosenHasSound_) {
        fileUnplayable();
        return;
    }
    // A file that opened ends both the failure run and the end-of-file wait.
    failuresInARow_ = 0;
    endTicks_ = 0;
    // A slow tag query may choose the library after the play delay has passed.
    if (!playDelayTimer_.isActive() && player_->engine() == PlayerEngine::Library && player_->isPlaying()
        && !player_->hasStreamStarted())
        startStream();
    externalPosition_ = 0;
    // A return point after a test signal takes priority over the resume point, and the exchange
    // makes it apply only once; the resume seek is taken only when there is no return point.
    std::optional<int> seconds = std::exchange(returnSeek_, std::nullopt);
    if (!seconds)
        seconds = resume_.takeSeek();
    if (seconds) {
        if (player_->engine() == PlayerEngine::Library) {
            player_->setStreamPosition(*seconds);
        } else {
            // The external player is given the position and then asked to report it.
            player_->Playing_Setpos(*seconds);
            player_->Playing_pos();
        }
    }
    // DSD details are read only when the decoder is ffdsd; other files show the defaults.
    const DsdDetails dsd = info.decoder == QLatin1String("ffdsd") ? player_->dsdDetails() : DsdDetails{};
    nowPlaying_->opened(info, current_, storage_->labelOf(current_.deviceUuid), currentIndex_ + 1, dsd);
}

// ---- update tick --------------------------------------------------------------------------

void MusicBox::update_Time()
{
    if (testSignal_->isActive()) {
        // While a test signal is active, only the signal is shown, with index 0.
        nowPlaying_->tick(testSignal_->position(), testSignal_->length(), playMode_, 0, mediaList_.size());
        return;
    }
    const bool library = player_->engine() == PlayerEngine::Library;
    const bool external = player_->engine() == PlayerEngine::External;
    // Without an engine, nothing is shown, saved or ended.
    if (!library && !external)
        return;
    const int totalSeconds = nowPlaying_->song().totalSeconds;
    if (library && player_->stream()) {
        const int length = int(player_->streamLength());
        const int position = int(player_->streamPosition());
        nowPlaying_->tick(position, length, playMode_, currentIndex_ + 1, mediaList_.size());
    } else if (external) {
        if (player_->isPlaying())
            player_->Playing_percent_pos();
        // The external position is shown one second ahead of the last answer.
        nowPlaying_->tick(externalPosition_ + 1, totalSeconds, playMode_, currentIndex_ + 1, mediaList_.size());
    }

    // A resume record is sent whenever the resume state reports the shown position as a point to
    // save.
    if (const std::optional<PlayFileinfo> record = resume_.positionReached(nowPlaying_->position()))
        emit DspsavesendTimerdata(*record);

    if (library && player_->stream()) {
        if (!player_->hasStreamStopped())
            return;
        // The library's stream ended, so the player lets go of it before the next file is chosen.
        player_->killzbPlayer(false);
    } else if (external && externalPosition_ >= totalSeconds) {
        // An external file ends only after MaxEndTicks further ticks at or past its length, and
        // endTicks_ is reset when a file opens. A length of 0 starts this count from the first
        // tick.
        if (++endTicks_ <= MaxEndTicks)
            return;
    } else {
        return;
    }
    fileEnded();
}

void MusicBox::externalPlayerEnded()
{
    // An exit that arrives after the engine has changed is not this file's end.
    if (player_->engine() == PlayerEngine::External)
        fileEnded();
}

void MusicBox::fileEnded()
{
    externalPosition_ = 0;
    // The engine is cleared first so that update_Time stops testing the file that ended.
    player_->setEngine(PlayerEngine::None);
    // When the play mode gives no next entry, playback stops here.
    playNextAtEnd();
    saveMinuteZero();
}

// ---- command server -----------------------------------------------------------------------

void MusicBox::GetHttpSeverPlayStatus(QString status)
{
    // "1" steps back and "2" steps forward; any other status is ignored.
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

// ---- test signals -----------------------------------------------------------------------

bool MusicBox::isPlayerRunning() const
{
    // While a test signal is active, its state answers for the player.
    return testSignal_->isActive() ? testSignal_->isRunning() : player_->isPlaying();
}

void MusicBox::togglePlayer()
{
    if (testSignal_->isActive())
        testSignal_->toggle();
    else
        player_->Play();
}

void MusicBox::playTestSignal(TestSignalRequest request)
{
    // Only the first request of a test saves the playing file and stops it; a later request
    // replaces the signal and keeps what was saved.
    if (!testSignal_->isActive()) {
        if (player_->isPlaying() && !current_.filePath.isEmpty())
            beforeTest_ = PlayBeforeTest{current_, currentIndex_, nowPlaying_->position()};
        playDelayTimer_.stop();
        skipTimer_.stop();
        player_->releaseFile();
        player_->setPlaying(false);
        player_->setEngine(PlayerEngine::None);
    }
    if (!testSignal_->play(request)) {
        // Nothing plays in its place: what played before comes back.
        const std::optional<PlayBeforeTest> before = std::exchange(beforeTest_, std::nullopt);
        if (before)
            restorePlay(*before);
        return;
    }
    nowPlaying_->testSignal(TestSignalPlayer::title(request), TestSignalPlayer::kindName(request.kind));
}

void MusicBox::endTestSignal(bool restore)
{
    if (!testSignal_->isActive())
        return;
    testSignal_->stop();
    nowPlaying_->clear();
    // The saved file is dropped even when it is not restored.
    const std::optional<PlayBeforeTest> before = std::exchange(beforeTest_, std::nullopt);
    if (restore && before)
        restorePlay(*before);
}

void MusicBox::restorePlay(const PlayBeforeTest& before)
{
    currentIndex_ = before.index;
    choose(before.file);
    // A position of 0 or less leaves returnSeek_ as it is.
    if (before.seconds > 0)
        returnSeek_ = before.seconds;
    testPlay(current_.localPath(), current_.suffix);
}

bool MusicBox::deferredByTestSignal(const MediaObjectInfo& file)
{
    if (!testSignal_->isActive())
        return false;
    // A file that arrives during a test is remembered at 0 seconds unless something was saved
    // already; true tells the caller not to play it.
    if (!beforeTest_)
        beforeTest_ = PlayBeforeTest{file, currentIndex_, 0};
    return true;
}
