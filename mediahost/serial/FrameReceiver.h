#pragma once
// The receive side of a UART link: frames assembled across reads, and a
// partial frame given up once the line has been quiet for longer than the
// largest frame takes at 115,200 baud (2,064 bytes, about 180 ms), so a frame
// cut short cannot hold on to the good frames that come after a pause.

#include "mediahost/serial/FrameCodec.h"

#include <QElapsedTimer>

class FrameReceiver {
public:
    static constexpr int QuietGapMs = 250;

    // Bytes of one read.
    void received(const QByteArray& bytes, const FrameCodec::Assembler::FrameSink& onFrame);
    // A read that brought nothing.
    void quiet(const FrameCodec::Assembler::FrameSink& onFrame);
    bool inFrame() const { return assembler_.inFrame(); }

private:
    FrameCodec::Assembler assembler_;
    QElapsedTimer lastByte_;
};
