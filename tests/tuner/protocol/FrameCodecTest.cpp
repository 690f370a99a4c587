// The frame codec on its own, with bytes only: each command kind as the PC
// encodes it, decoded by the device side and answered, and the answer
// reassembled from 64-byte reports and decoded as the PC reads it; every
// frame byte-exact against a literal.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tuner/model/ParamImage.h"
#include "tuner/protocol/BlockAddress.h"
#include "tuner/protocol/CommandFrame.h"
#include "tuner/protocol/ReplyAssembler.h"
#include "tuner/protocol/ReplyFrame.h"

using namespace protocol;

namespace {

// Hex bytes; "11*112" is 112 bytes 0x11, "|" only separates the parts.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "|") continue;
    const size_t star = token.find('*');
    const auto value = static_cast<uint8_t>(std::stoul(token.substr(0, star), nullptr, 16));
    const size_t count = star == std::string::npos ? 1 : std::stoul(token.substr(star + 1));
    out.insert(out.end(), count, value);
  }
  return out;
}

// What the PC's receive path makes of a byte stream sent as input reports.
std::optional<Reply> Receive(ReplyAssembler& assembler, const std::vector<uint8_t>& stream) {
  bool complete = false;
  for (const Report& r : SplitIntoReports(stream)) complete = assembler.Feed(r.data() + 1, kReportData);
  if (!complete) return std::nullopt;
  return DecodeReply(assembler.Frame(), assembler.FrameLength());
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

TEST(FrameCodec, EveryCommandKindIsDecodedByTheDeviceAndAnsweredBack) {
  const std::vector<uint8_t> band = Hex("3E 00 58 02 1B 00 00 00"), micBlock = Hex("11*112");
  const std::vector<uint8_t> name = Hex("43 6C 75 62 20*11 00"), chunk = Hex("01 02 03 04");
  const std::vector<uint8_t> zeros7(7, 0);
  struct Case {
    const char* name;
    Command command;
    std::string frame;
    uint8_t answer;
    std::vector<uint8_t> answerPayload;
    std::string answerStream;
  } cases[] = {
      {"element write of a linked channel", WriteCommand(0, kOutput, 2, 5, 1, band.data(), band.size()),
       "A2 A2 A2 A3 B3 01 00 03 02 05 01 00 08 00 | 3E 00 58 02 1B 00 00 00 | C0 AA", kAck, {},
       "A2 A2 A2 A3 64 01 00 03 02 05 00 00 00 00 | 61 AA"},
      {"status poll", ReadRequest(0, kSystem, kItemStatus, 0),
       "A2 A2 A2 A3 B4 01 00 04 03 00 00 00 08 00 | 00*8 | BA AA", kData, Hex("1E 02 01 00 00 00 00 00"),
       "A2 A2 A2 A3 66 01 00 04 03 00 00 00 08 00 | 1E 02 01 00 00 00 00 00 | 75 AA"},
      {"block write of the microphone to slot 2", WriteCommand(2, kMicInput, 0, 0, 0, micBlock.data(), 112),
       "A2 A2 A2 A3 B3 01 02 01 00 00 00 00 70 00 | 11*112 | C1 AA", kAck, {},
       "A2 A2 A2 A3 64 01 02 01 00 00 00 00 00 00 | 66 AA"},
      {"block read of slot 3 into its own record", ReadRequest(3, kMicInput, 0, kTargetSlot),
       "A2 A2 A2 A3 B4 01 03 01 00 AB 00 00 08 00 | 00*8 | 14 AA", kData, micBlock,
       "A2 A2 A2 A3 66 01 03 01 00 AB 00 00 70 00 | 11*112 | BE AA"},
      {"identification read", ReadRequest(0, kSystem, kItemIdentification, 0),
       "A2 A2 A2 A3 B4 01 00 04 88 00 00 00 08 00 | 00*8 | 31 AA", kData, Bytes("DSD-770-31EQ-V3.0"),
       "A2 A2 A2 A3 66 01 00 04 88 00 00 00 11 00 | 44 53 44 2D 37 37 30 2D 33 31 45 51 2D 56 33 2E 30 | D9 AA"},
      {"slot name write", WriteCommand(2, kSystem, kItemSlotName, 0, 0, name.data(), name.size()),
       "A2 A2 A2 A3 B3 01 02 04 86 00 00 00 10 00 | 43 6C 75 62 20*11 00 | 3A AA", kAck, {},
       "A2 A2 A2 A3 64 01 02 04 86 00 00 00 00 00 | E5 AA"},
      {"factory reset", WriteCommand(0, kSystem, kItemFactoryReset, 0, 0, zeros7.data(), zeros7.size()),
       "A2 A2 A2 A3 B3 01 00 04 89 00 00 00 07 00 | 00*7 | 38 AA", kAck, {},
       "A2 A2 A2 A3 64 01 00 04 89 00 00 00 00 00 | E8 AA"},
      {"firmware stage refused", WriteCommand(0, kSystem, 177, 0, 0, chunk.data(), chunk.size()),
       "A2 A2 A2 A3 B3 01 00 04 B1 00 00 00 04 00 | 01 02 03 04 | 07 AA", kResend, {},
       "A2 A2 A2 A3 65 01 00 04 B1 00 00 00 00 00 | D1 AA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> frame = EncodeCommand(c.command);
    ASSERT_EQ(frame, Hex(c.frame));
    EXPECT_EQ(CommandLength(frame.data(), kHeaderSize), frame.size());

    const std::optional<Command> got = ParseCommand(frame.data(), frame.size());
    ASSERT_TRUE(got);
    EXPECT_EQ(std::vector<int>({got->operation, got->slot, got->type, got->item, got->element, got->linkFlag}),
              std::vector<int>({c.command.operation, c.command.slot, c.command.type, c.command.item,
                                c.command.element, c.command.linkFlag}));
    EXPECT_EQ(got->payload, c.command.payload);

    const std::vector<uint8_t> answer = BuildReply(AnswerTo(*got, c.answer), c.answerPayload.data(), c.answerPayload.size());
    ASSERT_EQ(answer, Hex(c.answerStream));
    ReplyAssembler assembler;
    const std::optional<Reply> reply = Receive(assembler, answer);
    ASSERT_TRUE(reply);
    EXPECT_EQ(std::vector<int>({reply->code, reply->slot, reply->type, reply->item, reply->target}),
              std::vector<int>({c.answer, got->slot, got->type, got->item, got->element}));
    EXPECT_EQ(std::vector<uint8_t>(reply->payload, reply->payload + reply->length), c.answerPayload);
  }
}

TEST(FrameCodec, DamagedFramesAreRefusedOnBothSides) {
  const std::vector<uint8_t> poll = Hex("A2 A2 A2 A3 B4 01 00 04 03 00 00 00 08 00 | 00*8 | BA AA");
  // sync, frame start, length, checksum, end mark
  for (size_t at : {0u, 3u, 12u, 22u, 23u}) {
    std::vector<uint8_t> bad = poll;
    bad[at] ^= 0x01;
    EXPECT_FALSE(ParseCommand(bad.data(), bad.size())) << at;
  }
  EXPECT_FALSE(ParseCommand(poll.data(), poll.size() - 1));
  EXPECT_EQ(CommandLength(poll.data(), kHeaderSize - 1), 0u);

  const std::vector<uint8_t> ack = Hex("A2 A2 A2 A3 64 01 00 03 02 05 00 00 00 00 | 61 AA");
  for (size_t at : {14u, 15u}) {  // checksum, end mark
    std::vector<uint8_t> bad = ack;
    bad[at] ^= 0x01;
    ReplyAssembler assembler;
    EXPECT_FALSE(Receive(assembler, bad)) << at;
    EXPECT_FALSE(assembler.InFrame());  // hunting for the next frame again
  }
  const std::vector<uint8_t> frame(ack.begin() + 3, ack.end());
  EXPECT_TRUE(DecodeReply(frame.data(), frame.size()));
  EXPECT_FALSE(DecodeReply(frame.data(), frame.size() - 1));
  EXPECT_EQ(ReplyLength(frame.data(), kReplyOverhead - 1), 0u);
}

TEST(BlockAddress, OneTableForEveryBlock) {
  const auto image = std::make_unique<ParamImage>();
  struct Case {
    int type, slot, item;
    const uint8_t* record;
    size_t wire, room;
  } cases[] = {
      {kOutput, 0, 9, image->ChannelRecord(0, 9), 296, 298},
      {kOutput, 20, 0, image->ChannelRecord(20, 0), 296, 298},
      {kMicInput, 3, 0, image->InputRecord(3, 0), 112, 112},
      {kMusicInput, 0, 1, image->InputRecord(0, 0), 112, 112},
      {kMusicInput, 0, 2, image->InputRecord(0, 1), 112, 112},
      {kEffect, 0, 0, image->EffectRecord(0), 96, layout::kEffectRecordSize},
      {kEffect, layout::kLastEffectSlot, 0, image->EffectSlot(layout::kLastEffectSlot), 96, layout::kEffectSlotSize},
      // no such block
      {kOutput, 0, 10, nullptr, 0, 0},
      {kOutput, 21, 0, nullptr, 0, 0},
      {kOutput, -1, 0, nullptr, 0, 0},
      {kMicInput, 0, 1, nullptr, 0, 0},
      {kMusicInput, 0, 0, nullptr, 0, 0},
      {kMusicInput, 0, 3, nullptr, 0, 0},
      {kEffect, 0, 1, nullptr, 0, 0},
      {kEffect, layout::kLastEffectSlot + 1, 0, nullptr, 0, 0},
      {kSystem, 0, 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << "/" << c.slot << "/" << c.item);
    const BlockAddress a = AddressOf(*image, c.type, c.slot, c.item);
    EXPECT_EQ(a.record, c.record);
    EXPECT_EQ(a.wireSize, c.wire);
    EXPECT_EQ(a.recordSize, c.room);
  }
}
