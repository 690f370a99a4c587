// A generated test signal played like a file: at its own rate, which is
// the output's, so nothing is resampled.
#ifndef MEDIAHOST_AUDIO_SIGNALSOURCE_H
#define MEDIAHOST_AUDIO_SIGNALSOURCE_H

#include <memory>
#include <vector>

#include "mediahost/audio/SampleSource.h"
#include "mediahost/audio/TestSignal.h"

namespace zembla {

class SignalSource : public SampleSource {
 public:
  explicit SignalSource(std::unique_ptr<TestSignal> signal);

  const SourceInfo& info() const override { return info_; }
  // Stereo at the signal's rate, as float or 16-bit samples.
  bool setOutput(const SampleFormat& format) override;
  const SampleFormat& output() const override { return out_; }
  size_t read(void* out, size_t frames) override;
  bool atEnd() const override { return next_ >= signal_->frames(); }
  bool seek(double seconds) override;
  double position() const override { return double(next_) / signal_->rate(); }

 private:
  std::unique_ptr<TestSignal> signal_;
  SourceInfo info_;
  SampleFormat out_;
  uint64_t next_ = 0;
  std::vector<float> buffer_;
};

}  // namespace zembla

#endif
