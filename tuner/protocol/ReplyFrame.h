#pragma once
// Reply frames, processor to PC: the frame start, the reply code (acknowledge,
// resend, data), device id, slot, block type, item, target, a spare byte, the
// payload length (i16), the payload, the XOR from the code to the payload's
// end, and the end mark. The device sends three sync bytes before it and the
// whole stream in 64-byte reports with zero padding.
//
// The device side encodes them; the PC side decodes what the receive
// assembler (ReplyAssembler) has put together.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tuner/protocol/CommandFrame.h"
#include "tuner/protocol/Frame.h"

namespace protocol {

struct ReplyHeader {
  uint8_t code = kAck, slot = 0, type = 0, item = 0, target = 0;
};

// The header of the device's answer to a command: its slot, type and item,
// and its element as the target.
ReplyHeader AnswerTo(const Command& c, uint8_t code);

// Sync bytes and reply frame.
std::vector<uint8_t> BuildReply(const ReplyHeader& header, const uint8_t* payload, size_t n);

using Report = std::array<uint8_t, kReportSize>;
// Splits a byte stream into 65-byte reports (id 0), zero-padding the last.
std::vector<Report> SplitIntoReports(const std::vector<uint8_t>& stream);

// A reply frame's fields; payload points into the frame.
struct Reply {
  int code = 0, slot = 0, type = 0, item = 0, target = 0;
  size_t length = 0;
  const uint8_t* payload = nullptr;
  // Slot of the record the reply is stored into: the addressed one for
  // target 0xAB, the live settings otherwise.
  int StoreSlot() const { return target == kTargetSlot ? slot : 0; }
};

// Frame length from its start byte once the bytes before its payload are
// known; 0 while they are incomplete.
size_t ReplyLength(const uint8_t* bytes, size_t n);

// Decodes a frame of n bytes from its start byte; nothing when it is shorter
// than its declared payload needs or its checksum or end mark are wrong.
std::optional<Reply> DecodeReply(const uint8_t* frame, size_t n);

}  // namespace protocol
