#include "tuner/protocol/ReplyFrame.h"

#include <algorithm>
#include <cstring>

#include "tuner/model/Bytes.h"

namespace protocol {

namespace {
constexpr size_t kCode = 1, kDevice = 2, kSlot = 3, kType = 4, kItem = 5, kTarget = 6;
constexpr size_t kLengthIndex = 9;
constexpr int kSyncBytes = 3;
}  // namespace

ReplyHeader AnswerTo(const Command& c, uint8_t code) { return {code, c.slot, c.type, c.item, c.element}; }

std::vector<uint8_t> BuildReply(const ReplyHeader& h, const uint8_t* payload, size_t n) {
  std::vector<uint8_t> s(kSyncBytes, kSync);
  const size_t start = s.size();
  s.resize(start + n + kReplyOverhead, 0);
  uint8_t* f = s.data() + start;
  f[0] = kFrameStart;
  f[kCode] = h.code;
  f[kDevice] = kDeviceId;
  f[kSlot] = h.slot;
  f[kType] = h.type;
  f[kItem] = h.item;
  f[kTarget] = h.target;
  bytes::PutI16(f + kLengthIndex, static_cast<int>(n));
  if (n) std::memcpy(f + kReplyPayload, payload, n);
  f[kReplyPayload + n] = Xor(f + kCode, n + kReplyPayload - kCode);
  f[kReplyPayload + n + 1] = kEndMark;
  return s;
}

std::vector<Report> SplitIntoReports(const std::vector<uint8_t>& stream) {
  std::vector<Report> reports;
  for (size_t at = 0; at < stream.size(); at += kReportData) {
    Report r{};
    const size_t n = std::min(kReportData, stream.size() - at);
    std::memcpy(r.data() + 1, stream.data() + at, n);
    reports.push_back(r);
  }
  return reports;
}

size_t ReplyLength(const uint8_t* bytes, size_t n) {
  if (n < kReplyOverhead) return 0;
  return bytes::GetU16(bytes + kLengthIndex) + kReplyOverhead;
}

std::optional<Reply> DecodeReply(const uint8_t* f, size_t n) {
  if (n < kReplyOverhead) return std::nullopt;
  Reply r;
  r.length = bytes::GetU16(f + kLengthIndex);
  if (n < r.length + kReplyOverhead) return std::nullopt;
  if (f[kReplyPayload + r.length + 1] != kEndMark ||
      Xor(f + kCode, r.length + kReplyPayload - kCode) != f[kReplyPayload + r.length]) {
    return std::nullopt;
  }
  r.code = f[kCode];
  r.slot = f[kSlot];
  r.type = f[kType];
  r.item = f[kItem];
  r.target = f[kTarget];
  r.payload = f + kReplyPayload;
  return r;
}

}  // namespace protocol
