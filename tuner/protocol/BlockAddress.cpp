/*
 * Maps a block type, slot and item to the bytes of the parameter image that hold that block. It
 * scans a table with one row per type. It returns an empty address for an unknown type, an item
 * outside the row's range, or a slot that is neither kind. For effect blocks, the effect slots are
 * checked before the record slots, so they get the effect-slot room instead of a record.
 */
#include "tuner/protocol/BlockAddress.h"

#include "tuner/protocol/Frame.h"

namespace protocol {

namespace {

// One row per block type: the inclusive item range it accepts, its wire and record sizes, and the
// accessor that finds the record for a slot and item.
struct BlockRow {
  int type;
  int firstItem, lastItem;
  size_t wireSize, recordSize;
  uint8_t* (*record)(ParamImage& image, int slot, int item);
};

// The microphone is item 0, music inputs count from 1.
constexpr BlockRow kRows[] = {
    {kMicInput, 0, 0, kInputBlockSize, layout::kInputRecordSize,
     [](ParamImage& image, int slot, int item) { return image.InputRecord(slot, item); }},
    {kMusicInput, 1, layout::kInputCount, kInputBlockSize, layout::kInputRecordSize,
     [](ParamImage& image, int slot, int item) { return image.InputRecord(slot, item - 1); }},
    {kOutput, 0, layout::kChannelCount - 1, kOutputBlockSize, layout::kChannelRecordSize,
     [](ParamImage& image, int slot, int item) { return image.ChannelRecord(slot, item); }},
    {kEffect, 0, 0, kEffectBlockSize, layout::kEffectRecordSize,
     [](ParamImage& image, int slot, int) { return image.EffectRecord(slot); }},
};

}  // namespace

BlockAddress AddressOf(ParamImage& image, int type, int slot, int item) {
  for (const BlockRow& row : kRows) {
    if (row.type != type) continue;
    // The range is inclusive, so kMusicInput takes items 1..kInputCount, and item 0 there gives an
    // empty address rather than the microphone.
    if (item < row.firstItem || item > row.lastItem) return {};
    if (type == kEffect && ParamImage::IsEffectSlot(slot)) {
      return {image.EffectSlot(slot), row.wireSize, layout::kEffectSlotSize};
    }
    if (!ParamImage::IsRecordSlot(slot)) return {};
    return {row.record(image, slot, item), row.wireSize, row.recordSize};
  }
  return {};
}

}  // namespace protocol
