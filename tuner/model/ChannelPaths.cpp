#include "tuner/model/ChannelPaths.h"

#include "tuner/model/CKTV_Data.h"
#include "tuner/model/DelayUnits.h"
#include "tuner/model/ParamImage.h"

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

struct ChannelResponses::Evaluated {
  filters::ChannelPath path;
  filters::ComplexResponse turned;  // filters, polarity and delay
};

ChannelResponses::ChannelResponses(const CKTV_Data& model) : model_(model), evaluated_(layout::kChannelCount) {}

ChannelResponses::~ChannelResponses() = default;

const ChannelResponses::Evaluated& ChannelResponses::Of(int channel) {
  std::unique_ptr<Evaluated>& e = evaluated_.at(channel);
  if (!e) {
    e = std::make_unique<Evaluated>();
    e->path = PathOf(model_.Out(channel));
    filters::TurnedComplex(e->path, e->turned);
  }
  return *e;
}

void ChannelResponses::Phase(int channel, filters::Response& degrees) { filters::PhaseDegrees(Of(channel).turned, degrees); }

SumCurves ChannelResponses::SumOf(const std::vector<int>& channels) {
  filters::ComplexResponse sum;
  sum.fill(0.0);
  for (int ch : channels) {
    const Evaluated& e = Of(ch);
    filters::AddToSum(e.turned, filters::LevelFactor(e.path), sum);
  }
  SumCurves curves;
  filters::MagnitudeDb(sum, curves.db);
  filters::PhaseDegrees(sum, curves.degrees);
  return curves;
}

SumCurves SumOf(const CKTV_Data& model, const std::vector<int>& channels) {
  return ChannelResponses(model).SumOf(channels);
}

}  // namespace acoustics
