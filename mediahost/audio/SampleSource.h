// What a stream plays: samples of a chosen format from a file or a generator.
#ifndef MEDIAHOST_AUDIO_SAMPLESOURCE_H
#define MEDIAHOST_AUDIO_SAMPLESOURCE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zembla {

struct SampleFormat {
  int rate = 0;
  int channels = 0;
  bool isFloat = false;
  int bytesPerFrame() const { return channels * (isFloat ? 4 : 2); }
};

struct SourceInfo {
  int rate = 0;          // rate of the decoded source (DSD: the PCM rate FFmpeg gives)
  int channels = 0;
  int bitsPerSample = 0; // of the source, 0 when it has none (lossy)
  double lengthSeconds = 0;
  uint32_t ctype = 0;    // ZEMBLA_CTYPE_*
  uint32_t dsdRate = 0;  // DSD files: bit rate per channel in Hz
  std::string artist;
  std::string title;
  std::vector<std::string> comments;
};

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual const SourceInfo& info() const = 0;
  // Chooses what read() produces; call before the first read.
  virtual bool setOutput(const SampleFormat& format) = 0;
  virtual const SampleFormat& output() const = 0;
  // Reads up to frames frames into out; fewer only at the end.
  virtual size_t read(void* out, size_t frames) = 0;
  virtual bool atEnd() const = 0;
  // Moves to seconds from the start; false when that is outside the source.
  virtual bool seek(double seconds) = 0;
  // Seconds handed out by read() so far.
  virtual double position() const = 0;
};

}  // namespace zembla

#endif
