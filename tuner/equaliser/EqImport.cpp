#include "tuner/equaliser/EqImport.h"

#include <algorithm>
#include <cmath>

#include "tuner/equaliser/CurveMatch.h"
#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"
#include "tuner/model/ValueTables.h"

namespace eq {
namespace {

constexpr double kMaxGainDb = 20.0;
// Qs beyond these draw no curve a band comes near (a needle, or a flat
// level), and their biquads lose their precision.
constexpr double kLowestLineQ = 0.01, kHighestLineQ = 1000;
// A shelf's slope S grows with its slope in dB/octave; S = 1, the steepest
// without overshoot, is what a 12 dB/octave shelf means.
constexpr double kDbPerOctaveOfUnitSlope = 12.0;

// The line as the processor's range allows it, each change told.
cookbook::Line LineWithinRange(const TextFilter& f, const std::string& name, std::vector<std::string>& clamped) {
  cookbook::Line l{f.type, f.frequency, f.gainDb, cookbook::kShelfDefaultQ};
  const double hz = std::clamp(f.frequency, double(kMinBandHz), double(kMaxBandHz));
  if (hz != f.frequency) {
    clamped.push_back(name + tr2(": 频率 ", ": frequency ") + FormatFixed(f.frequency, 1) + tr2(" Hz 改为 ", " Hz set to ") +
                      FormatShort(hz, 1) + " Hz");
    l.hz = hz;
  }
  const double gain = std::clamp(f.gainDb, -kMaxGainDb, kMaxGainDb);
  if (gain != f.gainDb) {
    clamped.push_back(name + tr2(": 增益 ", ": gain ") + FormatFixed(f.gainDb, 1) + tr2(" dB 限制为 ", " dB clamped to ") +
                      FormatFixed(gain, 1) + " dB");
    l.gainDb = gain;
  }
  if (f.q) l.q = *f.q;
  else if (f.bandwidthOctaves) l.q = cookbook::QOfBandwidth(*f.bandwidthOctaves, l.hz);
  else if (f.slopeDbPerOctave) l.q = cookbook::ShelfQOfSlope(*f.slopeDbPerOctave / kDbPerOctaveOfUnitSlope, l.gainDb);
  const double q = std::clamp(l.q, kLowestLineQ, kHighestLineQ);
  if (q != l.q) {
    clamped.push_back(name + ": Q " + FormatRead(l.q, 6) + tr2(" 改为 ", " set to ") + FormatShort(q, 3));
    l.q = q;
  }
  return l;
}

MappedFilter Map(const TextFilter& f, int band, EqImport& result) {
  const BandMatch match = NearestBand(LineWithinRange(f, f.name, result.clamped));
  const int width = match.codes.bandwidthIndex;
  const bool tableEnd = match.codes.type == filters::kPeaking && (width == kMinBandwidthIndex || width == kMaxBandwidthIndex);
  if (match.rmsDb > kCloseRmsDb || (tableEnd && match.rmsDb > kHeldRmsDb)) {
    result.unheld.push_back(f.name + tr2(": 处理器无法容纳此曲线, 最接近的相差 ", ": the processor cannot hold this curve; the nearest differs by ") +
                      FormatFixed(match.rmsDb, 2) + " dB RMS");
  }
  return {f.name, band, match.codes, match.rmsDb};
}

}  // namespace

EqImport MapFilters(const std::vector<TextFilter>& filters) {
  EqImport result;
  if (filters.empty()) {
    result.refused = true;
    result.error = tr2("没有处理器能容纳的滤波器: 未导入", "no filter the processor can hold: nothing imported");
    return result;
  }
  if (filters.size() > static_cast<size_t>(layout::kBandCount)) {
    result.refused = true;
    result.error = std::to_string(filters.size()) + tr2(" 个滤波器, 处理器只有 ", " filters, the processor has ") +
                   std::to_string(layout::kBandCount) + tr2(" 段: 未导入", " bands: nothing imported");
    return result;
  }
  std::vector<TextFilter> sorted = filters;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TextFilter& a, const TextFilter& b) { return a.frequency < b.frequency; });
  for (size_t i = 0; i < sorted.size(); ++i) {
    result.mapped.push_back(Map(sorted[i], static_cast<int>(i), result));
    result.bands[i] = result.mapped.back().codes;
  }
  return result;
}

std::string DescribeBand(const BandCodes& c) {
  const std::string shape = c.type == filters::kPeaking ? "Q " + values::QText(c.bandwidthIndex) : values::ShelfSlopeText(c.slope);
  return std::string(WrittenKind(c.type)) + " " + std::to_string(c.frequency) + " Hz " + FormatFixed(c.GainDb(), 1) + " dB " + shape;
}

}  // namespace eq
