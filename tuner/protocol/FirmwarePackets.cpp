/*
 * Turns a loaded firmware image into the stage packets of its update, one Next call per request.
 * Load resets all state. Next returns nothing on its first call, then runs the DSP or controller
 * path. Each path is a small state machine from kStart through kData and kEnd to kDone. TakeData
 * cuts the image into 48-byte packets, counting in sent_ how many bytes went out.
 */
#include "tuner/protocol/FirmwarePackets.h"

#include <algorithm>

#include "tuner/model/Bytes.h"

namespace firmware {

namespace {
constexpr size_t kPrepareSize = 16;
constexpr size_t kStartCopies = 4;
constexpr uint8_t kFill = 0xFF;
constexpr uint32_t kAddressStep = 44;  // per full controller data packet
}  // namespace

void PacketSequence::Load(const Image& image, uint8_t endChecksum) {
  kind_ = image.kind;
  image_ = image.bytes;
  sent_ = 0;
  checksum_ = endChecksum;
  address_ = 0;
  skipFirst_ = true;
  started_ = false;
  // An empty image has nothing to send, so it is finished at once; this also keeps NextDsp from
  // reading image_[0].
  state_ = image_.empty() ? kDone : kStart;
}

std::vector<Packet> PacketSequence::Next() {
  std::vector<Packet> out;
  if (skipFirst_) {
    skipFirst_ = false;
    return out;
  }
  if (kind_ == ImageKind::kController) NextController(out);
  else NextDsp(out);
  return out;
}

bool PacketSequence::TakeData(int stage, std::vector<Packet>& out) {
  // A 100-byte image gives packets of 48, 48 and 4 bytes; the last is padded with 44 bytes of
  // 0xFF.
  const size_t left = image_.size() - sent_;
  const size_t n = std::min(left, kPacketData);
  const bool last = left <= kPacketData;
  Packet p{stage, std::vector<uint8_t>(kPacketData, kFill)};
  // The copy below also starts at byte 0, so the address survives only past the image bytes. A
  // final chunk of 2 bytes keeps address bytes 2 and 3.
  if (last && stage == kStageControllerData) {
    // The address goes first and the image bytes over it, as the loader expects.
    bytes::PutU32(p.payload.data(), address_);
  }
  std::copy_n(image_.begin() + static_cast<std::ptrdiff_t>(sent_), n, p.payload.begin());
  sent_ += n;
  // Grows by 44 per non-final controller packet, so after three full packets the last one carries
  // 132.
  if (!last && stage == kStageControllerData) address_ += kAddressStep;
  out.push_back(std::move(p));
  return last;
}

void PacketSequence::NextDsp(std::vector<Packet>& out) {
  // On the first real call, the prepare packet, the start packet and the first data packet go out
  // together. For an image of 48 bytes or fewer, the end packet follows in the same call.
  if (state_ == kStart) {
    out.push_back({kStagePrepare, std::vector<uint8_t>(kPrepareSize, 0)});
    state_ = kData;
  }
  if (state_ == kData && !started_) {
    // The start packet carries four copies of the image's first byte.
    out.push_back({kStageStart, std::vector<uint8_t>(kStartCopies, image_[0])});
    started_ = true;
  }
  if (state_ == kData && TakeData(kStageData, out)) state_ = kEnd;
  if (state_ == kEnd) {
    out.push_back({kStageEnd, {checksum_}});
    state_ = kDone;
  }
}

// The controller path has no start packet; its prepare and clean packets are 16 zero bytes each.
void PacketSequence::NextController(std::vector<Packet>& out) {
  if (state_ == kStart) {
    out.push_back({kStageControllerPrepare, std::vector<uint8_t>(kPrepareSize, 0)});
    out.push_back({kStageControllerClean, std::vector<uint8_t>(kPrepareSize, 0)});
    state_ = kData;
  }
  if (state_ == kData && TakeData(kStageControllerData, out)) state_ = kEnd;
  if (state_ == kEnd) {
    out.push_back({kStageControllerEnd, {checksum_}});
    state_ = kDone;
  }
}

}  // namespace firmware
