#pragma once
// What an impulse response says: when the direct sound arrives (to a
// fraction of a sample) and the complex response at full resolution,
// optionally gated before the first reflections.

#include <complex>
#include <optional>
#include <vector>

namespace measure {

// A complex response on ascending frequencies.
struct Spectrum {
  std::vector<double> hz;
  std::vector<std::complex<double>> values;
};

// When the direct sound arrives: the pure delay left in each bin when the
// response's minimum phase (which roll-offs and crossovers have) is taken
// out, so a woofer's slow rise and a tweeter's quick one are timed alike.
// Kept as energy-weighted sums over the logarithm of the frequency: a
// playback clock that runs fast or slow stretches an exponential sweep, and
// that shows as a delay growing with the logarithm of the frequency, the
// same for every channel measured with the same clock (see CommonSlope).
struct ArrivalFit {
  double weight = 0, delay = 0, logHz = 0, logHzSquared = 0, delayLogHz = 0;  // sums; delay in seconds

  // The mean delay over the bins.
  double Mean() const { return delay / weight; }
  // The delay at 1 kHz with `slope` (seconds per unit of ln f) taken out.
  double At(double slope) const { return (delay - slope * logHz) / weight; }
  // The same fit `seconds` later.
  ArrivalFit Shifted(double seconds) const;
};

// The slope of the delay over ln f that the fits share, each with its own
// delay (least squares over all their bins); 0 without spread in frequency.
double CommonSlope(const std::vector<ArrivalFit>& fits);

// Seconds from sample 0 of ir to the direct sound, from its energy between
// lowHz and highHz. Nothing when ir holds no response.
std::optional<ArrivalFit> DirectArrival(const std::vector<double>& ir, int rate, double lowHz, double highHz);

// Index of the strongest sample of ir.
size_t StrongestSample(const std::vector<double>& ir);

struct SpectrumOptions {
  double arrivalSeconds = 0;  // taken out of the phase (the phase of the response after its own delay)
  double gateSeconds = 0;     // > 0: only this long after the arrival (a 1 ms lead-in kept), faded out
};

// The response of ir at every bin of a transform as long as ir (or of the
// gate), from 0 Hz to rate / 2.
Spectrum SpectrumOf(const std::vector<double>& ir, int rate, const SpectrumOptions& options);

}  // namespace measure
