/*
 * Feeds each non-empty read to the assembler and restarts the last-byte timer; a partial frame is
 * dropped only after QuietGapMs of silence.
 */
#include "mediahost/serial/FrameReceiver.h"

void FrameReceiver::received(const QByteArray& bytes, const FrameCodec::Assembler::FrameSink& onFrame)
{
    if (bytes.isEmpty())
        return;
    lastByte_.start();
    assembler_.feed(bytes, onFrame);
}

void FrameReceiver::quiet(const FrameCodec::Assembler::FrameSink& onFrame)
{
    if (assembler_.inFrame() && lastByte_.isValid() && lastByte_.hasExpired(QuietGapMs))
        assembler_.dropPartial(onFrame);
}
