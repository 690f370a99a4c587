// The test signals the tuner measures the car with, generated sample by
// sample at the output's rate. The measurement deconvolves what it records
// with the same signal made on its side, so every constant of the sweep is
// the tuner's own and must not drift from it.
#ifndef MEDIAHOST_AUDIO_TESTSIGNAL_H
#define MEDIAHOST_AUDIO_TESTSIGNAL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>

namespace zembla {

namespace sweep {
constexpr double kLeadSeconds = 0.25;             // silence before the reference
constexpr double kReferenceSeconds = 0.1;         // timing reference on the right
constexpr double kReferenceLowHz = 2000.0;
constexpr double kReferenceHighHz = 16000.0;
constexpr double kReferenceFadeSeconds = 0.001;   // raised cosine at both ends
constexpr double kSweepStartSeconds = 0.75;       // measured sweep on the left
constexpr double kSweepLowHz = 20.0;
constexpr double kSweepHighHz = 20000.0;
constexpr double kSweepFadeInSeconds = 0.05;
constexpr double kSweepFadeOutSeconds = 0.005;
constexpr double kTailSeconds = 1.0;              // silence after the sweep
constexpr double kShortestSeconds = 1.0;
constexpr double kLongestSeconds = 10.0;
}  // namespace sweep

// No test signal is louder than this, in dBFS (peak).
constexpr double kTestSignalCapDbfs = -10.0;

// A stereo signal of known length, rendered in order.
class TestSignal {
 public:
  virtual ~TestSignal() = default;
  int rate() const { return rate_; }
  uint64_t frames() const { return frames_; }
  // Writes frames [first, first + count) as interleaved left/right floats.
  virtual void render(uint64_t first, float* out, size_t count) = 0;

 protected:
  TestSignal(int rate, uint64_t frames) : rate_(rate), frames_(frames) {}

 private:
  int rate_;
  uint64_t frames_;
};

// The measured log sweep on the left, its timing reference on the right;
// `levelDbfs` is the peak of both.
class MeasurementSweep : public TestSignal {
 public:
  MeasurementSweep(int rate, double sweepSeconds, double levelDbfs);
  void render(uint64_t first, float* out, size_t count) override;

 private:
  struct Span {
    int64_t start, length, fadeIn, fadeOut;
    double f1, lc;
    double at(int64_t n, double amplitude, int rate) const;
  };
  double amplitude_;
  Span reference_;
  Span measured_;
};

// Pink noise (-3 dB an octave) on both channels at an RMS level, no sample
// above the cap.
class PinkNoise : public TestSignal {
 public:
  PinkNoise(int rate, double seconds, double rmsDbfs, uint64_t seed);
  void render(uint64_t first, float* out, size_t count) override;

 private:
  static constexpr int kRows = 12;  // row k is drawn again every 2^(k+1) samples
  void restart();
  float next();

  uint64_t seed_;
  double gain_;
  float cap_;
  std::mt19937 random_;
  std::uniform_real_distribution<double> uniform_{-1.0, 1.0};
  double rows_[kRows] = {};
  double rowSum_ = 0;
  uint64_t counter_ = 0;
  uint64_t next_ = 0;  // the frame the next call renders
};

}  // namespace zembla

#endif
