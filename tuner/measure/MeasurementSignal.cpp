#include "tuner/measure/MeasurementSignal.h"
#include "tuner/measure/Pi.h"

#include <cmath>

namespace measure {
namespace {


// Raised-cosine gain at sample n of a span of `length` samples, `fadeIn`
// and `fadeOut` samples long at its ends.
double FadeGain(long n, long length, long fadeIn, long fadeOut) {
  if (n < fadeIn) return 0.5 - 0.5 * std::cos(kPi * n / fadeIn);
  const long fromEnd = length - 1 - n;
  if (fromEnd < fadeOut) return 0.5 - 0.5 * std::cos(kPi * fromEnd / fadeOut);
  return 1.0;
}

// An exponential sweep f1 -> f2 of `seconds` at amplitude a written into
// out from sample `start`, faded at both ends.
void WriteSweep(std::vector<float>& out, long start, double seconds, double f1, double f2, double a, double fadeIn,
                double fadeOut, int rate) {
  const long length = std::lround(seconds * rate);
  const double lc = seconds / std::log(f2 / f1);
  const long in = std::lround(fadeIn * rate), outFade = std::lround(fadeOut * rate);
  for (long n = 0; n < length; ++n) {
    const double t = static_cast<double>(n) / rate;
    const double x = a * std::sin(2 * kPi * f1 * lc * (std::exp(t / lc) - 1));
    out[start + n] = static_cast<float>(x * FadeGain(n, length, in, outFade));
  }
}

}  // namespace

double SignalSeconds(double sweepSeconds) { return signal::kSweepStartSeconds + sweepSeconds + signal::kTailSeconds; }

StereoSignal MakeMeasurementSignal(const SweepSettings& s) {
  using namespace signal;
  const double a = std::pow(10.0, s.levelDbfs / 20);
  const size_t total = static_cast<size_t>(std::lround(SignalSeconds(s.sweepSeconds) * s.rate));
  StereoSignal out{std::vector<float>(total, 0.0f), std::vector<float>(total, 0.0f)};
  WriteSweep(out.right, std::lround(kLeadSeconds * s.rate), kReferenceSeconds, kReferenceLowHz, kReferenceHighHz, a,
             kReferenceFadeSeconds, kReferenceFadeSeconds, s.rate);
  WriteSweep(out.left, std::lround(kSweepStartSeconds * s.rate), s.sweepSeconds, kSweepLowHz, kSweepHighHz, a,
             kSweepFadeInSeconds, kSweepFadeOutSeconds, s.rate);
  return out;
}

}  // namespace measure
