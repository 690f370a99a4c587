#include "mediahost/audio/TestSignal.h"

#include <algorithm>
#include <cmath>

namespace zembla {
namespace {

constexpr double kPi = 3.14159265358979323846;

int64_t samplesOf(double seconds, int rate) { return std::lround(seconds * rate); }

// Raised-cosine gain at sample n of a span `length` long with fades of
// `fadeIn` and `fadeOut` samples at its ends.
double fadeGain(int64_t n, int64_t length, int64_t fadeIn, int64_t fadeOut) {
  if (n < fadeIn) return 0.5 - 0.5 * std::cos(kPi * double(n) / double(fadeIn));
  const int64_t fromEnd = length - 1 - n;
  if (fromEnd < fadeOut) return 0.5 - 0.5 * std::cos(kPi * double(fromEnd) / double(fadeOut));
  return 1.0;
}

double amplitudeOf(double dbfs) { return std::pow(10.0, dbfs / 20); }

}  // namespace

double MeasurementSweep::Span::at(int64_t n, double amplitude, int rate) const {
  n -= start;
  if (n < 0 || n >= length) return 0.0;
  const double t = double(n) / rate;
  return amplitude * std::sin(2 * kPi * f1 * lc * (std::exp(t / lc) - 1)) * fadeGain(n, length, fadeIn, fadeOut);
}

MeasurementSweep::MeasurementSweep(int rate, double sweepSeconds, double levelDbfs)
    : TestSignal(rate, uint64_t(samplesOf(sweep::kSweepStartSeconds + sweepSeconds + sweep::kTailSeconds, rate))),
      amplitude_(amplitudeOf(levelDbfs)) {
  using namespace sweep;
  reference_ = Span{samplesOf(kLeadSeconds, rate),
                    samplesOf(kReferenceSeconds, rate),
                    samplesOf(kReferenceFadeSeconds, rate),
                    samplesOf(kReferenceFadeSeconds, rate),
                    kReferenceLowHz,
                    kReferenceSeconds / std::log(kReferenceHighHz / kReferenceLowHz)};
  measured_ = Span{samplesOf(kSweepStartSeconds, rate),
                   samplesOf(sweepSeconds, rate),
                   samplesOf(kSweepFadeInSeconds, rate),
                   samplesOf(kSweepFadeOutSeconds, rate),
                   kSweepLowHz,
                   sweepSeconds / std::log(kSweepHighHz / kSweepLowHz)};
}

void MeasurementSweep::render(uint64_t first, float* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int64_t n = int64_t(first + i);
    out[2 * i] = float(measured_.at(n, amplitude_, rate()));
    out[2 * i + 1] = float(reference_.at(n, amplitude_, rate()));
  }
}

PinkNoise::PinkNoise(int rate, double seconds, double rmsDbfs, uint64_t seed)
    : TestSignal(rate, uint64_t(samplesOf(seconds, rate))),
      seed_(seed),
      // Each of the rows and the white sample is uniform in [-1, 1] (variance
      // 1/3) at every instant, so the sum's RMS is known exactly.
      gain_(amplitudeOf(rmsDbfs) / std::sqrt((kRows + 1) / 3.0)),
      cap_(float(amplitudeOf(kTestSignalCapDbfs))) {
  restart();
}

void PinkNoise::restart() {
  random_.seed(std::mt19937::result_type(seed_));
  rowSum_ = 0;
  for (double& row : rows_) rowSum_ += row = uniform_(random_);
  counter_ = 0;
  next_ = 0;
}

// Voss-McCartney: row k is drawn again every 2^k samples, staggered.
float PinkNoise::next() {
  ++counter_;
  int row = 0;
  while (row < kRows - 1 && !(counter_ >> row & 1)) ++row;
  if (counter_ >> row & 1) {
    rowSum_ -= rows_[row];
    rowSum_ += rows_[row] = uniform_(random_);
  }
  const float x = float((rowSum_ + uniform_(random_)) * gain_);
  ++next_;
  return std::clamp(x, -cap_, cap_);
}

void PinkNoise::render(uint64_t first, float* out, size_t count) {
  if (first < next_) restart();
  while (next_ < first) next();
  for (size_t i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = next();
}

}  // namespace zembla
