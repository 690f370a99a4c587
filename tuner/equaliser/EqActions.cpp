#include "tuner/equaliser/EqActions.h"

#include <algorithm>

#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/Globals.h"
#include "tuner/files/DataFile.h"

namespace eq {
namespace {
constexpr size_t kMaxTextBytes = 64u << 20;

std::string Warning(const std::string& text) { return tr2("警告: ", "warning: ") + text; }

// One warning naming the bands that lie outside the channel's pass band:
// they shape what the speaker never gets.
std::optional<std::string> OutsidePassBand(const EqualiserCodes& bands, const ChannelContext& channel) {
  std::string numbers;
  int lowest = kMaxBandHz, highest = kMinBandHz;
  for (int b = 0; b < layout::kBandCount; ++b) {
    const int hz = bands[b].frequency;
    if (bands[b].IsFlat() || (hz >= channel.passLowHz && hz <= channel.passHighHz)) continue;
    numbers += (numbers.empty() ? "" : ", ") + std::to_string(b + 1);
    lowest = std::min(lowest, hz);
    highest = std::max(highest, hz);
  }
  if (numbers.empty()) return std::nullopt;
  return Warning(tr2("频段 ", "bands ") + numbers + " (" + std::to_string(lowest) + " - " + std::to_string(highest) +
                 tr2(" Hz) 在通道的通带 ", " Hz) lie outside the channel's pass band ") + std::to_string(channel.passLowHz) +
                 " - " + std::to_string(channel.passHighHz) + tr2(" Hz 之外", " Hz"));
}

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

std::vector<std::string> ImportSummary(const ImportPlan& plan, const ChannelContext& channel) {
  std::vector<std::string> lines;
  const auto skipped = [&] {
    for (const SkippedLine& s : plan.text.skipped) {
      lines.push_back(tr2("跳过第 ", "skipped line ") + std::to_string(s.line) + tr2(" 行 (", " (") + EscapedText(s.reason) +
                      "): " + EscapedText(s.text));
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
    TargetShape curve;
    curve.file = plan.text.graphic->points;
    const std::vector<std::string> fitted = FitSummary(*plan.graphic, curve);
    lines.insert(lines.end(), fitted.begin(), fitted.end());
  }
  for (const MappedFilter& m : plan.mapped.mapped) {
    lines.push_back(m.name + tr2(" -> 频段 ", " -> band ") + std::to_string(m.band + 1) + ": " + DescribeBand(m.codes) +
                    tr2(" (曲线相差 ", " (curve within ") + FormatFixed(m.rmsDb, 2) + " dB RMS)");
  }
  for (const std::string& c : plan.mapped.clamped) lines.push_back(Warning(c));
  for (const std::string& c : plan.mapped.unheld) lines.push_back(Warning(c));
  if (const std::optional<std::string> outside = OutsidePassBand(plan.mapped.bands, channel)) lines.push_back(*outside);
  skipped();
  if (plan.text.preampDb) {
    lines.push_back("Preamp " + FormatFixed(*plan.text.preampDb, 1) + tr2(" dB: 未应用", " dB: not applied"));
  }
  lines.push_back(std::to_string(plan.mapped.mapped.size()) + tr2(" 个滤波器已映射, ", " filters mapped, ") +
                  std::to_string(plan.mapped.clamped.size()) + tr2(" 个值被限制, ", " values clamped, ") +
                  std::to_string(plan.text.skipped.size()) + tr2(" 行被跳过", " lines skipped"));
  return lines;
}

ChannelContext ReadChannelContext(const CKTV_OutData& out) {
  ChannelContext c;
  c.passLowHz = out.HighPass().Slope() == filters::kSlopeOff ? kMinBandHz : out.HighPass().Frequency();
  c.passHighHz = out.LowPass().Slope() == filters::kSlopeOff ? kMaxBandHz : out.LowPass().Frequency();
  const EqualiserCodes bands = ReadEqualiser(out);
  c.equaliserFlat = std::all_of(bands.begin(), bands.end(), [](const BandCodes& b) { return b.IsFlat(); });
  return c;
}

void SetPassBand(FitOptions& options, const ChannelContext& channel) {
  options.lowHz = channel.passLowHz;
  options.highHz = channel.passHighHz;
}

std::vector<std::string> FitSummary(const EqFit& fit, const TargetShape& target, const ChannelContext& channel) {
  if (!fit.Ok()) return {fit.error};
  std::vector<std::string> lines = {
      tr2("拟合 ", "fitted ") + FormatFixed(fit.lowHz, 1) + " - " + FormatFixed(fit.highHz, 0) + tr2(" Hz, 目标 ", " Hz, target ") +
          DescribeTarget(target) + tr2(", 电平 ", " at ") + FormatFixed(fit.targetLevelDb, 1) + " dB",
      ResidualText(tr2("之前: ", "before: "), fit.before), ResidualText(tr2("之后: ", "after:  "), fit.after)};
  if (fit.worstHz) {
    lines.push_back(Warning(tr2("残差 ", "the residual stays at ") + FormatFixed(fit.after.rmsDb, 2) +
                            tr2(" dB RMS, 高于 ", " dB RMS, above ") + FormatFixed(kAcceptableRmsDb, 1) +
                            tr2(" dB, 主要在 ", " dB, most of it at ") + FormatShort(fit.worstHz->first, 1) + " - " +
                            FormatShort(fit.worstHz->second, 1) + " Hz"));
  }
  for (const Dip& d : fit.dips) {
    lines.push_back(tr2("未处理: ", "left alone: ") + FormatShort(d.hz, 1) + tr2(" Hz 处深 ", " Hz dip, ") +
                    FormatFixed(d.depthDb, 1) + tr2(" dB、窄于 1/3 倍频程的凹陷 (", " dB deep and narrower than 1/3 octave (") +
                    FormatShort(d.lowHz, 1) + " - " + FormatShort(d.highHz, 1) +
                    tr2(" Hz): 相消, 均衡无法填补", " Hz): a cancellation no equaliser can fill"));
  }
  if (fit.partial) {
    lines.push_back(Warning(tr2("测量只覆盖通带 ", "the measurement covers only part of the pass band ") +
                            std::to_string(fit.passLowHz) + " - " + std::to_string(fit.passHighHz) +
                            tr2(" Hz; 其余部分未均衡", " Hz; the rest is left as it is")));
  }
  if (!channel.equaliserFlat) {
    lines.push_back(Warning(tr2("通道的均衡原本不平直: 测量应在均衡平直时进行 (拟合取代原有均衡, 而非叠加)",
                                "the channel's equaliser was not flat: measure with it flat (the fit replaces it, it does "
                                "not add to it)")));
  }
  if (const std::optional<std::string> outside = OutsidePassBand(fit.bands, channel)) lines.push_back(*outside);
  lines.push_back(std::to_string(fit.BandsUsed()) + tr2(" 段已使用", " bands used"));
  for (int b = 0; b < layout::kBandCount; ++b) {
    if (!fit.bands[b].IsFlat()) lines.push_back(tr2("频段 ", "band ") + std::to_string(b + 1) + ": " + DescribeBand(fit.bands[b]));
  }
  return lines;
}

}  // namespace eq
