#include "tuner/sim/Resampler.h"

#include <samplerate.h>

#include <cmath>

namespace sim {

std::vector<float> Resample(const std::vector<float>& in, double ratio, size_t frames, std::string* error) {
  std::vector<float> out(static_cast<size_t>(std::ceil(in.size() * ratio)) + 16, 0.0f);
  if (!in.empty()) {
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    const int rc = src_simple(&data, SRC_SINC_BEST_QUALITY, 1);
    if (rc != 0) {
      if (error) *error = src_strerror(rc);
      return {};
    }
    out.resize(static_cast<size_t>(data.output_frames_gen));
  }
  out.resize(frames, 0.0f);
  return out;
}

}  // namespace sim
