#include "tuner/equaliser/EqActions.h"

#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/Globals.h"
#include "tuner/files/DataFile.h"

namespace eq {
namespace {
constexpr size_t kMaxTextBytes = 64u << 20;

std::string ResidualText(const char* label, const Residual& r) {
  return std::string(label) + "RMS " + FormatFixed(r.rmsDb, 2) + tr2(" dB, 最大 ", " dB, max ") + FormatFixed(r.maxDb, 2) + " dB";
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
  if (!plan.text.graphic) {
    plan.mapped = MapFilters(plan.text.filters);
    return plan;
  }
  plan.mapped.refused = true;
  if (!plan.text.filters.empty()) {
    plan.mapped.error = tr2("同时有滤波器行和 GraphicEQ 行: 未导入", "both filter lines and a GraphicEQ line: nothing imported");
    return plan;
  }
  plan.graphic = FitGraphicCurve(plan.text.graphic->points);
  if (!plan.graphic->Ok()) {
    plan.mapped.error = "GraphicEQ: " + plan.graphic->error;
    return plan;
  }
  plan.mapped.refused = false;
  plan.mapped.bands = plan.graphic->bands;
  return plan;
}

std::vector<std::string> ImportSummary(const ImportPlan& plan) {
  std::vector<std::string> lines;
  const auto skipped = [&] {
    for (const SkippedLine& s : plan.text.skipped) {
      lines.push_back(tr2("跳过第 ", "skipped line ") + std::to_string(s.line) + tr2(" 行 (", " (") + s.reason + "): " + s.text);
    }
  };
  if (plan.mapped.refused) {
    lines.push_back(plan.mapped.error);
    skipped();
    return lines;
  }
  if (plan.graphic) {
    lines.push_back(tr2("第 ", "GraphicEQ (line ") + std::to_string(plan.text.graphic->line) + tr2(" 行的 GraphicEQ, ", ", ") +
                    std::to_string(plan.text.graphic->points.size()) + tr2(" 点) 以 31 段拟合", " points) fitted with the 31 bands"));
    const std::vector<std::string> fitted = FitSummary(*plan.graphic);
    lines.insert(lines.end(), fitted.begin(), fitted.end());
  }
  for (const MappedFilter& m : plan.mapped.mapped) {
    lines.push_back(m.name + tr2(" -> 频段 ", " -> band ") + std::to_string(m.band + 1) + ": " + DescribeBand(m.codes) +
                    tr2(" (曲线相差 ", " (curve within ") + FormatFixed(m.rmsDb, 2) + " dB RMS)");
  }
  for (const std::string& c : plan.mapped.clamped) lines.push_back(tr2("警告: ", "warning: ") + c);
  skipped();
  if (plan.text.preampDb) {
    lines.push_back("Preamp " + FormatFixed(*plan.text.preampDb, 1) + tr2(" dB: 未应用", " dB: not applied"));
  }
  lines.push_back(std::to_string(plan.mapped.mapped.size()) + tr2(" 个滤波器已映射, ", " filters mapped, ") +
                  std::to_string(plan.mapped.clamped.size()) + tr2(" 个值被限制, ", " values clamped, ") +
                  std::to_string(plan.text.skipped.size()) + tr2(" 行被跳过", " lines skipped"));
  return lines;
}

void SetPassBand(FitOptions& options, const CKTV_OutData& out) {
  options.lowHz = out.HighPass().Slope() == filters::kSlopeOff ? kMinBandHz : out.HighPass().Frequency();
  options.highHz = out.LowPass().Slope() == filters::kSlopeOff ? kMaxBandHz : out.LowPass().Frequency();
}

std::vector<std::string> FitSummary(const EqFit& fit) {
  if (!fit.Ok()) return {fit.error};
  std::string range = tr2("拟合 ", "fitted ") + FormatFixed(fit.lowHz, 1) + " - " + FormatFixed(fit.highHz, 0) +
                      tr2(" Hz, 目标", " Hz, target ");
  range += fit.flatTargetDb ? tr2("平直于 ", "flat at ") + FormatFixed(*fit.flatTargetDb, 1) + " dB"
                            : std::string(tr2("来自文件", "from the file"));
  std::vector<std::string> lines = {range, ResidualText(tr2("之前: ", "before: "), fit.before),
                                    ResidualText(tr2("之后: ", "after:  "), fit.after)};
  if (fit.partial) {
    lines.push_back(tr2("警告: 测量只覆盖通带 ", "warning: the measurement covers only part of the pass band ") +
                    std::to_string(fit.passLowHz) + " - " + std::to_string(fit.passHighHz) +
                    tr2(" Hz; 其余部分未均衡", " Hz; the rest is left as it is"));
  }
  for (int b = 0; b < layout::kBandCount; ++b) {
    if (!fit.bands[b].IsFlat()) lines.push_back(tr2("频段 ", "band ") + std::to_string(b + 1) + ": " + DescribeBand(fit.bands[b]));
  }
  return lines;
}

}  // namespace eq
