#pragma once
// Sample-rate conversion between the playback's rate and the processor's
// 96 kHz, drift included: libsamplerate's sinc converters. The medium one
// is flat and linear in phase to 90 % of the lower rate's Nyquist frequency,
// past 20 kHz from 44.4 kHz up, at a quarter of the best one's cost; below
// that rate the best one (97 %) is taken.

#include <string>
#include <vector>

namespace sim {

// `in` at inRate converted to outRate; exactly `frames` samples (zero beyond
// the converted signal), time-aligned: output sample k is the input at time
// k / outRate. Empty with error set when the converter refuses the rates.
std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate, size_t frames,
                            std::string* error = nullptr);

}  // namespace sim
