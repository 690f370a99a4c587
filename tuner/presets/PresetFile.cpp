#include "tuner/presets/PresetFile.h"

#include <cstring>
#include <filesystem>

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Notifier.h"
#include "tuner/files/DataFile.h"

using namespace layout;

namespace presets {

namespace {

constexpr size_t kHeaderTextSize = kHeaderSize - 1;

struct Messages {
  const char *loadZh, *loadEn, *saveZh, *saveEn;
};

const Messages& MessagesOf(PresetFormat format) {
  static const Messages kSingle{"文件错误!", "error for file!", "保存音乐文件错误!", "Save MusicFile Error!"};
  static const Messages kAll{"读所有音乐文件错误!", "Read all MusicFile Error", "保存文件错误!", "save File Error!"};
  return format == PresetFormat::kSingle ? kSingle : kAll;
}

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t n) { out.insert(out.end(), bytes, bytes + n); }

void AppendRecord(std::vector<uint8_t>& out, ParamImage& image, int slot) {
  uint8_t* record = image.Record(slot);
  record[kSavedMarkByte] = 1;
  Append(out, record, kPresetRecordSize);
}

std::vector<uint8_t> Header() {
  std::vector<uint8_t> header{static_cast<uint8_t>(kHeaderTextSize)};
  Append(header, reinterpret_cast<const uint8_t*>(kHeaderText), kHeaderTextSize);
  return header;
}

}  // namespace

size_t FileSize(PresetFormat format) { return format == PresetFormat::kSingle ? kSingleFileSize : kAllFileSize; }

const char* Extension(PresetFormat format) { return format == PresetFormat::kSingle ? "dsps" : "dspa"; }

std::optional<PresetFormat> FormatOfPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string ext = path.substr(dot + 1);
  for (PresetFormat f : {PresetFormat::kSingle, PresetFormat::kAll}) {
    if (ext == Extension(f)) return f;
  }
  return std::nullopt;
}

std::string WithExtension(const std::string& path, PresetFormat format) {
  const std::string ext = std::string(".") + Extension(format);
  return path.find(ext) == std::string::npos ? path + ext : path;
}

std::string FileStem(const std::string& path) { return std::filesystem::u8path(path).stem().u8string(); }

std::string FileTitle(const std::string& path) { return PresetNameOf(FileStem(path)); }

std::vector<uint8_t> Encode(PresetFormat format, CKTV_Data& model) {
  ParamImage& image = model.Image();
  std::vector<uint8_t> file = Header();
  file.reserve(FileSize(format));
  if (format == PresetFormat::kAll) {
    Append(file, image.SystemHead(), kSystemHeadSize);
    for (int slot = 1; slot <= kStoredRecordCount; ++slot) AppendRecord(file, image, slot);
  }
  model.PackAll();
  AppendRecord(file, image, 0);
  if (format == PresetFormat::kAll) Append(file, image.ListeningDelays(), kListeningDelaysSize);
  return file;
}

bool IsValid(PresetFormat format, const std::vector<uint8_t>& file) {
  return file.size() >= FileSize(format) && file[0] == kHeaderTextSize &&
         std::memcmp(file.data() + 1, kHeaderText, kHeaderTextSize) == 0;
}

void Apply(PresetFormat format, const std::vector<uint8_t>& file, CKTV_Data& model, bool walk) {
  ParamImage& image = model.Image();
  const uint8_t* p = file.data() + kHeaderSize;
  auto take = [&p](uint8_t* to, size_t n) {
    std::memcpy(to, p, n);
    p += n;
  };
  if (format == PresetFormat::kAll) {
    take(image.SystemHead(), kSystemHeadSize);
    for (int slot = 1; slot <= kStoredRecordCount; ++slot) take(image.Record(slot), kPresetRecordSize);
  }
  take(image.Record(0), kPresetRecordSize);
  if (format == PresetFormat::kAll) {
    take(image.ListeningDelays(), kListeningDelaysSize);
    uint8_t& position = image.ListeningDelays()[kListeningPositionByte];
    if (position > kMaxListeningPosition) position = kMaxListeningPosition;
  }
  model.ApplyPreset(-1, walk);
}

void ShowLoadError(PresetFormat format) { ShowMessage(MessagesOf(format).loadZh, MessagesOf(format).loadEn); }

void ShowSaveError(PresetFormat format) { ShowMessage(MessagesOf(format).saveZh, MessagesOf(format).saveEn); }

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, PresetFormat format) {
  // Only the format's bytes are read: anything after them is never used.
  std::optional<std::vector<uint8_t>> file = datafile::ReadRegular(path, FileSize(format));
  if (file && IsValid(format, *file)) return file;
  ShowLoadError(format);
  return std::nullopt;
}

bool WriteFile(const std::string& path, PresetFormat format, const std::vector<uint8_t>& file) {
  if (datafile::Replace(path, file)) return true;
  ShowSaveError(format);
  return false;
}

}  // namespace presets
