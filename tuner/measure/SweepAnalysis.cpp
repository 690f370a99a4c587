#include "tuner/measure/SweepAnalysis.h"

#include <algorithm>
#include <cmath>

#include "tuner/measure/CaptureCheck.h"
#include "tuner/measure/ImpulseAnalysis.h"
#include "tuner/model/Globals.h"

namespace measure {
namespace {

constexpr double kLeastImpulseOverNoiseDb = 20;
constexpr double kReferenceSearchBefore = 0.1;  // s
// A reference heard has at least this share of its energy near its peak.
constexpr double kDirectSeconds = 0.005, kAroundSeconds = 0.1, kLeastCompactness = 0.6;
// Where an impulse response's noise is taken, after its peak: a car's
// reverberation has died away, and the other sweep's trace (half a second
// away at least) has not come yet.
constexpr double kNoiseFromSeconds = 0.2, kNoiseUntilSeconds = 0.4;

// Samples [start, start + length) of a circular impulse response.
std::vector<double> Cut(const std::vector<double>& ir, long start, long length) {
  std::vector<double> out(length);
  const long n = static_cast<long>(ir.size());
  for (long i = 0; i < length; ++i) out[i] = ir[((start + i) % n + n) % n];
  return out;
}

// The peak of an impulse response over the RMS of the span from `after`
// to `until` seconds after the peak (past its decay, before anything else
// can arrive), in dB.
double PeakOverNoiseDb(const std::vector<double>& ir, int rate, double after, double until) {
  const size_t peakAt = StrongestSample(ir);
  const size_t from = std::min(ir.size(), peakAt + static_cast<size_t>(after * rate));
  const size_t to = std::min(ir.size(), peakAt + static_cast<size_t>(until * rate));
  double power = 0;
  for (size_t i = from; i < to; ++i) power += ir[i] * ir[i];
  const double noise = std::sqrt(power / std::max<size_t>(1, to - from));
  return 20 * std::log10(std::max(std::fabs(ir[peakAt]), 1e-30) / std::max(noise, 1e-30));
}

// The share of the energy within `near` seconds of the strongest sample
// among that within `far`: high for a sound that arrived, low for the
// smeared trace the other sweep leaves.
double Compactness(const std::vector<double>& ir, int rate, double near, double far) {
  const long peakAt = static_cast<long>(StrongestSample(ir));
  const auto energy = [&](double seconds) {
    const long span = std::lround(seconds * rate);
    double sum = 0;
    for (long i = std::max(0L, peakAt - span); i < std::min<long>(ir.size(), peakAt + span + 1); ++i) sum += ir[i] * ir[i];
    return sum;
  };
  const double whole = energy(far);
  return whole > 0 ? energy(near) / whole : 0.0;
}

}  // namespace

SweepAnalyser::SweepAnalyser(const SweepSettings& settings)
    : settings_(settings),
      signal_(MakeMeasurementSignal(settings)),
      measured_(signal_.left, settings.rate, signal::kSweepLowHz, signal::kSweepHighHz),
      reference_(signal_.right, settings.rate, signal::kReferenceLowHz, signal::kReferenceHighHz) {}

bool SweepAnalyser::Analyse(const std::vector<float>& capture, SweepMeasurement& out, std::string& error) {
  const int rate = settings_.rate;
  error = CaptureProblem(capture, signal_.left.size(), static_cast<size_t>(signal::kLeadSeconds * 0.8 * rate));
  if (!error.empty()) return false;

  // Only the part of the reference's response before the measured sweep can
  // arrive holds its direct sound.
  // A little before the capture's start too (a player with next to no
  // latency puts the reference's direct sound there, its lead-in before it).
  const long before = std::lround(kReferenceSearchBefore * rate);
  const std::vector<double> referenceIr = Cut(reference_.Deconvolve(capture), -before, 2 * rate);
  auto referenceAt = DirectArrival(referenceIr, rate, signal::kReferenceLowHz, signal::kReferenceHighHz);
  if (referenceAt) referenceAt = referenceAt->Shifted(-static_cast<double>(before) / rate);
  if (!referenceAt || PeakOverNoiseDb(referenceIr, rate, kNoiseFromSeconds, kNoiseUntilSeconds) < kLeastImpulseOverNoiseDb ||
      Compactness(referenceIr, rate, kDirectSeconds, kAroundSeconds) < kLeastCompactness) {
    error = tr2("未听到定时参考声: 参考扬声器是否在发声?", "the timing reference was not heard: is the reference speaker playing?");
    return false;
  }
  const double referenceSeconds = referenceAt->Mean();
  const long start = std::lround((referenceSeconds - kImpulseLeadSeconds) * rate);
  const long length = std::lround(kImpulseSeconds * rate);
  const std::vector<double> whole = measured_.Deconvolve(capture);
  out.rate = rate;
  out.impulse = Cut(whole, start, length);
  out.reference = Cut(referenceIr, start + before, length);
  out.signalToNoiseDb = PeakOverNoiseDb(out.impulse, rate, kNoiseFromSeconds, kNoiseUntilSeconds);
  const auto arrival = DirectArrival(out.impulse, rate, signal::kSweepLowHz, signal::kSweepHighHz);
  if (!arrival || out.signalToNoiseDb < kLeastImpulseOverNoiseDb) {
    error = tr2("未听到被测通道", "the measured channel was not heard");
    return false;
  }
  out.impulseStartSeconds = static_cast<double>(start) / rate - referenceSeconds;
  out.arrival = arrival->Shifted(out.impulseStartSeconds);
  out.arrivalSeconds = out.arrival.Mean();
  out.peakDbfs = LevelsOf(capture).peakDbfs;
  return true;
}

}  // namespace measure
