/*
 * Converts a mono float buffer between two rates with libsamplerate's one-shot call. It takes the
 * medium sinc converter when that converter's passband still reaches past the audible band, and
 * the best one otherwise. The result is then cut or zero-padded to the asked length.
 */
#include "tuner/sim/Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// The audible band the conversion must pass untouched.
constexpr double kTopOfBand = 20500.0;
constexpr double kMediumPassband = 0.9;

int ConverterFor(double inRate, double outRate) {
  return kMediumPassband * std::min(inRate, outRate) / 2 >= kTopOfBand ? SRC_SINC_MEDIUM_QUALITY
                                                                       : SRC_SINC_BEST_QUALITY;
}

// An empty vector counts as silent too, so empty input yields `frames` zeros.
bool IsSilent(const std::vector<float>& x) {
  return std::all_of(x.begin(), x.end(), [](float v) { return v == 0.0f; });
}

}  // namespace

std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate, size_t frames,
                            std::string* error) {
  const double ratio = outRate / inRate;
  // Written negated so that a NaN ratio, from a zero or NaN rate, is refused as well.
  if (!(ratio > 0) || !std::isfinite(ratio)) {
    if (error) *error = "no such rate";
    return {};
  }
  // Silence stays silence, at no cost: a measurement often plays one side.
  if (IsSilent(in)) return std::vector<float>(frames, 0.0f);
  // The buffer has 16 samples of headroom, so 1000 samples doubled get 2016. It is then cut to
  // what was generated and padded or cut to `frames`.
  std::vector<float> out(static_cast<size_t>(std::ceil(in.size() * ratio)) + 16, 0.0f);
  SRC_DATA data{};
  data.data_in = in.data();
  data.input_frames = static_cast<long>(in.size());
  data.data_out = out.data();
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = ratio;
  const int rc = src_simple(&data, ConverterFor(inRate, outRate), 1);
  if (rc != 0) {
    if (error) *error = src_strerror(rc);
    return {};
  }
  out.resize(static_cast<size_t>(data.output_frames_gen));
  out.resize(frames, 0.0f);
  return out;
}

}  // namespace sim
