#pragma once
// The file now playing as everyone else is shown it: the current-file record
// and heartbeat for both links, and the fields of the command server.

#include "mediahost/core/Records.h"

#include <QObject>

class RemoteCommandServer;

class NowPlaying : public QObject {
    Q_OBJECT
public:
    explicit NowPlaying(RemoteCommandServer* server, QObject* parent = nullptr);

    const Songinformation& song() const { return song_; }
    // Seconds, as last published.
    int position() const { return position_; }

    // The player has opened `file`, number `trackNumber` of the list on the
    // device labelled `deviceLabel`; `dsd` counts only for the DSD decoder.
    void opened(const Songinformation& info, const MediaObjectInfo& file, const QString& deviceLabel,
                int trackNumber, const DsdDetails& dsd);
    // `file` is chosen, number `trackNumber` of the list: its name, number
    // and position 0 show at once, nothing of the previous file remains.
    void chosen(const MediaObjectInfo& file, int trackNumber);
    // The number of files in the list, when it changes between ticks (the
    // links are sent a heartbeat when it differs from theirs).
    void listed(int trackCount);
    // The update tick's position and length in seconds.
    void tick(int position, int length, quint8 playMode, int trackNumber, int trackCount);
    // A test signal plays in place of a file: its title shows as the name,
    // and the remote's "Testsignal" field names its kind.
    void testSignal(const QString& title, const QString& kind);
    // No current file: every current-file field, position, length and
    // track number cleared, and the current-file record and a heartbeat sent.
    void clear();

signals:
    void UploadFeilInfo(CurfileInfo);
    void Uploadheartbeat(Heartbeat);

private:
    // Display codes of the record under construction (and the server fields).
    void getFiletypeLabel(QString sampleRate, const QString& decoder, const DsdDetails& dsd);
    void setServerField(const QString& key, const QJsonValue& value);
    void showFile(const QString& name, const QString& path, int trackNumber);
    // What was learned of the previous file (tags, decoder, times) forgotten.
    void forgetSong();

    RemoteCommandServer* server_;
    Songinformation song_;
    CurfileInfo curfile_;
    Heartbeat heartbeat_;
    int position_ = 0;
    int length_ = 0;
};
