#pragma once
// Sample-rate conversion between the playback's rate and the processor's
// 96 kHz, and the playback clock's drift: libsamplerate's best sinc
// converter (flat to within its 97 % bandwidth, about 145 dB of stop band).

#include <string>
#include <vector>

namespace sim {

// `in` at one rate converted at ratio = output rate / input rate; exactly
// `frames` samples (zero beyond the converted signal), time-aligned: output
// sample k is the input at time k / ratio. Empty with error set when the
// converter refuses the ratio.
std::vector<float> Resample(const std::vector<float>& in, double ratio, size_t frames, std::string* error = nullptr);

}  // namespace sim
