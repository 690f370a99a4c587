/*
 * Times and transforms an impulse response. DirectArrival cuts a faded window around the strongest
 * sample and transforms it at about 1 Hz resolution. It then takes out a cepstral minimum-phase
 * estimate and the window's lead, and sums power-weighted bin-to-bin group delays into an
 * ArrivalFit. CommonSlope solves for one delay-over-ln f slope shared by many fits. SpectrumOf
 * transforms the full response, optionally gated, with a given arrival removed from its phase.
 * Windowed supplies the cut and fade used by both.
 */
#include "tuner/measure/ImpulseAnalysis.h"
#include "tuner/measure/Pi.h"

#include <algorithm>
#include <cmath>

#include "tuner/measure/Fft.h"

namespace measure {
namespace {

constexpr double kLeadSeconds = 0.020;    // window start before the strongest sample
constexpr double kWindowSeconds = 0.100;  // direct sound and reflections (weaker ones keep the phase minimum)
constexpr double kFadeShare = 0.4;        // of the window, faded out at its end
constexpr double kWeakestDb = -40;        // bins weaker than the peak by more are not timed
constexpr double kGateLeadSeconds = 0.001;
constexpr double kLogOriginHz = 1000;  // where ln f is 0 in an ArrivalFit

// Falls from 1 at share 0 to 0 at share 1 over half a Hann cycle; share is clamped, so callers may
// pass any value.
double HalfHannFall(double share) { return 0.5 + 0.5 * std::cos(kPi * std::clamp(share, 0.0, 1.0)); }

// Samples of ir from `start`, `length` long, the last kFadeShare faded out.
std::vector<double> Windowed(const std::vector<double>& ir, long start, long length, long fade) {
  // Samples outside ir read as zero, so a window that starts before sample 0 or runs past the end
  // is zero-padded, not wrapped.
  std::vector<double> out(length, 0.0);
  for (long n = 0; n < length; ++n) {
    const long i = start + n;
    if (i < 0 || i >= static_cast<long>(ir.size())) continue;
    // E.g. length 4800 (0.1 s at 48 kHz) with fade 1920 keeps the first 2880 samples at full
    // weight and fades the last 1920.
    const long intoFade = n - (length - fade);
    out[n] = ir[i] * (intoFade > 0 ? HalfHannFall(static_cast<double>(intoFade) / fade) : 1.0);
  }
  return out;
}

// Phase of the minimum-phase response with magnitude |h| (the real-cepstrum
// method), magnitudes outside firstBin..lastBin held at the edge values.
std::vector<double> MinimumPhase(const std::vector<std::complex<double>>& h, RealFft& fft, size_t firstBin,
                                 size_t lastBin) {
  std::vector<std::complex<double>> logMagnitude(h.size());
  double peak = 0;
  for (const auto& v : h) peak = std::max(peak, std::abs(v));
  // The floor at 1e-5 of the peak (-100 dB) keeps the logarithm finite in empty bins and limits
  // how far a deep notch can pull the phase.
  const double floor = std::max(peak * 1e-5, 1e-300);
  for (size_t k = 0; k < h.size(); ++k) {
    // Holding out-of-band bins at the edge values keeps noise beyond the band from bending the
    // phase inside it.
    const size_t held = std::clamp(k, firstBin, lastBin);
    logMagnitude[k] = std::log(std::max(std::abs(h[held]), floor));
  }
  std::vector<double> cepstrum;
  fft.Inverse(logMagnitude, cepstrum);
  const size_t n = cepstrum.size();
  // Folds the real cepstrum by doubling the causal terms, zeroing the rest and keeping term 0 and,
  // for even n, term n/2 once. The forward transform of that is ln|H| plus j times the minimum
  // phase, so only the imaginary part is kept.
  for (size_t i = 1; i < n; ++i) cepstrum[i] = i < (n + 1) / 2 ? 2 * cepstrum[i] : (i == n / 2 ? cepstrum[i] : 0.0);
  std::vector<std::complex<double>> folded;
  fft.Forward(cepstrum.data(), static_cast<int>(n), folded);
  std::vector<double> phase(folded.size());
  for (size_t k = 0; k < folded.size(); ++k) phase[k] = folded[k].imag();
  return phase;
}

}  // namespace

size_t StrongestSample(const std::vector<double>& ir) {
  return static_cast<size_t>(std::max_element(ir.begin(), ir.end(), [](double a, double b) {
                               return std::fabs(a) < std::fabs(b);
                             }) - ir.begin());
}

ArrivalFit ArrivalFit::Shifted(double seconds) const {
  ArrivalFit out = *this;
  // A shift adds seconds to every bin's delay, so Σw·d grows by seconds·Σw and Σw·d·ln f by
  // seconds·Σw·ln f; the other sums stay as they are.
  out.delay += seconds * weight;
  out.delayLogHz += seconds * logHz;
  return out;
}

double CommonSlope(const std::vector<ArrivalFit>& fits) {
  double covariance = 0, variance = 0;
  for (const ArrivalFit& f : fits) {
    if (f.weight <= 0) continue;
    // Each fit adds its covariance and variance about its own weighted means, so each keeps its
    // own intercept while all share one slope; fits without weight add nothing.
    covariance += f.delayLogHz - f.delay * f.logHz / f.weight;
    variance += f.logHzSquared - f.logHz * f.logHz / f.weight;
  }
  return variance > 0 ? covariance / variance : 0.0;
}

std::optional<ArrivalFit> DirectArrival(const std::vector<double>& ir, int rate, double lowHz, double highHz) {
  if (ir.empty() || std::fabs(ir[StrongestSample(ir)]) == 0) return std::nullopt;
  const long strongest = static_cast<long>(StrongestSample(ir));
  const long lead = std::lround(kLeadSeconds * rate), length = std::lround(kWindowSeconds * rate);
  const long start = strongest - lead;
  const std::vector<double> segment = Windowed(ir, start, length, std::lround(length * kFadeShare));
  // FastFftSize(rate) is at least rate, so binHz below is at most 1 Hz.
  RealFft fft(FastFftSize(rate));  // a second of bins: the cepstrum does not fold over
  std::vector<std::complex<double>> h;
  fft.Forward(segment.data(), static_cast<int>(segment.size()), h);
  const double binHz = static_cast<double>(rate) / fft.Size();
  // Bin 0 is never used; e.g. 20 Hz at 1 Hz bins starts at bin 20. lastBin truncates, so it stays
  // at or below highHz.
  const size_t firstBin = std::max<size_t>(1, static_cast<size_t>(std::ceil(lowHz / binHz)));
  const size_t lastBin = std::min(h.size() - 1, static_cast<size_t>(highHz / binHz));
  const std::vector<double> minimumPhase = MinimumPhase(h, fft, firstBin, lastBin);

  double peak = 0;
  for (size_t k = firstBin; k <= lastBin; ++k) peak = std::max(peak, std::abs(h[k]));
  const double weakest = peak * std::pow(10.0, kWeakestDb / 20);
  // The excess phase after the strongest sample's delay is small: its step
  // from bin to bin is the rest of the delay there.
  const double w0 = 2 * kPi / fft.Size();
  ArrivalFit fit;
  std::complex<double> previous;
  for (size_t k = firstBin; k <= lastBin; ++k) {
    // The rotation by w0·k·lead undoes the lead samples by which the window starts before the
    // strongest sample, and subtracting the minimum phase leaves only the excess phase.
    const std::complex<double> excess = h[k] * std::polar(1.0, w0 * k * lead - minimumPhase[k]);
    // Only pairs whose two bins both lie within 40 dB of the band's peak are timed, each weighted
    // by its power.
    if (k > firstBin && std::abs(h[k]) > weakest && std::abs(h[k - 1]) > weakest) {
      const double w = std::norm(h[k]);
      // The phase step between adjacent bins is -w0 times the remaining delay in samples; adding
      // strongest counts from sample 0 of ir, and dividing by rate gives seconds. The step belongs
      // between the two bins, hence k - 0.5 below.
      const double delay = (strongest - std::arg(excess * std::conj(previous)) / w0) / rate;
      const double logHz = std::log((k - 0.5) * binHz / kLogOriginHz);
      fit.weight += w;
      fit.delay += w * delay;
      fit.logHz += w * logHz;
      fit.logHzSquared += w * logHz * logHz;
      fit.delayLogHz += w * delay * logHz;
    }
    previous = excess;
  }
  if (fit.weight == 0) return std::nullopt;
  return fit;
}

Spectrum SpectrumOf(const std::vector<double>& ir, int rate, const SpectrumOptions& options) {
  std::vector<double> used = ir;
  if (options.gateSeconds > 0) {
    // The gate opens kGateLeadSeconds before the arrival; the gated samples go back at their own
    // positions in a zeroed copy, so the transform length and bin spacing stay those of ir.
    const long start = std::lround((options.arrivalSeconds - kGateLeadSeconds) * rate);
    const long length = std::lround((options.gateSeconds + kGateLeadSeconds) * rate);
    const std::vector<double> gate = Windowed(ir, start, length, std::lround(length * kFadeShare));
    std::fill(used.begin(), used.end(), 0.0);
    for (long n = 0; n < length; ++n) {
      if (start + n >= 0 && start + n < static_cast<long>(used.size())) used[start + n] = gate[n];
    }
  }
  RealFft fft(static_cast<int>(used.size()));
  Spectrum out;
  fft.Forward(used.data(), static_cast<int>(used.size()), out.values);
  out.hz.resize(out.values.size());
  const double w0 = 2 * kPi / fft.Size();
  for (size_t k = 0; k < out.values.size(); ++k) {
    out.hz[k] = static_cast<double>(k) * rate / fft.Size();
    // Multiplying by e^(jωτ) with τ = arrivalSeconds·rate samples takes that delay out of the
    // phase.
    out.values[k] *= std::polar(1.0, w0 * k * options.arrivalSeconds * rate);
  }
  return out;
}

}  // namespace measure
