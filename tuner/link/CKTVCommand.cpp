#include "tuner/link/CKTVCommand.h"

#include <algorithm>
#include <cstring>

#include "tuner/model/Bytes.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Names.h"
#include "tuner/model/Notifier.h"
#include "tuner/protocol/BlockAddress.h"
#include "tuner/protocol/Frame.h"

using namespace protocol;

namespace {

constexpr int kMaxAttempts = 10;
constexpr int kLastChannel = layout::kChannelCount - 1;
constexpr int kLastDeviceSlot = 6;
constexpr size_t kMusicFlagByte = 75;  // set before the live music record goes to a device slot
constexpr size_t kNameChars = 13, kNameReplyChars = 15;
constexpr size_t kFactoryResetSize = 7;
constexpr int kNoLink = 0;

// Bytes of a system item: where they live in the image and how many.
struct ItemBlock {
  uint8_t* bytes;
  size_t size;
};

ItemBlock SystemItemBlock(ParamImage& image, int item) {
  switch (item) {
    case kItem64: return {image.Block64(), layout::kBlock64Size};
    case kItemIdentification: return {image.Identification(), layout::kIdentificationSize};
    case kItem144: return {image.Block144(), layout::kBlock144Size};
    case kItemSpeakerTypes: return {image.SpeakerTypes(), layout::kSpeakerTypesSize};
    case kItem150: return {image.Block150(), layout::kBlock150Size};
    default: return {nullptr, 0};
  }
}

}  // namespace

CKTVCommand::CKTVCommand(CKTV_Data& model) : model_(model) {}

void CKTVCommand::Post(int msg, intptr_t wParam, intptr_t lParam) {
  if (owner_) owner_->Post(msg, wParam, lParam);
}

// ---------------------------------------------------------------- builders

std::unique_ptr<CSendData> CKTVCommand::Queued(const Command& c) {
  auto command = std::make_unique<CSendData>();
  command->data = EncodeCommand(c);
  command->length = static_cast<int>(command->data.size());
  return command;
}

uint8_t* CKTVCommand::LiveRecordOf(int type, int channel, size_t* size) {
  const BlockAddress a = AddressOf(model_.Image(), type, 0, channel);
  *size = a.wireSize;
  return a.record;
}

std::unique_ptr<CSendData> CKTVCommand::ElementWrite(int type, int channel, int element) {
  size_t size = 0;
  const uint8_t* record = LiveRecordOf(type, channel, &size);
  if (!record || element < 0 || (element + 1) * layout::kElementSize > size) return nullptr;
  const bool linkable = type == kOutput && element != layout::kElemChannel && element <= layout::kElemRoutingLow;
  const int link = linkable && model_.Groups().IsLinked(channel) ? 1 : kNoLink;
  return Queued(WriteCommand(0, type, channel, element, link, record + element * layout::kElementSize,
                             layout::kElementSize));
}

std::unique_ptr<CSendData> CKTVCommand::StatusPoll() { return Queued(ReadRequest(0, kSystem, kItemStatus, 0)); }

std::unique_ptr<CSendData> CKTVCommand::BlockWrite(int slot, int type, int channel, bool fromLive, bool fromSlot) {
  ParamImage& image = model_.Image();
  size_t size = 0;
  uint8_t* live = LiveRecordOf(type, channel, &size);
  if (!live) return nullptr;
  const uint8_t* payload = live;
  if (!fromLive) {
    // A stored record goes only when asked for; effect slots are always their own.
    const bool stored = ParamImage::IsRecordSlot(slot) && (type != kEffect || fromSlot);
    if (!stored && !(type == kEffect && ParamImage::IsEffectSlot(slot))) return nullptr;
    payload = AddressOf(image, type, slot, channel).record;
  } else if (type == kMusicInput && slot != 0) {
    live[kMusicFlagByte] = 1;
  }
  const int link = type == kOutput && model_.Groups().IsLinked(channel) ? 1 : kNoLink;
  return Queued(WriteCommand(slot, type, channel, 0, link, payload, size));
}

std::unique_ptr<CSendData> CKTVCommand::BlockRead(int slot, int type, int channel, bool loadIntoLive) {
  const bool intoLive = loadIntoLive && slot >= 1 && slot <= kLastDeviceSlot;
  return Queued(ReadRequest(slot, type, channel, intoLive ? 0 : kTargetSlot));
}

std::unique_ptr<CSendData> CKTVCommand::SystemRead(int item, int slot) {
  return Queued(ReadRequest(slot, kSystem, item, 0));
}

std::unique_ptr<CSendData> CKTVCommand::SystemWrite(int item, int slot) {
  ParamImage& image = model_.Image();
  if (item == kItemSlotName) {
    if (!ParamImage::IsRecordSlot(slot)) return nullptr;
    uint8_t name[layout::kNameFieldSize] = {};
    std::memcpy(name, image.Record(slot) + layout::kPresetName, kNameReplyChars);
    return Queued(WriteCommand(slot, kSystem, item, 0, kNoLink, name, sizeof name));
  }
  if (item == kItemFactoryReset) {
    const uint8_t zeros[kFactoryResetSize] = {};
    return Queued(WriteCommand(slot, kSystem, item, 0, kNoLink, zeros, sizeof zeros));
  }
  const ItemBlock block = SystemItemBlock(image, item);
  if (!block.bytes || item == kItemIdentification) return nullptr;
  return Queued(WriteCommand(slot, kSystem, item, 0, kNoLink, block.bytes, block.size));
}

std::unique_ptr<CSendData> CKTVCommand::StagePacket(int stage, const std::vector<uint8_t>& payload) {
  std::unique_ptr<CSendData> command =
      Queued(WriteCommand(0, kSystem, stage, 0, kNoLink, payload.data(), payload.size()));
  command->stage = stage;
  return command;
}

// ------------------------------------------------------------------ queue

CSendData* CKTVCommand::Add(std::unique_ptr<CSendData> command) {
  if (!command) return nullptr;
  if (command->attempts > kMaxAttempts) ShowMessage("数据错误!", "Data error!");
  CSendData* added = command.get();
  queue_.Add(std::move(command));
  return added;
}

void CKTVCommand::RewindHead() {
  if (CSendData* head = queue_.Head()) head->position = 0;
}

void CKTVCommand::ClearQueue() {
  queue_.Clear();
  assembler_.Clear();
}

CSendData* CKTVCommand::EnqueueNextPending() {
  const PendingCommand next = model_.NextPending();
  switch (next.kind) {
    case PendingCommand::kSystemWrite: return Add(SystemWrite(next.item, 0));
    case PendingCommand::kElementWrite: return Add(ElementWrite(kOutput, next.channel, next.element));
    default: return Add(StatusPoll());
  }
}

// ---------------------------------------------------------------- receive

int CKTVCommand::FeedReport(const uint8_t* report) {
  if (!assembler_.Feed(report + 1, kReportData)) return 0;
  const std::optional<Reply> decoded = DecodeReply(assembler_.Frame(), assembler_.FrameLength());
  if (!decoded) {  // the assembler hands on checked frames only
    assembler_.Clear();
    return 0;
  }
  const Reply& r = *decoded;
  const Destination dest = DestinationOf(r);
  if (r.code == kData && !dest.ok) {
    // Declared payload does not fit where it would be stored: resynchronise.
    assembler_.Clear();
    return 0;
  }
  ProgressStep(r.code);
  switch (r.code) {
    case kAck:
      assembler_.Clear();
      queue_.PopHead();
      break;
    case kResend:
      assembler_.Reset();
      RewindHead();
      break;
    case kData:
      HandleData(r, dest);
      break;
    default:
      assembler_.Clear();  // a handled frame is never handled twice
      break;
  }
  return 1;
}

CKTVCommand::Destination CKTVCommand::DestinationOf(const Reply& r) {
  ParamImage& image = model_.Image();
  Destination d;
  const int slot = r.StoreSlot();
  switch (r.type) {
    case kMicInput:
    case kMusicInput:
    case kOutput:
    case kEffect: {
      const BlockAddress a = AddressOf(image, r.type, slot, r.item);
      d.bytes = a.record;
      d.size = a.recordSize;
      break;
    }
    case kSystem:
      if (r.item == kItemSlotName) {
        if (ParamImage::IsRecordSlot(r.slot)) {
          d.bytes = image.Record(r.slot) + layout::kPresetName;
          d.size = layout::kNameFieldSize;
        }
      } else if (r.item == kItemStatus) {
        return d;
      } else {
        const ItemBlock block = SystemItemBlock(image, r.item);
        if (!block.bytes) return d;  // an item this product does not store
        d.bytes = block.bytes;
        d.size = block.size;
      }
      break;
    default:
      return d;  // ignored block type
  }
  d.ok = d.bytes != nullptr && r.length <= d.size;
  return d;
}

void CKTVCommand::ProgressStep(int replyCode) {
  CSendData* head = queue_.Head();
  if (!head) return;
  if (head->closeProgress) {
    Post(WM_LINK_BATCH_DONE, 0, 0);
    return;
  }
  if (head->progressIndex == 0) return;
  if (head->stage != 0) {
    if (stageHandler_) stageHandler_(*head, replyCode);
    return;
  }
  if (owner_) owner_->Progress(head->progressIndex);
  if (head->LastOfWrite()) Post(WM_LINK_BATCH_DONE, 0, 1);
  if (head->LastOfRead()) Post(WM_LINK_BATCH_DONE, 0, 0);
}

void CKTVCommand::HandleData(const Reply& r, const Destination& dest) {
  if (r.length == 0) {
    Post(WM_LINK_OLD_FIRMWARE, 0, 0);
    paused_ = true;
    assembler_.Clear();
    return;
  }
  switch (r.type) {
    case kMicInput:
    case kMusicInput:
    case kOutput:
    case kEffect:
      std::memcpy(dest.bytes, r.payload, r.length);
      AnnounceBlock(r);
      break;
    case kSystem:
      StoreSystemItem(r, dest);
      break;
    default:
      assembler_.Clear();
      return;
  }
  assembler_.Clear();
  queue_.PopHead();
}

void CKTVCommand::AnnounceBlock(const Reply& r) {
  if (r.type == kOutput && r.item == kLastChannel) {
    if (r.target != kTargetSlot) Post(WM_LINK_LIVE_OUTPUTS, r.slot, 0);
    else if (r.slot == 0) Post(WM_LINK_LIVE_OUTPUTS, 0, 0);
    else if (r.slot == kLastDeviceSlot) Post(WM_LINK_SLOTS_READ, kLastDeviceSlot, 0);
  } else if (r.type == kEffect) {
    if (r.target == kTargetSlot && r.slot == layout::kLastEffectSlot) Post(WM_LINK_EFFECT_SAVED, r.slot, 0);
    else if (r.target != kTargetSlot && r.slot >= layout::kFirstEffectSlot) Post(WM_LINK_EFFECT_LIVE, r.slot, 0);
  }
}

void CKTVCommand::StoreSystemItem(const Reply& r, const Destination& dest) {
  switch (r.item) {
    case kItemStatus:
      CompareStatus(r);
      break;
    case kItemSlotName: {
      // 13 bytes, then spaces in positions 13 and 14; a character the 13
      // bytes would halve is left out whole.
      const std::string sent(reinterpret_cast<const char*>(r.payload), std::min(r.length, kNameReplyChars));
      const size_t n = names::WholeCharsWithin(sent, kNameChars);
      std::memcpy(dest.bytes, r.payload, n);
      std::memset(dest.bytes + n, ' ', kNameReplyChars - n);
      Post(WM_LINK_NAME, r.slot, 0);
      break;
    }
    default:
      if (!dest.bytes) break;
      std::memcpy(dest.bytes, r.payload, r.length);
      if (r.item == kItem64) Post(WM_LINK_ITEM64, 0, 0);
      if (r.item == kItemIdentification) Post(WM_LINK_IDENTITY, 0, 0);
      break;
  }
}

void CKTVCommand::CompareStatus(const Reply& r) {
  if (r.length < 3) return;
  const uint8_t* p = r.payload;
  if (p[2] != reportedSource_) Post(WM_LINK_STATUS_C, p[2], 0);
  else if (p[0] != model_.MasterVolume()) Post(WM_LINK_STATUS_A, p[0], 0);
  else if (p[1] != model_.MasterSound()) Post(WM_LINK_STATUS_B, p[1], 0);
}
