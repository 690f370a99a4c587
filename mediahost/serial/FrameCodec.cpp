/*
 * Encodes frames into bytes and decodes them again one byte at a time. `Assembler::step` hunts for
 * the sync run, stores the header and length, and learns where the frame ends once byte 10 is
 * stored. `finish` then checks the flag, checksum and tail. The bytes a rejected or dropped frame
 * stored are kept in `absorbed_` and fed through `step` again, so a sync hidden inside them is
 * still found.
 */
#include "mediahost/serial/FrameCodec.h"

namespace FrameCodec {

namespace {

std::array<quint8, HeaderSize> headerBytes(const Frame& f)
{
    return {f.head, f.flag, f.slot, f.group, f.command, f.sub, f.spare1, f.spare2};
}

// Data beyond 0xFFFF bytes is cut so that the length fits the two length bytes.
int framedLength(const Frame& f) { return qMin(f.data.size(), 0xFFFF); }

} // namespace

// Uses the same cut length as `build`, so sender and receiver agree. For example, head 0xB4, flag
// 1, other header bytes 0 and one zero data byte give 0xB4 ^ 0x01 ^ 0x01 ^ 0x00 = 0xB4.
quint8 checksum(const Frame& frame)
{
    quint8 sum = 0;
    for (quint8 b : headerBytes(frame))
        sum ^= b;
    const int n = framedLength(frame);
    sum ^= quint8(n & 0xFF);
    sum ^= quint8(n >> 8);
    for (int i = 0; i < n; ++i)
        sum ^= quint8(frame.data[i]);
    return sum;
}

QByteArray build(const Frame& frame)
{
    const int n = framedLength(frame);
    QByteArray out;
    out.reserve(n + FixedSize);
    out.append(3, char(SyncByte));
    out.append(char(SyncEnd));
    for (quint8 b : headerBytes(frame))
        out.append(char(b));
    out.append(char(n & 0xFF));
    out.append(char(n >> 8));
    out.append(frame.data.constData(), n);
    out.append(char(checksum(frame)));
    out.append(char(Tail));
    return out;
}

void Assembler::reset()
{
    syncCount_ = 0;
    inFrame_ = false;
    position_ = 0;
    expected_ = -1;
}

// The count includes frames rejected while the absorbed bytes are searched again.
int Assembler::feed(const QByteArray& bytes, const FrameSink& onFrame)
{
    int rejected = 0;
    for (char c : bytes) {
        Result result = step(quint8(c));
        if (result == Result::Accepted)
            onFrame(frame_);
        if (result == Result::Rejected)
            rejected += 1 + searchAgain(absorbed_, onFrame);
    }
    return rejected;
}

void Assembler::dropPartial(const FrameSink& onFrame)
{
    if (!inFrame_)
        return;
    // `reject` copies the `position_` stored bytes into `absorbed_` and resets before the search
    // starts again.
    const int stored = position_;
    reject(stored);
    searchAgain(absorbed_, onFrame);
}

int Assembler::searchAgain(QByteArray bytes, const FrameSink& onFrame)
{
    int rejected = 0;
    // Each pass starts at least four bytes (a sync) further on, so this ends.
    for (int i = 0; i < bytes.size();) {
        const Result result = step(quint8(bytes[i++]));
        if (result == Result::Accepted)
            onFrame(frame_);
        if (result == Result::Rejected) {
            ++rejected;
            // A rejection inside the search puts its own absorbed bytes ahead of those still
            // unsearched.
            bytes = absorbed_ + bytes.mid(i);
            i = 0;
        }
    }
    return rejected;
}

Assembler::Result Assembler::step(quint8 byte)
{
    // Outside a frame every byte clears the position. A3 opens a frame only after exactly three
    // A2s: A2 A2 A2 A2 A3 leaves the count at 4 and opens none.
    if (!inFrame_) {
        if (byte == SyncByte) {
            ++syncCount_;
        } else if (byte == SyncEnd && syncCount_ == SyncRun) {
            inFrame_ = true;
            syncCount_ = 0;
        } else {
            syncCount_ = 0;
        }
        position_ = 0;
        expected_ = -1;
        return Result::Pending;
    }

    area_[std::size_t(position_++)] = byte;
    // Stored bytes 8 and 9 are the little-endian length. The frame ends after 10 + n data +
    // checksum + tail = n + 12 stored bytes, e.g. 13 for n 1.
    if (position_ == 10) {
        const int n = area_[8] | (area_[9] << 8);
        if (n > MaxDataSize)
            return reject(position_); // more than the receive area holds
        expected_ = n + 12;
    }
    if (position_ != expected_)
        return Result::Pending;
    return finish();
}

Assembler::Result Assembler::reject(int stored)
{
    absorbed_ = QByteArray(reinterpret_cast<const char*>(area_.data()), stored);
    reset();
    return Result::Rejected;
}

Assembler::Result Assembler::finish()
{
    const int n = expected_ - 12;
    Frame f;
    f.head = area_[0];
    f.flag = area_[1];
    f.slot = area_[2];
    f.group = area_[3];
    f.command = area_[4];
    f.sub = area_[5];
    f.spare1 = area_[6];
    f.spare2 = area_[7];
    f.data = QByteArray(reinterpret_cast<const char*>(area_.data()) + 10, n);
    // The checksum is recomputed over the decoded fields and compared with the byte after the
    // data; the flag must be 1.
    const bool ok = f.flag == 1 && area_[std::size_t(n + 10)] == checksum(f)
        && area_[std::size_t(n + 11)] == Tail;
    if (!ok)
        return reject(expected_);
    reset();
    frame_ = std::move(f);
    return Result::Accepted;
}

} // namespace FrameCodec
