#pragma once
// Read access to the media library's state for tests and benchmarks: the
// library's own interface is only what the program wires, so what a test
// checks beyond its signals is read here.

#include "mediahost/media/MusicBox.h"

class MusicBoxProbe {
public:
    explicit MusicBoxProbe(const MusicBox& library) : lib_(library) {}

    const QList<Deviceinformation>& deviceList() const { return lib_.storage_->devices(); }
    const QVector<MediaObjectInfo>& mediaList() const { return lib_.mediaList_; }
    int currentIndex() const { return lib_.currentIndex_; }
    const MediaObjectInfo& current() const { return lib_.current_; }
    bool isAutoStarted() const { return lib_.autoStarted_; }
    quint8 mountRetries() const { return lib_.storage_->mountRetries(); }
    Player* player() const { return lib_.player_; }
    int savedMinute() const { return lib_.resume_.savedMinute(); }
    // A device scan (lsblk, mount) is running.
    bool isScanning() const { return lib_.storage_->isScanning(); }
    // The worker is walking a device.
    bool isWalking() const { return !lib_.worker_->getStop(); }

private:
    const MusicBox& lib_;
};

inline MusicBoxProbe probe(const MusicBox& library) { return MusicBoxProbe(library); }
