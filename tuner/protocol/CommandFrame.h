#pragma once
// Command frames, PC to processor: three sync bytes, the frame start, the
// operation, device id, slot, block type, item, element, link flag, a spare
// byte, the payload length (i16), the payload, the XOR of everything from
// the operation to the payload's end, and the end mark.
//
// The PC side encodes them; the device side (the simulator) decodes them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tuner/protocol/Frame.h"

namespace protocol {

struct Command {
  uint8_t operation = 0, slot = 0, type = 0, item = 0, element = 0, linkFlag = 0;
  std::vector<uint8_t> payload;
};

// A read request (and the status poll): its payload is eight zero bytes;
// element names where the reply is stored (0 or kTargetSlot).
Command ReadRequest(int slot, int type, int item, int target);
// A write carrying n bytes of payload.
Command WriteCommand(int slot, int type, int item, int element, int linkFlag, const uint8_t* payload, size_t n);

// The whole frame of a command.
std::vector<uint8_t> EncodeCommand(const Command& c);

// Decodes one complete command frame; nothing when sync, length, checksum or
// end mark are wrong.
std::optional<Command> ParseCommand(const uint8_t* frame, size_t n);

// Frame length once its 14-byte header is known; 0 while the header is incomplete.
size_t CommandLength(const uint8_t* bytes, size_t n);

}  // namespace protocol
