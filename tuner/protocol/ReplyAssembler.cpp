/*
 * Reassembles reply frames from report payloads. Hunt skips bytes up to a frame start, Append
 * stores from there, and Feed reads the declared length, then validates once enough bytes are in.
 * The counts and the in-frame flag persist across Feed calls, so a frame may span several reports.
 */
#include "tuner/protocol/ReplyAssembler.h"

#include <algorithm>
#include <cstring>

#include "tuner/protocol/Frame.h"
#include "tuner/protocol/ReplyFrame.h"

namespace protocol {

namespace {
constexpr size_t kWipedOnReset = 300;
constexpr int kSyncBytesBeforeStart = 3;
}  // namespace

size_t ReplyAssembler::Hunt(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (b == kSync) {
      ++syncCount_;
      continue;
    }
    // A start is the alternative start byte anywhere, or any non-sync byte after exactly three
    // sync bytes. Given A2 A2 A2 A3, it returns 3, and that byte becomes index 0 of the buffer.
    if (b == kAltFrameStart || syncCount_ == kSyncBytesBeforeStart) {
      inFrame_ = true;
      syncCount_ = 0;
      return i;
    }
    syncCount_ = 0;
  }
  return n;
}

void ReplyAssembler::Append(const uint8_t* bytes, size_t n) {
  // Bytes beyond the buffer can only be padding or a frame that is dropped
  // below, so they are never stored.
  const size_t room = kBufferSize - count_;
  const size_t taken = std::min(n, room);
  std::memcpy(buffer_.data() + count_, bytes, taken);
  count_ += taken;
}

bool ReplyAssembler::Feed(const uint8_t* bytes, size_t n) {
  if (!inFrame_) {
    const size_t start = Hunt(bytes, n);
    if (start == n) return false;
    bytes += start;
    n -= start;
  }
  Append(bytes, n);
  expected_ = ReplyLength(buffer_.data(), count_);
  if (expected_ == 0) return false;
  // A frame that declares more than 400 bytes could never complete, so the assembler drops it and
  // hunts again.
  if (expected_ > kBufferSize) {
    Clear();
    return false;
  }
  if (count_ < expected_) return false;
  const bool valid = DecodeReply(buffer_.data(), expected_).has_value();
  if (!valid) Clear();
  return valid;
}

void ReplyAssembler::Clear() {
  count_ = 0;
  inFrame_ = false;
}

void ReplyAssembler::Reset() {
  Clear();
  // Only the first 300 of the 400 bytes are zeroed.
  std::memset(buffer_.data(), 0, kWipedOnReset);
}

}  // namespace protocol
