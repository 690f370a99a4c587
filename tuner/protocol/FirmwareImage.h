#pragma once
// Firmware image files: a processor (DSP) image ".dsp" or a hand-controller
// image ".contr", told apart by the extension, and the combined files of
// 262,148 bytes and more whose head is the DSP image. ParseImage is pure
// (bytes in, image out); LoadImageFile adds the file and the user's messages.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace firmware {

enum class ImageKind { kDsp, kController };
enum class LoadError { kNone, kFile, kType };

constexpr size_t kCombinedFileSize = 262148;  // from this size on, a combined file
constexpr size_t kCombinedTail = 262152;      // not sent: the DSP image is the size minus this
constexpr size_t kPacketData = 48;
// Packets beside the data: prepare and start before it, the checksum after.
constexpr int kFramingPackets = 3;
constexpr uint8_t kChecksumSeed = 0x12;
constexpr size_t kChecksumStart = 4;
// Larger files are no image of this processor (its flash is far smaller).
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;

struct Image {
  ImageKind kind = ImageKind::kDsp;
  std::vector<uint8_t> bytes;
  uint8_t checksum = kChecksumSeed;  // of the bytes, computed the same way for both kinds
  int progressRange = 0;  // the packets of its update, each one step when accepted
};

struct LoadResult {
  LoadError error = LoadError::kNone;
  Image image;
  bool controllerWarning = false;  // a controller image: warn before the update
};

// 0x12 XOR every byte from index 4 on.
uint8_t Checksum(const uint8_t* bytes, size_t n);

// The text after the last '.' of the file name (not of its folders); empty
// when there is none.
std::string ExtensionOf(const std::string& path);

// The image in a file of n bytes named fileName. Extensions are compared
// exactly: "dsp" and "contr" in lower case. A combined file too short to hold
// any DSP image is a file error.
LoadResult ParseImage(const std::string& fileName, const uint8_t* bytes, size_t n);

// Reads and parses the file; shows "Hex File error!", the type error or the
// controller warning as the design does. The image is empty on failure.
LoadResult LoadImageFile(const std::string& path);

}  // namespace firmware
