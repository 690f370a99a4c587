#pragma once
// What the player asks of either engine once a file is open: the library's
// stream (LibraryStream) or the external player's process (MplayerProcess).

class PlaybackEngine {
public:
    virtual ~PlaybackEngine() = default;

    // Starts the opened file, or continues it after pause().
    virtual void resume() = 0;
    virtual void pause() = 0;
    // To `seconds` from the start of the file.
    virtual void seekTo(int seconds) = 0;
};
