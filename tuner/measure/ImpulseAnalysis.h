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

// Seconds from sample 0 of ir to the arrival of the direct sound, the
// energy of the response counted only between lowHz and highHz. The arrival
// is the pure delay left when the response's minimum phase (which roll-offs
// and crossovers have) is taken out, so a woofer's slow rise and a tweeter's
// quick one are timed alike. Nothing when ir holds no response.
std::optional<double> DirectArrival(const std::vector<double>& ir, int rate, double lowHz, double highHz);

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
