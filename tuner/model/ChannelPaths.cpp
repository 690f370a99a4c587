#include "tuner/model/ChannelPaths.h"

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/DelayUnits.h"

namespace acoustics {

filters::ChannelPath PathOf(const CKTV_OutData& out) {
  filters::ChannelPath path;
  const CKTVEQ& eq = out.Filters();
  path.filters.reserve(eq.Count());
  for (int i = 0; i < eq.Count(); ++i) path.filters.push_back(eq.Filter(i).Design());
  path.gainDb = out.Gain() - kUnityGainCode;
  path.inverted = out.Phase() != 0;
  path.delaySeconds = delay::CodeToMs(out.Delay(), false) / 1000.0;
  path.silent = out.SoundOn() == 0 || out.IsGainSilent() || out.Gain() <= 0;
  return path;
}

SumCurves SumOf(const CKTV_Data& model, const std::vector<int>& channels) {
  std::vector<filters::ChannelPath> paths;
  paths.reserve(channels.size());
  for (int ch : channels) paths.push_back(PathOf(model.Out(ch)));
  filters::ComplexResponse sum;
  filters::SumOfChannels(paths, sum);
  SumCurves curves;
  filters::MagnitudeDb(sum, curves.db);
  filters::PhaseDegrees(sum, curves.degrees);
  return curves;
}

}  // namespace acoustics
