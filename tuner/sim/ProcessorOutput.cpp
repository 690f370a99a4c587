#include "tuner/sim/ProcessorOutput.h"

#include <algorithm>
#include <cmath>

#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/ChannelPaths.h"
#include "tuner/sim/BiquadCascade.h"

namespace sim {

namespace {
constexpr double kFullShare = 100.0;
}

ProcessorOutput::ProcessorOutput(const std::vector<uint8_t>& record) {
  // The channel objects read a record as the tuner does, so both models
  // start from one reading of the bytes.
  std::vector<uint8_t> whole(layout::kChannelRecordSize, 0);
  std::copy_n(record.begin(), std::min(record.size(), whole.size()), whole.begin());
  CKTV_OutData channel(0);
  channel.Apply(whole.data(), false);
  path_ = acoustics::PathOf(channel);
  for (int row = 0; row < kRoutingRows; ++row) routing_[row] = static_cast<uint8_t>(channel.RoutingLevel(row));
}

double ProcessorOutput::InputShare(int row) const {
  if (row < 0 || row >= kRoutingRows) return 0.0;
  return routing_[row] / kFullShare;
}

bool ProcessorOutput::IsSilentFor(const std::vector<std::vector<double>>& inputs96k) const {
  if (filters::LevelFactor(path_) == 0.0) return true;
  for (size_t row = 0; row < inputs96k.size(); ++row) {
    if (InputShare(static_cast<int>(row)) != 0.0 && !inputs96k[row].empty()) return false;
  }
  return true;
}

std::vector<double> ProcessorOutput::Render(const std::vector<std::vector<double>>& inputs96k) const {
  size_t length = 0;
  for (const std::vector<double>& in : inputs96k) length = std::max(length, in.size());
  std::vector<double> mix(length, 0.0);
  if (IsSilentFor(inputs96k)) return mix;

  for (size_t row = 0; row < inputs96k.size(); ++row) {
    const double share = InputShare(static_cast<int>(row));
    if (share == 0.0) continue;
    const std::vector<double>& in = inputs96k[row];
    for (size_t n = 0; n < in.size(); ++n) mix[n] += share * in[n];
  }
  BiquadCascade cascade;
  for (const filters::FilterDesign& d : path_.filters) cascade.AddFilter(d);
  cascade.Process(mix);

  const double level = filters::LevelFactor(path_) * (path_.inverted ? -1.0 : 1.0);
  // Delay codes are whole steps of 1/48 ms: two samples each at 96 kHz.
  const size_t delay = std::min(length, static_cast<size_t>(std::lround(path_.delaySeconds * kProcessorRate)));
  std::vector<double> out(length, 0.0);
  for (size_t n = delay; n < length; ++n) {
    const double y = level * mix[n - delay];
    // A record far outside its ranges can make a section unstable; the
    // output is then silence, as its curve is.
    out[n] = std::isfinite(y) ? y : 0.0;
  }
  return out;
}

std::complex<double> ProcessorOutput::GainAt(int row, double hz) const {
  const double share = InputShare(row);
  return share == 0.0 ? 0.0 : share * filters::ChannelGainAt(path_, hz);
}

}  // namespace sim
