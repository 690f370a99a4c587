#pragma once
// The media library: the media list and play control. Devices come from the
// storage monitor and are walked into the list by the worker; the first file
// starts on its own (or the resume point's, when its device arrives); keys,
// the command server and the end of a file choose the next by play mode.
// What is shown of the file is NowPlaying's, what is kept of it ResumePoint's.

#include "mediahost/core/HostOptions.h"
#include "mediahost/core/MediaLibrary.h"
#include "mediahost/core/RemoteCommandServer.h"
#include "mediahost/core/Records.h"
#include "mediahost/media/EumeThread.h"
#include "mediahost/media/NowPlaying.h"
#include "mediahost/media/PlayModes.h"
#include "mediahost/media/Player.h"
#include "mediahost/media/ResumePoint.h"
#include "mediahost/media/StorageMonitor.h"
#include "mediahost/media/TestSignalPlayer.h"

#include <QTimer>
#include <QVector>

class MusicBox : public MediaLibrary {
    Q_OBJECT
public:
    // Update ticks the external player may sit at its end before the next file.
    static constexpr int MaxEndTicks = 10;

    // The command server defaults to its state object alone; the program
    // passes the TCP server.
    explicit MusicBox(const HostOptions& options, QObject* parent = nullptr,
                      RemoteCommandServer* server = nullptr);
    ~MusicBox() override;

    // MediaLibrary
    RemoteCommandServer* commandServer() override { return server_; }
    void setResumePoint(quint8 minute, const QString& path, const QString& deviceId) override;
    void setPlayMode(quint8 mode) override { playMode_ = mode; }
    bool isPlayerRunning() const override;
    void togglePlayer() override;

    // A device scan (lsblk, mount) now, or after the enumeration delay as on
    // a change under /dev; storageScanned() when it is applied.
    void updateUSBdeviceList() { storage_->updateUSBdeviceList(); }
    void refreshUSBdeviceList() { storage_->refreshUSBdeviceList(); }
    void delemediaList(const QString& uuid);
    void seekMainProess();

    // Starting files.
    void Changesonghandle(int index);
    // The file by the bytes of its path (names need not be UTF-8).
    void testPlay(const QByteArray& path, const QString& suffix);
    void Writepath(int index);

public slots:
    // A batch of the worker, in walking order.
    void RecmediaInfo(QVector<MediaObjectInfo> files);
    void RecmedieOver(QString uuid);
    void RevtSonginformation(Songinformation info);
    void RevtSonginPos(int percent);
    void RevtSongTime(int seconds);

    void NextSong() override;
    void LastSong() override;
    void FastForWard() override;
    void FastForBack() override;
    void SetplayTackPath(QString path) override;

    // The update tick: position, length, heartbeat, minute save, end of file.
    void update_Time();

    // From the command server: "1" previous file, "2" next file.
    void GetHttpSeverPlayStatus(QString status);
    void GetHttpSeverPlayFeilePath(QString path) { SetplayTackPath(path); }
    void GetHttpSearchFileName(QString text);

    // A test signal in place of music; what played comes back when it ends.
    void playTestSignal(TestSignalRequest request);
    void stopTestSignal() { endTestSignal(true); }

signals:
    // A device scan has been applied (a scan asked for meanwhile has started).
    void storageScanned();

private slots:
    void deviceRemoved(const Deviceinformation& device);
    void deviceAdded(const Deviceinformation& device);
    void devicesScanned(const QList<Deviceinformation>& devices);
    void playDelayTick();
    void externalPlayerEnded();
    // The chosen file cannot be played: the next by mode after the play delay.
    void fileUnplayable();

private:
    // Reads the state for tests and benchmarks (tests/mediahost/media).
    friend class MusicBoxProbe;

    // The resume point's file, when it is on the device just mounted.
    void resumeOnArrival(const Deviceinformation& device);
    // The file just appended at `index`: the first one listed starts playing.
    void fileListed(int index);
    // Makes `file` the current one and shows it.
    void choose(const MediaObjectInfo& file);
    void stepTo(int index);
    // Next (forward) or previous file by play mode.
    void chooseByMode(bool forward);
    // The next file by mode once a file has ended (mode 3 forward).
    void playNextAtEnd();
    // The end rule: the next file by mode, minute 0 saved.
    void fileEnded();
    // Starts the library stream of the file (the player marked running).
    void startStream();
    void saveMinuteZero();
    // Ends the test signal, if one plays; with `restore`, the file that
    // played before it plays on from where it was.
    void endTestSignal(bool restore);
    // While a test signal plays, a file that would start waits for its end.
    bool deferredByTestSignal(const MediaObjectInfo& file);

    HostOptions options_;
    const LibraryTimings timings_;
    EumeThread* worker_ = nullptr;
    StorageMonitor* storage_ = nullptr;
    QTimer playDelayTimer_;
    QTimer updateTimer_;
    QTimer skipTimer_;
    int failuresInARow_ = 0;
    Player* player_ = nullptr;
    RemoteCommandServer* server_ = nullptr;
    NowPlaying* nowPlaying_ = nullptr;
    ResumePoint resume_;

    QVector<MediaObjectInfo> mediaList_;
    qint32 currentIndex_ = 0;
    MediaObjectInfo current_;
    bool chosenHasSound_ = false;
    bool autoStarted_ = false;

    quint8 playMode_ = 0;
    PlayModes::ModeRandom random_;
    QByteArray pendingPath_;
    QString pendingSuffix_;
    int delayStage_ = 0;
    int externalPosition_ = 0;
    quint16 endTicks_ = 0;
    quint8 stepTicks_ = 0;

    // What played before the test signal, and where.
    struct PlayBeforeTest {
        MediaObjectInfo file;
        int index = 0;
        int seconds = 0;
    };
    void restorePlay(const PlayBeforeTest& before);
    TestSignalPlayer* testSignal_ = nullptr;
    std::optional<PlayBeforeTest> beforeTest_;
    std::optional<int> returnSeek_; // seconds, once, in the file that comes back
};
