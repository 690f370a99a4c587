#include "tuner/protocol/FirmwareImage.h"

#include <optional>

#include "tuner/model/Notifier.h"
#include "tuner/files/DataFile.h"

namespace firmware {

namespace {

constexpr const char* kControllerWarning =
    "          手控器升级之前请断开蓝牙、退出U盘，\n    并且升级过程中请勿触碰任何设备防止断电！！！";
constexpr const char* kControllerWarningEn =
    "Before updating the hand controller, disconnect Bluetooth and remove the USB stick,\n"
    "and touch no device during the update, so that its power is not cut!";
constexpr const char* kTypeError = "升级文件类型错误！";
constexpr const char* kTypeErrorEn = "Wrong type of update file! (.dsp or .contr)";

LoadResult Failed(LoadError error) {
  LoadResult r;
  r.error = error;
  return r;
}

}  // namespace

uint8_t Checksum(const uint8_t* bytes, size_t n) {
  uint8_t x = kChecksumSeed;
  for (size_t i = kChecksumStart; i < n; ++i) x ^= bytes[i];
  return x;
}

std::string ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

LoadResult ParseImage(const std::string& fileName, const uint8_t* bytes, size_t n) {
  LoadResult r;
  if (n >= kCombinedFileSize) {
    // Four sizes just at the limit leave no DSP image at all.
    if (n <= kCombinedTail) return Failed(LoadError::kFile);
    r.image.kind = ImageKind::kDsp;
    r.image.bytes.assign(bytes, bytes + (n - kCombinedTail));
  } else {
    const std::string extension = ExtensionOf(fileName);
    if (extension == "dsp") {
      r.image.kind = ImageKind::kDsp;
    } else if (extension == "contr") {
      r.image.kind = ImageKind::kController;
      r.controllerWarning = true;
    } else {
      return Failed(LoadError::kType);
    }
    // An empty file has nothing to send: the update would never end.
    if (n == 0) return Failed(LoadError::kFile);
    r.image.bytes.assign(bytes, bytes + n);
  }
  r.image.checksum = Checksum(r.image.bytes.data(), r.image.bytes.size());
  // One step per packet, so that the bar is full when the last one is taken.
  const size_t dataPackets = (r.image.bytes.size() + kPacketData - 1) / kPacketData;
  r.image.progressRange = static_cast<int>(dataPackets) + kFramingPackets;
  return r;
}

LoadResult LoadImageFile(const std::string& path) {
  // Only a regular file, so a folder, a FIFO or a device cannot block or
  // flood the update; one byte past the limit tells a longer file.
  const std::optional<std::vector<uint8_t>> bytes = datafile::ReadRegular(path, kMaxFileSize + 1);
  const bool read = bytes && bytes->size() <= kMaxFileSize;
  LoadResult r = read ? ParseImage(path, bytes->data(), bytes->size()) : Failed(LoadError::kFile);
  switch (r.error) {
    case LoadError::kFile: ShowMessage("Hex文件错误!", "Hex File error!"); break;
    case LoadError::kType: ShowMessage(kTypeError, kTypeErrorEn); break;
    case LoadError::kNone:
      if (r.controllerWarning) ShowMessage(kControllerWarning, kControllerWarningEn);
      break;
  }
  return r;
}

}  // namespace firmware
