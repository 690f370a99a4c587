/*
 * Holds pure choice rules: `keyChoice` and `endOfFileChoice` check for an empty list and dispatch
 * by mode to the index helpers. The folder modes first scan the list for the current path's folder
 * range. The random modes reseed one `ModeRandom` generator from the clock before each draw.
 * `playedMinute` and `minuteToSave` turn a position into the minute to persist.
 */
#include "mediahost/media/PlayModes.h"

namespace PlayModes {

namespace {

// With no '/', `left(-1)` returns the whole path, so such a path is its own folder.
QString folderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/'))); }

constexpr int FolderRandomDraws = 6;

} // namespace

FolderRange Findfolderrange(const QVector<MediaObjectInfo>& mediaList, const QString& filePath)
{
    const QString folder = folderOf(filePath);
    // A first index of -1 means no match yet. The range spans the first to the last match,
    // including other folders in between: folders A, B, A at 0, 1, 2 give {0, 2}.
    FolderRange range{-1, -1};
    for (int i = 0; i < mediaList.size(); ++i) {
        if (folderOf(mediaList.at(i).filePath) != folder)
            continue;
        if (range.first < 0)
            range.first = i;
        range.last = i;
    }
    if (range.first < 0)
        return FolderRange{0, int(mediaList.size()) - 1};
    return range;
}

void ModeRandom::seedForRandomPlay(const QTime& now)
{
    const quint32 r = draw();
    // This is 32-bit arithmetic that wraps. At second 0 the product vanishes, so the seed is just
    // the millisecond, e.g. 250.
    engine_.seed(r * quint32(now.second() * 1000) + quint32(now.msec()));
}

void ModeRandom::seedForFolderRandom(const QTime& now)
{
    quint32 seed = quint32(now.msec());
    for (int i = 0; i < FolderRandomDraws; ++i)
        seed *= draw();
    engine_.seed(seed);
}

// This wraps at the end: index 4 of 5 gives 0.
int sequencePlay(int currentIndex, int size) { return currentIndex + 1 >= size ? 0 : currentIndex + 1; }

int singlePlay(int currentIndex) { return currentIndex; }

int randomplay(int size, ModeRandom& random, const QTime& now)
{
    random.seedForRandomPlay(now);
    // `size` is positive here because `keyChoice` returns early on an empty list.
    return int(random.draw() % quint32(size));
}

int FLoopPlay(const FolderRange& range, int currentIndex, bool forward)
{
    // From outside the range, forward enters at `first` and backward at `last`.
    if (currentIndex < range.first || currentIndex > range.last)
        return forward ? range.first : range.last;
    if (forward)
        return currentIndex + 1 > range.last ? range.first : currentIndex + 1;
    return currentIndex - 1 < range.first ? range.last : currentIndex - 1;
}

int FRPlay(const FolderRange& range, int size, ModeRandom& random, const QTime& now)
{
    // A one-entry list returns at once, without reseeding.
    if (size == 1)
        return 0;
    random.seedForFolderRandom(now);
    // For the range {3, 5}, the draw modulo 3 is offset by 3, giving 3, 4 or 5.
    return range.first + int(random.draw() % quint32(range.last - range.first + 1));
}

std::optional<int> keyChoice(quint8 mode, const QVector<MediaObjectInfo>& mediaList, int currentIndex,
                             const QString& currentPath, bool next, ModeRandom& random, const QTime& now)
{
    const int size = mediaList.size();
    if (size == 0)
        return std::nullopt;
    switch (mode) {
    case Random:
        return randomplay(size, random, now);
    case FolderLoop:
        return FLoopPlay(Findfolderrange(mediaList, currentPath), currentIndex, next);
    case FolderRandom:
        return FRPlay(Findfolderrange(mediaList, currentPath), size, random, now);
    default: // Sequential and RepeatOne step through the list
        if (next)
            return sequencePlay(currentIndex, size);
        // Index 0, or an index past the list, wraps to the last entry.
        return currentIndex - 1 < 0 || currentIndex - 1 >= size ? size - 1 : currentIndex - 1;
    }
}

std::optional<int> endOfFileChoice(quint8 mode, const QVector<MediaObjectInfo>& mediaList, int currentIndex,
                                   const QString& currentPath, ModeRandom& random, const QTime& now)
{
    if (mediaList.isEmpty())
        return std::nullopt;
    switch (mode) {
    case RepeatOne:
        // Only at the end of a file does mode 2 repeat; its keys step like mode 0.
        return singlePlay(currentIndex);
    case Random:
    case FolderLoop:
    case FolderRandom:
        return keyChoice(mode, mediaList, currentIndex, currentPath, true, random, now);
    default:
        return sequencePlay(currentIndex, mediaList.size());
    }
}

quint8 playedMinute(qint64 positionSeconds)
{
    constexpr qint64 MaxMinute = 255;
    // Whole minutes are bounded to 0..255: 3725 s gives 62, and any position from 15300 s upward
    // gives 255.
    return quint8(qBound<qint64>(0, positionSeconds / 60, MaxMinute));
}

std::optional<quint8> minuteToSave(qint64 positionSeconds, int savedMinute)
{
    const quint8 minute = playedMinute(positionSeconds);
    // Only a one-minute step saves. With 3 saved, 250 s gives 4, but 310 s (minute 5, as after a
    // seek) gives nothing.
    if (int(minute) - savedMinute == 1)
        return minute;
    return std::nullopt;
}

} // namespace PlayModes
