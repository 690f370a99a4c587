#pragma once
// The packet sequence of a firmware update (the design's NextPackets): which
// stage packets go out next and what they carry. Pure: no queue, no I/O.
//
// DSP image:        176 prepare, 177 start, 178 data (48 bytes each, the last
//                   one 0xFF-padded), 179 checksum.
// Controller image: 224, 225, 226 data (the last one carries the running
//                   address under its bytes), 227 checksum.

#include <cstdint>
#include <vector>

#include "tuner/protocol/FirmwareImage.h"

namespace firmware {

enum Stage : int {
  kStagePrepare = 176,
  kStageStart = 177,
  kStageData = 178,
  kStageEnd = 179,
  kStageControllerPrepare = 224,
  kStageControllerClean = 225,
  kStageControllerData = 226,
  kStageControllerEnd = 227,
};

struct Packet {
  int stage = 0;
  std::vector<uint8_t> payload;
};

class PacketSequence {
 public:
  // A freshly loaded image; endChecksum is what the end packet carries.
  void Load(const Image& image, uint8_t endChecksum);
  // The packets of the next request: nothing on the first request after a
  // load, then the start packets with the first data packet, one data packet
  // per request, and the end packet with the last data packet.
  std::vector<Packet> Next();
  bool Finished() const { return state_ == kDone; }

 private:
  enum State { kStart = 0, kData = 1, kEnd = 3, kDone = 4 };
  void NextDsp(std::vector<Packet>& out);
  void NextController(std::vector<Packet>& out);
  // The next data packet of the family; true when it was the last.
  bool TakeData(int stage, std::vector<Packet>& out);

  ImageKind kind_ = ImageKind::kDsp;
  std::vector<uint8_t> image_;
  size_t sent_ = 0;
  uint8_t checksum_ = 0;
  uint32_t address_ = 0;
  bool skipFirst_ = false;
  bool started_ = false;  // the DSP start packet went out
  int state_ = kDone;
};

}  // namespace firmware
