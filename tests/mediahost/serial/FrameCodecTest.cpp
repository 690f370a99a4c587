/*
 * Tests for the serial frame codec. FrameCodec::build lays a Frame out on the wire as a sync run,
 * header, length, data, checksum and tail byte. FrameCodec::Assembler::feed accepts bytes in
 * pieces of any size, calls back once for each frame that passes its checks, and returns how many
 * candidate frames it rejected. After a rejection, the assembler searches the rejected span again
 * for frames it held. reset() throws away a half-read frame.
 */
#include "mediahost/serial/FrameCodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fixes group 4, command 0x90 and sub 0xAB, so that only the head and data vary between tests.
Frame sample(quint8 head = 0x66, QByteArray data = QByteArray("\x01\x02\x03", 3))
{
    Frame f;
    f.head = head;
    f.group = 4;
    f.command = 0x90;
    f.sub = 0xAB;
    f.data = data;
    return f;
}

// Feeds every byte; returns the accepted frames and counts the rejected ones.
std::vector<Frame> feedAll(FrameCodec::Assembler& a, const QByteArray& bytes, int* rejected = nullptr)
{
    std::vector<Frame> frames;
    // feed itself returns the number rejected during this call; the count is added only when asked
    // for.
    const int n = a.feed(bytes, [&](const Frame& f) { frames.push_back(f); });
    if (rejected)
        *rejected += n;
    return frames;
}

TEST(FrameCodec, BuildsTheWireLayout)
{
    const QByteArray bytes = FrameCodec::build(sample());
    // Four sync bytes, then an eight-byte header (head, 0x01, 0x00, group, command, sub, two
    // zeros), the length low byte first (3 gives 03 00), and the data.
    const QByteArray expected("\xA2\xA2\xA2\xA3" "\x66\x01\x00\x04\x90\xAB\x00\x00" "\x03\x00"
                              "\x01\x02\x03", 17);
    // 16 fixed bytes (4 sync, 8 header, 2 length, checksum and tail) plus 3 data bytes make 19.
    ASSERT_EQ(bytes.size(), 3 + 16);
    EXPECT_EQ(bytes.left(17), expected);
    quint8 x = 0;
    // The checksum is the XOR of every byte from the head through the last data byte; the sync run
    // is not included.
    for (int i = 4; i < 17; ++i)
        x ^= quint8(bytes[i]);
    EXPECT_EQ(quint8(bytes[17]), x);
    EXPECT_EQ(quint8(bytes[18]), 0xAA);
}

TEST(FrameCodec, RoundTripsAndSplitsAnywhere)
{
    const Frame f = sample(0xB3, QByteArray(300, '\x5A'));
    const QByteArray bytes = FrameCodec::build(f);
    // Splits fall inside the sync run, right after it, inside the header, at the start of the
    // data, inside the data and before the tail. Each split uses a fresh assembler, and the first
    // half alone must give nothing.
    for (int split : {1, 4, 9, 14, 200, bytes.size() - 1}) {
        FrameCodec::Assembler a;
        EXPECT_TRUE(feedAll(a, bytes.left(split)).empty());
        const auto frames = feedAll(a, bytes.mid(split));
        ASSERT_EQ(frames.size(), 1u) << "split at " << split;
        EXPECT_EQ(frames[0].head, 0xB3);
        EXPECT_EQ(frames[0].sub, 0xAB);
        EXPECT_EQ(frames[0].data, f.data);
    }
}

TEST(FrameCodec, ExactlyThreeSyncBytesOpenAFrame)
{
    // Everything after the four sync bytes, so that each case below supplies its own opening.
    const QByteArray body = FrameCodec::build(sample()).mid(4);
    struct Case { QByteArray prefix; size_t frames; };
    // Three 0xA2 then 0xA3 open a frame. Four 0xA2, only two, or a run broken by 0x00 do not. A
    // leading stray byte before a proper run is skipped.
    const Case cases[] = {
        {QByteArray("\xA2\xA2\xA2\xA3", 4), 1},
        {QByteArray("\xA2\xA2\xA2\xA2\xA3", 5), 0},
        {QByteArray("\xA2\xA2\xA3", 3), 0},
        {QByteArray("\x00\xA2\xA2\xA2\xA3", 5), 1},
        {QByteArray("\xA2\xA2\x00\xA2\xA3", 5), 0},
    };
    for (const Case& c : cases) {
        FrameCodec::Assembler a;
        EXPECT_EQ(feedAll(a, c.prefix + body).size(), c.frames) << c.prefix.toHex().constData();
    }
}

TEST(FrameCodec, RejectsBadChecksumTailAndFlagThenResynchronises)
{
    const QByteArray good = FrameCodec::build(sample());
    QByteArray badSum = good;
    // Flipping one checksum bit; the tail case below replaces the 0xAA.
    badSum[badSum.size() - 2] = char(badSum[badSum.size() - 2] ^ 0x01);
    QByteArray badTail = good;
    badTail[badTail.size() - 1] = '\x55';
    Frame flagged = sample();
    flagged.flag = 2;

    for (const QByteArray& bad : {badSum, badTail, FrameCodec::build(flagged)}) {
        FrameCodec::Assembler a;
        int rejected = 0;
        // The bad frame directly ahead of a good one: one rejection, and the good frame is still
        // found.
        const auto frames = feedAll(a, bad + good, &rejected);
        EXPECT_EQ(rejected, 1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].data, sample().data);
    }
}

TEST(FrameCodec, AcknowledgementHeadIsDeliveredForTheLinkToIgnore)
{
    // The assembler checks only the frame itself; which heads count is the
    // link's rule (the DSP link ignores 0x64, see DspLinkTest).
    FrameCodec::Assembler a;
    const auto frames = feedAll(a, FrameCodec::build(sample(0x64, QByteArray())));
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].head, 0x64);
    EXPECT_TRUE(frames[0].data.isEmpty());
}

TEST(FrameCodec, LengthBeyondTheReceiveAreaIsDroppedWithoutOverrun)
{
    // Announces 0xFFFF bytes; the following valid frame must still come through.
    QByteArray hostile("\xA2\xA2\xA2\xA3" "\x66\x01\x00\x04\x90\x00\x00\x00" "\xFF\xFF", 14);
    hostile.append(QByteArray(5000, '\x11'));
    FrameCodec::Assembler a;
    int rejected = 0;
    const auto frames = feedAll(a, hostile + FrameCodec::build(sample()), &rejected);
    EXPECT_EQ(rejected, 1);
    ASSERT_EQ(frames.size(), 1u);

    // The largest frame that fits is still taken.
    FrameCodec::Assembler b;
    // A frame whose data length is exactly MaxDataSize marks the upper limit, which is still
    // accepted.
    const auto full = feedAll(b, FrameCodec::build(sample(0x66, QByteArray(FrameCodec::MaxDataSize, '\x22'))));
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].data.size(), FrameCodec::MaxDataSize);
}

// A frame that fails is searched again for the frames its span took in.
TEST(FrameCodec, GoodFramesInsideARejectedOneAreFound)
{
    const QByteArray good = FrameCodec::build(sample());
    const QByteArray start("\xA2\xA2\xA2\xA3" "\x66\x01\x00\x04\x90\x00\x00\x00", 12);
    struct Case { const char* name; QByteArray bytes; int rejected; size_t frames; };
    // The cases are a length that runs past the good frames it swallows, two truncated frames
    // before a whole one, a partial frame whose sync run is cut after two bytes, and a frame
    // opened inside another's announced span.
    const Case cases[] = {
        {"a length longer than what follows", start + QByteArray("\x00\x08", 2) + good + good + QByteArray(2100, '\x11'), 1, 2},
        {"frames cut short", good.left(9) + good.left(13) + good, 2, 1},
        {"a sync run split by the cut", good.left(12) + good.left(2) + good.mid(2), 1, 1},
        {"nested lengths", start + QByteArray("\x00\x02", 2) + start + QByteArray("\x00\x01", 2) + good + QByteArray(600, '\x11'), 2, 1},
    };
    for (const Case& c : cases) {
        FrameCodec::Assembler a;
        int rejected = 0;
        const auto frames = feedAll(a, c.bytes, &rejected);
        EXPECT_EQ(rejected, c.rejected) << c.name;
        EXPECT_EQ(frames.size(), c.frames) << c.name;
        for (const Frame& f : frames)
            EXPECT_EQ(f.data, sample().data) << c.name;
    }
}

TEST(FrameCodec, ResetDropsAPartialFrame)
{
    const QByteArray bytes = FrameCodec::build(sample());
    FrameCodec::Assembler a;
    // Ten bytes leave the assembler inside a frame; after reset, the rest alone yields nothing,
    // while a whole frame fed afterwards is read normally.
    feedAll(a, bytes.left(10));
    EXPECT_TRUE(a.inFrame());
    a.reset();
    EXPECT_TRUE(feedAll(a, bytes.mid(10)).empty());
    EXPECT_EQ(feedAll(a, bytes).size(), 1u);
}

} // namespace
