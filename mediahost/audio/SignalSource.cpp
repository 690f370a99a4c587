#include "mediahost/audio/SignalSource.h"

#include <algorithm>
#include <cmath>

#include "mediahost/audio/zembla.h"

namespace zembla {

SignalSource::SignalSource(std::unique_ptr<TestSignal> signal) : signal_(std::move(signal)) {
  info_.rate = signal_->rate();
  info_.channels = 2;
  info_.lengthSeconds = double(signal_->frames()) / signal_->rate();
  info_.ctype = ZEMBLA_CTYPE_TESTSIGNAL;
  out_ = SampleFormat{info_.rate, 2, true};
}

bool SignalSource::setOutput(const SampleFormat& format) {
  if (format.rate != info_.rate || format.channels != 2) return false;
  out_ = format;
  return true;
}

size_t SignalSource::read(void* out, size_t frames) {
  frames = size_t(std::min<uint64_t>(frames, signal_->frames() - std::min(next_, signal_->frames())));
  float* samples = static_cast<float*>(out);
  if (!out_.isFloat) {
    buffer_.resize(frames * 2);
    samples = buffer_.data();
  }
  signal_->render(next_, samples, frames);
  next_ += frames;
  if (!out_.isFloat) {
    int16_t* pcm = static_cast<int16_t*>(out);
    for (size_t i = 0; i < frames * 2; ++i)
      pcm[i] = int16_t(std::lrint(std::clamp(samples[i], -1.0f, 32767.0f / 32768.0f) * 32768.0f));
  }
  return frames;
}

bool SignalSource::seek(double seconds) {
  const double frame = std::round(seconds * signal_->rate());
  if (!(frame >= 0) || frame > double(signal_->frames())) return false;
  next_ = uint64_t(frame);
  return true;
}

}  // namespace zembla
