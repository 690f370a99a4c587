#pragma once
// The one table of where the frame protocol's blocks live in the parameter
// image: block type and item (channel or input number) and slot -> the
// record, the block's size on the wire and the room its record has.

#include <cstddef>
#include <cstdint>

#include "tuner/model/ParamImage.h"

namespace protocol {

struct BlockAddress {
  uint8_t* record = nullptr;  // null: no such block
  size_t wireSize = 0;        // payload of a whole-block write
  size_t recordSize = 0;      // what a reply may fill

  explicit operator bool() const { return record != nullptr; }
};

// slot: 0 the live settings, 1..20 the stored records; effect blocks also
// take the effect slots. Anything else has no address.
BlockAddress AddressOf(ParamImage& image, int type, int slot, int item);

}  // namespace protocol
