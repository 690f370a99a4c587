// The library's test signals, checked against the sweep's formula written out
// here on its own: levels, lengths, frequencies, the reference's offset, the
// noise's level and cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mediahost/audio/zembla.h"
#include "tests/mediahost/fixtures/AudioFixtures.h"

namespace {

constexpr double kPiHere = 3.14159265358979323846;

struct Stereo {
  std::vector<float> left, right;
};

// The whole signal through a decode stream, as float samples.
Stereo decodeSignal(DWORD kind, int rate, float seconds, float level) {
  const HSTREAM h = ZEMBLA_StreamCreateTestSignal(kind, DWORD(rate), seconds, level,
                                                  ZEMBLA_STREAM_DECODE | ZEMBLA_SAMPLE_FLOAT);
  EXPECT_NE(h, 0u) << BASS_ErrorGetCode();
  Stereo out;
  std::vector<float> chunk(2 * 4096);
  for (;;) {
    const DWORD got = BASS_ChannelGetData(h, chunk.data(), DWORD(chunk.size() * sizeof(float)));
    if (got == DWORD(-1)) break;
    for (size_t i = 0; i < got / sizeof(float); i += 2) {
      out.left.push_back(chunk[i]);
      out.right.push_back(chunk[i + 1]);
    }
  }
  BASS_StreamFree(h);
  return out;
}

// Index of the first sample whose magnitude exceeds `above`, from `from`.
size_t firstAbove(const std::vector<float>& x, double above, size_t from = 0) {
  for (size_t i = from; i < x.size(); ++i)
    if (std::fabs(x[i]) > above) return i;
  return x.size();
}
size_t lastAbove(const std::vector<float>& x, double above) {
  for (size_t i = x.size(); i-- > 0;)
    if (std::fabs(x[i]) > above) return i;
  return x.size();
}

// Upward zero crossings in [from, to).
int crossings(const std::vector<float>& x, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += x[i - 1] < 0 && x[i] >= 0;
  return n;
}

double peak(const std::vector<float>& x, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to; ++i) p = std::max(p, std::fabs(x[i]));
  return p;
}

TEST(ZemblaTestSignal, SweepFollowsItsFormulaWithTheReferenceHalfASecondAhead) {
  const int fs = 48000;
  const double T = 2.0, level = -12.0, A = std::pow(10.0, level / 20);
  const Stereo s = decodeSignal(ZEMBLA_TESTSIGNAL_SWEEP, fs, float(T), float(level));

  // 0.25 s silence, 0.5 s to the sweep, the sweep, 1 s of silence.
  ASSERT_EQ(s.left.size(), size_t(std::lround((0.25 + 0.5 + T + 1.0) * fs)));
  ASSERT_EQ(s.right.size(), s.left.size());
  const double tiny = 0;  // the fades begin at an exact zero
  const size_t refStart = firstAbove(s.right, tiny), refEnd = lastAbove(s.right, tiny) + 1;
  const size_t sweepStart = firstAbove(s.left, tiny), sweepEnd = lastAbove(s.left, tiny) + 1;
  // The sine and its fade are both 0 at the first sample of a span.
  EXPECT_NEAR(double(refStart), 0.25 * fs + 1, 1);
  EXPECT_NEAR(double(refEnd - refStart), 0.1 * fs - 1, 2);
  EXPECT_NEAR(double(sweepStart - refStart), 0.5 * fs, 1);
  EXPECT_NEAR(double(sweepEnd), (0.75 + T) * fs, 2);
  EXPECT_EQ(peak(s.left, 0, size_t(0.75 * fs)), 0.0);
  EXPECT_EQ(peak(s.right, refEnd, s.right.size()), 0.0);

  // Both at the level asked for: the peak, not above.
  EXPECT_NEAR(peak(s.left, 0, s.left.size()), A, A * 1e-3);
  EXPECT_NEAR(peak(s.right, 0, s.right.size()), A, A * 0.01);
  EXPECT_LE(peak(s.left, 0, s.left.size()), A + 1e-6);

  // Sample by sample between the fades: A sin(2 pi f1 L (e^(t/L) - 1)).
  const double f1 = 20, f2 = 20000, L = T / std::log(f2 / f1);
  const size_t start = size_t(0.75 * fs);
  double worst = 0;
  for (size_t n = size_t(0.05 * fs); n < size_t((T - 0.005) * fs); ++n)
    worst = std::max(worst, std::fabs(fixtures::measuredSweepAt(double(n) / fs, T, A) - s.left[start + n]));
  EXPECT_LT(worst, 1e-5);
  worst = 0;
  for (size_t n = size_t(0.001 * fs); n < size_t(0.099 * fs); ++n)
    worst = std::max(worst, std::fabs(fixtures::referenceSweepAt(double(n) / fs, A) - s.right[size_t(0.25 * fs) + n]));
  EXPECT_LT(worst, 1e-5);

  // Starts at 20 Hz: the first half second holds f1 L (e^(0.5/L) - 1) cycles.
  const double firstCycles = f1 * L * (std::exp(0.5 / L) - 1);
  EXPECT_NEAR(crossings(s.left, start, start + fs / 2), firstCycles, 1.5);
  // Ends at 20 kHz: about 20 cycles in its last millisecond before the fade.
  const size_t end = start + size_t(T * fs) - size_t(0.006 * fs);
  EXPECT_NEAR(crossings(s.left, end, end + fs / 1000), 20, 2);
  // The reference runs 2 kHz to 16 kHz in 0.1 s: 2000 Lr (8 - 1) cycles.
  const double Lr = 0.1 / std::log(8.0);
  EXPECT_NEAR(crossings(s.right, refStart, refEnd), 2000 * Lr * 7, 2);
}

TEST(ZemblaTestSignal, PinkNoiseHasItsRmsLevelNoPeakAboveTheCapAndFallsThreeDecibelsAnOctave) {
  const int fs = 48000;
  const Stereo s = decodeSignal(ZEMBLA_TESTSIGNAL_PINK, fs, 8.0f, -20.0f);
  ASSERT_EQ(s.left.size(), size_t(8 * fs));
  EXPECT_EQ(s.left, s.right);
  double power = 0;
  for (float x : s.left) power += double(x) * x;
  EXPECT_NEAR(10 * std::log10(power / s.left.size()), -20.0, 0.5);
  EXPECT_LE(peak(s.left, 0, s.left.size()), std::pow(10.0, -10.0 / 20) + 1e-7);

  // Goertzel power at 125 Hz and 4 kHz, averaged over blocks: 5 octaves, 15 dB.
  const auto bandPower = [&](double f) {
    const size_t block = 8192;
    double sum = 0;
    for (size_t b = 0; b + block <= s.left.size(); b += block) {
      const double w = 2 * kPiHere * f / fs, c = 2 * std::cos(w);
      double s1 = 0, s2 = 0;
      for (size_t i = 0; i < block; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * kPiHere * double(i) / block);
        const double s0 = s.left[b + i] * hann + c * s1 - s2;
        s2 = s1;
        s1 = s0;
      }
      sum += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    return sum;
  };
  EXPECT_NEAR(10 * std::log10(bandPower(125) / bandPower(4000)), 15.0, 3.0);
}

TEST(ZemblaTestSignal, RefusesWhatIsLouderThanTheCapOrOutOfBounds) {
  const DWORD decode = ZEMBLA_STREAM_DECODE;
  const struct {
    DWORD kind;
    float seconds, level;
  } refused[] = {
      {ZEMBLA_TESTSIGNAL_SWEEP, 3, -9.9f}, {ZEMBLA_TESTSIGNAL_SWEEP, 3, 0},  {ZEMBLA_TESTSIGNAL_PINK, 3, -9},
      {ZEMBLA_TESTSIGNAL_SWEEP, 0.5f, -20}, {ZEMBLA_TESTSIGNAL_SWEEP, 10.5f, -20}, {ZEMBLA_TESTSIGNAL_PINK, 0, -20},
      {ZEMBLA_TESTSIGNAL_SWEEP, 3, NAN},   {7, 3, -20},
  };
  for (const auto& r : refused) {
    EXPECT_EQ(ZEMBLA_StreamCreateTestSignal(r.kind, 48000, r.seconds, r.level, decode), 0u) << r.level;
    EXPECT_EQ(BASS_ErrorGetCode(), ZEMBLA_ERROR_PARAM);
  }
  // A played stream needs the output, and at the output's rate.
  EXPECT_EQ(ZEMBLA_StreamCreateTestSignal(ZEMBLA_TESTSIGNAL_SWEEP, 0, 3, -20, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), ZEMBLA_ERROR_INIT);
  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(ZEMBLA_StreamCreateTestSignal(ZEMBLA_TESTSIGNAL_SWEEP, 48000, 3, -20, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), ZEMBLA_ERROR_FORMAT);
  const HSTREAM h = ZEMBLA_StreamCreateTestSignal(ZEMBLA_TESTSIGNAL_SWEEP, 0, 3, -20, 0);
  ASSERT_NE(h, 0u);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(BASS_ChannelGetInfo(h, &info));
  EXPECT_EQ(info.freq, 44100u);
  EXPECT_EQ(info.ctype, ZEMBLA_CTYPE_TESTSIGNAL);
  EXPECT_NEAR(BASS_ChannelBytes2Seconds(h, BASS_ChannelGetLength(h, ZEMBLA_POS_BYTE)), 4.75, 1e-3);
  BASS_Free();
}

}  // namespace
