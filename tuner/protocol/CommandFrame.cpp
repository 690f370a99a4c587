/*
 * Builds PC-to-processor command frames and decodes them again. ReadRequest and WriteCommand fill
 * a Command. EncodeCommand lays it out at fixed offsets with the length, the XOR checksum and the
 * end mark. On the receiving side, CommandLength first learns the frame's size from its header,
 * then ParseCommand checks and decodes the whole frame.
 */
#include "tuner/protocol/CommandFrame.h"

#include <algorithm>

#include "tuner/model/Bytes.h"

namespace protocol {

namespace {
// Index 11 is never written, so it stays zero as the spare byte.
constexpr size_t kOperation = 4, kDevice = 5, kSlot = 6, kType = 7, kItem = 8, kElement = 9, kLinkFlag = 10;
constexpr size_t kLengthIndex = 12;
constexpr size_t kChecked = 4;  // the checksum covers the frame from the operation on
constexpr size_t kTrailer = 2;  // checksum and end mark

// Keeps only the low eight bits, so 256 would go out as 0.
uint8_t Byte(int v) { return static_cast<uint8_t>(v); }
}  // namespace

Command ReadRequest(int slot, int type, int item, int target) {
  // Read requests carry link flag 0, and the target goes in the element byte.
  return {kRead, Byte(slot), Byte(type), Byte(item), Byte(target), 0, std::vector<uint8_t>(kRequestPayload, 0)};
}

Command WriteCommand(int slot, int type, int item, int element, int linkFlag, const uint8_t* payload, size_t n) {
  return {kWrite, Byte(slot), Byte(type), Byte(item), Byte(element), Byte(linkFlag),
          std::vector<uint8_t>(payload, payload + n)};
}

std::vector<uint8_t> EncodeCommand(const Command& c) {
  const size_t n = c.payload.size();
  // The frame is the 14-byte header, the payload, the checksum and the end mark; an 8-byte read
  // request gives 24 bytes.
  std::vector<uint8_t> f(n + kFrameOverhead, 0);
  f[0] = f[1] = f[2] = kSync;
  f[3] = kFrameStart;
  f[kOperation] = c.operation;
  f[kDevice] = kDeviceId;
  f[kSlot] = c.slot;
  f[kType] = c.type;
  f[kItem] = c.item;
  f[kElement] = c.element;
  f[kLinkFlag] = c.linkFlag;
  bytes::PutI16(&f[kLengthIndex], static_cast<int>(n));
  std::copy(c.payload.begin(), c.payload.end(), f.begin() + kHeaderSize);
  // For an 8-byte payload, the XOR covers indexes 4..21 (18 bytes), lands at 22, and the end mark
  // at 23.
  f[kHeaderSize + n] = Xor(&f[kChecked], n + kHeaderSize - kChecked);
  f[kHeaderSize + n + 1] = kEndMark;
  return f;
}

size_t CommandLength(const uint8_t* bytes, size_t n) {
  if (n < kHeaderSize) return 0;
  // The declared payload length plus 16 bytes of overhead; a receiver waits until that many bytes
  // have arrived.
  return bytes::GetU16(bytes + kLengthIndex) + kFrameOverhead;
}

std::optional<Command> ParseCommand(const uint8_t* f, size_t n) {
  if (n < kFrameOverhead || f[0] != kSync || f[1] != kSync || f[2] != kSync || f[3] != kFrameStart) return std::nullopt;
  const size_t payload = bytes::GetU16(f + kLengthIndex);
  // The size must match exactly, so both trailing bytes and a short frame are rejected.
  if (n != payload + kFrameOverhead) return std::nullopt;
  // Recomputes the checksum over the same range the encoder used: n minus the four leading bytes
  // and the two trailing ones.
  if (f[n - 1] != kEndMark || Xor(f + kChecked, n - kChecked - kTrailer) != f[n - 2]) return std::nullopt;
  Command c;
  c.operation = f[kOperation];
  c.slot = f[kSlot];
  c.type = f[kType];
  c.item = f[kItem];
  c.element = f[kElement];
  c.linkFlag = f[kLinkFlag];
  c.payload.assign(f + kHeaderSize, f + kHeaderSize + payload);
  return c;
}

}  // namespace protocol
