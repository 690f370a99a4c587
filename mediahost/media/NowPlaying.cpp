/*
 * Publishes the file now playing to the command server's fields and to two signals, the
 * current-file record and the heartbeat. `opened` fills tags and codec and rate codes from the
 * player's report, `chosen` wipes what was known of the previous song, and `tick` carries position
 * and length. `testSignal` and `clear` reset the shown state. `song_`, `curfile_` and `heartbeat_`
 * persist between calls, so each emitted heartbeat also carries fields set by earlier calls, such
 * as the track count and play mode.
 */
#include "mediahost/media/NowPlaying.h"

#include "mediahost/core/RemoteCommandServer.h"
#include "mediahost/core/StateKeys.h"
#include "mediahost/media/FileTypeLabels.h"

namespace {

// Stands in for an empty album or artist tag, both on the server and in the record.
const QString kUnknownTag = QStringLiteral("未知");

} // namespace

NowPlaying::NowPlaying(RemoteCommandServer* server, QObject* parent) : QObject(parent), server_(server) {}

void NowPlaying::setServerField(const QString& key, const QJsonValue& value) { server_->setField(key, value); }

void NowPlaying::opened(const Songinformation& info, const MediaObjectInfo& file, const QString& deviceLabel,
                        int trackNumber, const DsdDetails& dsd)
{
    song_ = info;
    // Runs before the empty-tag defaults, so a DSD file's artist and album replace those in
    // `info`; if the DSD artist is empty, the default tag still applies.
    getFiletypeLabel(song_.sampleRate, song_.decoder, dsd);
    if (song_.album.isEmpty())
        song_.album = kUnknownTag;
    if (song_.artist.isEmpty())
        song_.artist = kUnknownTag;

    curfile_.setName(file.fileName);
    curfile_.setAlbum(song_.album);
    curfile_.setArtist(song_.artist);
    curfile_.setDeviceLabel(deviceLabel);

    showFile(file.fileName, file.filePath, trackNumber);
    setServerField(StateKey::Albumname, song_.album);
    setServerField(StateKey::Artistname, song_.artist);
    emit UploadFeilInfo(curfile_);

    // Only the track number is refreshed here; the heartbeat's position, length and count keep the
    // values of the last tick or `listed`.
    heartbeat_.trackNumber = quint32(trackNumber);
    emit Uploadheartbeat(heartbeat_);
}

void NowPlaying::chosen(const MediaObjectInfo& file, int trackNumber)
{
    // Blanks tags, decoder, test-signal kind and times before the new name shows, so nothing of
    // the previous file mixes with it.
    forgetSong();
    showFile(file.fileName, file.filePath, trackNumber);
}

void NowPlaying::listed(int trackCount)
{
    // The server field is set even when the count is unchanged; only the heartbeat is skipped.
    setServerField(StateKey::TotalID, trackCount);
    // Without a file playing no tick follows to tell the links.
    if (heartbeat_.trackCount == quint32(trackCount))
        return;
    heartbeat_.trackCount = quint32(trackCount);
    emit Uploadheartbeat(heartbeat_);
}

void NowPlaying::showFile(const QString& name, const QString& path, int trackNumber)
{
    setServerField(StateKey::Currentlyname, name);
    setServerField(StateKey::Currentlypath, path);
    setServerField(StateKey::CurrentlyID, trackNumber);
}

void NowPlaying::forgetSong()
{
    position_ = length_ = 0;
    song_ = Songinformation{};
    // The Latin-1 keys convert to `QString` for `setServerField`.
    for (QLatin1String key : {StateKey::Albumname, StateKey::Artistname, StateKey::Currentlydecoder})
        setServerField(key, QString());
    setServerField(StateKey::IsHiFi, false);
    setServerField(StateKey::Testsignal, QString());
    setServerField(StateKey::Playbacktime, 0);
    setServerField(StateKey::Totaltime, 0);
}

void NowPlaying::getFiletypeLabel(QString sampleRate, const QString& decoder, const DsdDetails& dsd)
{
    if (decoder == QLatin1String("ffdsd")) {
        if (dsd.isDsd) {
            song_.artist = dsd.artist;
            if (!dsd.firstComment.isEmpty())
                song_.album = dsd.firstComment.mid(dsd.firstComment.lastIndexOf(QLatin1Char(':')) + 1).mid(1);
        }
        // The by-value `sampleRate` is overwritten, so the rate label below is built from the DSD
        // rate name, and `song_` keeps that name too.
        sampleRate = song_.sampleRate = dsdRateName(dsd.dsdRate);
    }
    const CodecLabel codec = codecLabel(decoder, song_.suffix);
    // An absent code leaves the value already in `curfile_` in place; only `clear` resets the
    // record.
    if (codec.codecCode)
        curfile_.codecCode = *codec.codecCode;
    if (codec.hiFi)
        curfile_.hiFi = *codec.hiFi;
    const RateLabel rate = rateLabel(sampleRate);
    if (rate.rateCode)
        curfile_.rateCode = *rate.rateCode;
    setServerField(StateKey::IsHiFi, int(curfile_.hiFi));
    setServerField(StateKey::Currentlydecoder, codec.label + QLatin1Char('/') + rate.label);
}

void NowPlaying::tick(int position, int length, quint8 playMode, int trackNumber, int trackCount)
{
    position_ = position;
    length_ = length;
    setServerField(StateKey::Playbacktime, position_);
    setServerField(StateKey::Totaltime, length_);
    setServerField(StateKey::TotalID, trackCount);
    heartbeat_.playMode = playMode;
    heartbeat_.trackNumber = quint32(trackNumber);
    heartbeat_.trackCount = quint32(trackCount);
    // Clamped before the unsigned cast, so -1 becomes 0 rather than 4294967295.
    heartbeat_.positionSeconds = quint32(qMax(position_, 0));
    heartbeat_.lengthSeconds = quint32(qMax(length_, 0));
    emit Uploadheartbeat(heartbeat_);
}

void NowPlaying::testSignal(const QString& title, const QString& kind)
{
    // Clearing first means the kind set below survives; `forgetSong` would otherwise blank it.
    clear();
    curfile_.setName(title);
    showFile(title, QString(), 0);
    setServerField(StateKey::Testsignal, kind);
    emit UploadFeilInfo(curfile_);
}

void NowPlaying::clear()
{
    forgetSong();
    showFile(QString(), QString(), 0);
    curfile_ = CurfileInfo{};
    emit UploadFeilInfo(curfile_);
    // Play mode and track count are kept, so the links still see the list size.
    heartbeat_.trackNumber = heartbeat_.positionSeconds = heartbeat_.lengthSeconds = 0;
    emit Uploadheartbeat(heartbeat_);
}
