/*
 * Reads and writes measurement files in memory. libsndfile encodes or decodes a WAV against a
 * MemoryFile through the virtual I/O callbacks, and the byte buffer travels to or from disk
 * through the datafile calls. WriteResponseText keeps the points between two frequencies and hands
 * them to the equaliser's text formatter.
 */
#include "tuner/measure/MeasurementFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/files/DataFile.h"
#include "tuner/model/Globals.h"

namespace measure {
namespace {

// 64 << 20 bytes, 64 MiB, the size limit passed to ReadRegular.
constexpr size_t kLargestWav = 64 << 20;

// A WAV in memory, for libsndfile's virtual I/O: written to and read from
// here, so that the file itself goes through the safe data-file calls.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size()); }
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto& f = *static_cast<MemoryFile*>(user);
  // Any whence other than SEEK_SET or SEEK_CUR counts from the end. A position before the start is
  // clamped to 0; a position past the end is allowed, and reads there return nothing.
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f.at : static_cast<sf_count_t>(f.bytes.size());
  f.at = std::max<sf_count_t>(0, base + offset);
  return f.at;
}
sf_count_t Read(void* to, sf_count_t count, void* user) {
  auto& f = *static_cast<MemoryFile*>(user);
  // Reads copy what remains after at, never fewer than zero bytes and never more than count.
  const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(f.bytes.size()) - f.at, 0, count);
  if (n > 0) std::memcpy(to, f.bytes.data() + f.at, n);
  f.at += n;
  return n;
}
sf_count_t Write(const void* from, sf_count_t count, void* user) {
  auto& f = *static_cast<MemoryFile*>(user);
  // Writing past the end, even after seeking beyond it, grows the buffer; resize zero-fills any
  // bytes skipped over.
  if (f.at + count > static_cast<sf_count_t>(f.bytes.size())) f.bytes.resize(f.at + count);
  std::memcpy(f.bytes.data() + f.at, from, count);
  f.at += count;
  return count;
}
sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

// The callbacks go in SF_VIRTUAL_IO's field order: length, seek, read, write, tell.
SF_VIRTUAL_IO kMemoryIo = {Length, Seek, Read, Write, Tell};

}  // namespace

bool WriteImpulseWav(const std::string& path, const std::vector<double>& ir, int rate) {
  MemoryFile file;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* wav = sf_open_virtual(&kMemoryIo, SFM_WRITE, &info, &file);
  if (!wav) return false;
  // A short write is a failure. sf_close still runs first, so libsndfile finishes the header in
  // the buffer before the bytes replace the file.
  const bool written = sf_write_double(wav, ir.data(), static_cast<sf_count_t>(ir.size())) ==
                       static_cast<sf_count_t>(ir.size());
  sf_close(wav);
  return written && datafile::Replace(path, file.bytes);
}

bool ReadImpulseWav(const std::string& path, std::vector<double>& ir, int& rate, std::string& error) {
  const auto bytes = datafile::ReadRegular(path, kLargestWav);
  if (!bytes) {
    error = tr2("无法读取 ", "cannot read ") + path;
    return false;
  }
  MemoryFile file{*bytes, 0};
  SF_INFO info{};
  SNDFILE* wav = sf_open_virtual(&kMemoryIo, SFM_READ, &info, &file);
  // A file libsndfile cannot open gets the same message as one with more or fewer than one
  // channel.
  if (!wav || info.channels != 1) {
    if (wav) sf_close(wav);
    error = path + tr2(": 不是单声道 WAV", ": not a mono WAV");
    return false;
  }
  ir.resize(static_cast<size_t>(info.frames));
  // The second resize trims ir to the frames actually read, which may be fewer than the header
  // declared.
  ir.resize(static_cast<size_t>(sf_read_double(wav, ir.data(), info.frames)));
  rate = info.samplerate;
  sf_close(wav);
  return true;
}

bool WriteResponseText(const std::string& path, const FrequencyResponse& r, double fromHz, double toHz,
                       const std::string& comment) {
  std::vector<eq::ResponsePoint> points;
  for (size_t k = 0; k < r.hz.size(); ++k) {
    // Both ends of the range are inclusive.
    if (r.hz[k] >= fromHz && r.hz[k] <= toHz) points.push_back({r.hz[k], r.db[k], r.degrees[k]});
  }
  const std::string text = eq::FormatResponseText(points, comment);
  return datafile::Replace(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace measure
