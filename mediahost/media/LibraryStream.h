#pragma once
// The audio library's engine: one stream at a time on the library's shared
// output, which stays up between files.

#include "mediahost/core/Records.h"
#include "mediahost/media/EngineChoice.h"
#include "mediahost/media/PlaybackEngine.h"

class LibraryStream : public PlaybackEngine {
public:
    LibraryStream();
    ~LibraryStream() override;
    LibraryStream(const LibraryStream&) = delete;
    LibraryStream& operator=(const LibraryStream&) = delete;

    // The output's rate unless a test signal asks for another.
    static constexpr int OutputRate = 44100;

    // The output is opened with the first stream; false when it cannot be.
    bool initialize() { return initializeOutput(OutputRate); }
    // Opens the library's output at `rate`; true when it is open (already open: at its own rate).
    static bool initializeOutput(int rate);
    // A new stream of `path`, the previous one freed; the handle is 0 when
    // the library cannot read the file.
    void open(StreamKind kind, const QByteArray& path);
    // Frees the stream; a freed handle is never used again.
    void free();
    // Closes the output as well.
    void freeAll();

    void resume() override;
    void pause() override;
    void seekTo(int seconds) override { setPosition(seconds); }

    quint32 handle() const { return stream_; }
    // Length and position in seconds; -1 without a stream.
    double length() const;
    double position() const;
    bool setPosition(double seconds);
    bool isActive() const;
    bool hasStarted() const { return stream_ && started_; }
    // Started, then stopped on its own: its data has ended, whatever length
    // its header declared.
    bool hasStopped() const { return hasStarted() && !isActive(); }
    DsdDetails dsdDetails() const;
    void setVolume(int v);

private:
    quint32 stream_ = 0;
    bool started_ = false;
};
