#include "tuner/equaliser/EqActions.h"

#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/presets/DataFile.h"

namespace eq {
namespace {
constexpr size_t kMaxTextBytes = 64u << 20;

std::string ResidualText(const char* label, const Residual& r) {
  return std::string(label) + "RMS " + FormatFixed(r.rmsDb, 2) + " dB, max " + FormatFixed(r.maxDb, 2) + " dB";
}
}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = datafile::ReadRegular(path, kMaxTextBytes);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool WriteTextFile(const std::string& path, const std::string& text) {
  return datafile::Replace(path, std::vector<uint8_t>(text.begin(), text.end()));
}

ImportPlan PlanImport(std::string_view text) {
  ImportPlan plan;
  plan.text = ParseFilterText(text);
  plan.mapped = MapFilters(plan.text.filters);
  return plan;
}

std::vector<std::string> ImportSummary(const ImportPlan& plan) {
  std::vector<std::string> lines;
  if (plan.mapped.refused) {
    lines.push_back(plan.mapped.error);
    return lines;
  }
  for (const MappedFilter& m : plan.mapped.mapped) {
    lines.push_back(m.name + " -> band " + std::to_string(m.band + 1) + ": " + DescribeBand(m.codes));
  }
  for (const std::string& c : plan.mapped.clamped) lines.push_back("warning: " + c);
  for (const SkippedLine& s : plan.text.skipped) {
    lines.push_back("skipped line " + std::to_string(s.line) + " (" + s.reason + "): " + s.text);
  }
  if (plan.text.preampDb) lines.push_back("Preamp " + FormatFixed(*plan.text.preampDb, 1) + " dB: not applied");
  lines.push_back(std::to_string(plan.mapped.mapped.size()) + " filters mapped, " +
                  std::to_string(plan.mapped.clamped.size()) + " values clamped, " +
                  std::to_string(plan.text.skipped.size()) + " lines skipped");
  return lines;
}

void SetPassBand(FitOptions& options, const CKTV_OutData& out) {
  options.lowHz = out.HighPass().Slope() == filters::kSlopeOff ? kMinBandHz : out.HighPass().Frequency();
  options.highHz = out.LowPass().Slope() == filters::kSlopeOff ? kMaxBandHz : out.LowPass().Frequency();
}

std::vector<std::string> FitSummary(const EqFit& fit) {
  if (!fit.Ok()) return {fit.error};
  std::string range = "fitted " + FormatFixed(fit.lowHz, 1) + " - " + FormatFixed(fit.highHz, 0) + " Hz, target ";
  range += fit.flatTargetDb ? "flat at " + FormatFixed(*fit.flatTargetDb, 1) + " dB" : std::string("from the file");
  std::vector<std::string> lines = {range, ResidualText("before: ", fit.before), ResidualText("after:  ", fit.after)};
  for (int b = 0; b < layout::kBandCount; ++b) {
    if (!fit.bands[b].IsFlat()) lines.push_back("band " + std::to_string(b + 1) + ": " + DescribeBand(fit.bands[b]));
  }
  return lines;
}

}  // namespace eq
