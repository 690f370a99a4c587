/*
 * Builds device-side reply streams and decodes them on the PC side. BuildReply puts three sync
 * bytes before a frame whose offsets count from its start byte. SplitIntoReports cuts the stream
 * into 65-byte reports. ReplyLength and DecodeReply read a frame from its start byte, which is
 * where ReplyAssembler's buffer begins.
 */
#include "tuner/protocol/ReplyFrame.h"

#include <algorithm>
#include <cstring>

#include "tuner/model/Bytes.h"

namespace protocol {

namespace {
// Indexes 7 and 8 are never written and stay zero.
constexpr size_t kReplyCode = 1, kReplyDevice = 2, kReplySlot = 3, kReplyType = 4, kReplyItem = 5, kReplyTarget = 6;
constexpr size_t kReplyLengthIndex = 9;
constexpr int kReplySyncBytes = 3;
}  // namespace

ReplyHeader AnswerTo(const Command& c, uint8_t code) { return {code, c.slot, c.type, c.item, c.element}; }

std::vector<uint8_t> BuildReply(const ReplyHeader& h, const uint8_t* payload, size_t n) {
  std::vector<uint8_t> s(kReplySyncBytes, kSync);
  const size_t start = s.size();
  // The frame is 13 bytes plus the payload, so an empty reply is a 16-byte stream.
  s.resize(start + n + kReplyOverhead, 0);
  uint8_t* f = s.data() + start;
  f[0] = kFrameStart;
  f[kReplyCode] = h.code;
  f[kReplyDevice] = kDeviceId;
  f[kReplySlot] = h.slot;
  f[kReplyType] = h.type;
  f[kReplyItem] = h.item;
  f[kReplyTarget] = h.target;
  bytes::PutI16(f + kReplyLengthIndex, static_cast<int>(n));
  if (n) std::memcpy(f + kReplyPayload, payload, n);
  // The XOR skips the start byte; with no payload it covers indexes 1..10 and goes to 11, with the
  // end mark at 12.
  f[kReplyPayload + n] = Xor(f + kReplyCode, n + kReplyPayload - kReplyCode);
  f[kReplyPayload + n + 1] = kEndMark;
  return s;
}

std::vector<Report> SplitIntoReports(const std::vector<uint8_t>& stream) {
  std::vector<Report> reports;
  for (size_t at = 0; at < stream.size(); at += kReportData) {
    // A zeroed report with id byte 0. A 70-byte stream gives two reports, the second holding 6
    // bytes.
    Report r{};
    const size_t n = std::min(kReportData, stream.size() - at);
    std::memcpy(r.data() + 1, stream.data() + at, n);
    reports.push_back(r);
  }
  return reports;
}

size_t ReplyLength(const uint8_t* bytes, size_t n) {
  if (n < kReplyOverhead) return 0;
  return bytes::GetU16(bytes + kReplyLengthIndex) + kReplyOverhead;
}

std::optional<Reply> DecodeReply(const uint8_t* f, size_t n) {
  if (n < kReplyOverhead) return std::nullopt;
  Reply r;
  r.length = bytes::GetU16(f + kReplyLengthIndex);
  // The payload pointer will point into f, so the frame's buffer must outlive the Reply.
  if (n < r.length + kReplyOverhead) return std::nullopt;
  if (f[kReplyPayload + r.length + 1] != kEndMark ||
      Xor(f + kReplyCode, r.length + kReplyPayload - kReplyCode) != f[kReplyPayload + r.length]) {
    return std::nullopt;
  }
  r.code = f[kReplyCode];
  r.slot = f[kReplySlot];
  r.type = f[kReplyType];
  r.item = f[kReplyItem];
  r.target = f[kReplyTarget];
  // Points into the frame, not a copy.
  r.payload = f + kReplyPayload;
  return r;
}

}  // namespace protocol
