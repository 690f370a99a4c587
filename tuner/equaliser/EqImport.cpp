#include "tuner/equaliser/EqImport.h"

#include <algorithm>
#include <cmath>

#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"
#include "tuner/model/ValueTables.h"

namespace eq {
namespace {

constexpr double kMaxGainDb = 20.0;
constexpr const char* kKindNames[] = {"PK", "LSC", "HSC"};

// The index whose Q is nearest to q among those the processor tells apart.
int NearestQIndex(double q) {
  const auto& table = values::QTable();
  int best = kMinBandwidthIndex;
  for (int n = kMinBandwidthIndex; n <= kMaxBandwidthIndex; ++n) {
    if (std::abs(table[n] - q) < std::abs(table[best] - q)) best = n;
  }
  return best;
}

int BandwidthIndexOf(const TextFilter& f, const std::string& name, std::vector<std::string>& clamped) {
  const auto& table = values::QTable();
  if (f.bandwidthOctaves) {
    const int n = static_cast<int>(std::lround((*f.bandwidthOctaves - values::BandwidthOfIndex(0)) * 100));
    const int kept = std::clamp(n, kMinBandwidthIndex, kMaxBandwidthIndex);
    if (kept != n) {
      clamped.push_back(name + tr2(": 带宽 ", ": bandwidth ") + FormatFixed(*f.bandwidthOctaves, 2) +
                        tr2(" 倍频程改为 ", " octaves set to ") + FormatFixed(values::BandwidthOfIndex(kept), 2));
    }
    return kept;
  }
  if (!f.q) return kFactoryBandwidthIndex;
  const int n = NearestQIndex(*f.q);
  // Beyond either end of the table the nearest Q is far from the one asked for.
  const double widestQ = table[kMaxBandwidthIndex], narrowestQ = table[kMinBandwidthIndex];
  if (*f.q < widestQ - 0.0005 || *f.q > narrowestQ + 0.0005) {
    clamped.push_back(name + ": Q " + FormatFixed(*f.q, 3) + tr2(" 改为 ", " set to ") + FormatFixed(table[n], 3));
  }
  return n;
}

BandCodes CodesOf(const TextFilter& f, const std::string& name, std::vector<std::string>& clamped) {
  BandCodes c;
  c.type = f.type;
  const double hz = std::round(f.frequency);
  c.frequency = static_cast<int>(std::clamp(hz, double(kMinBandHz), double(kMaxBandHz)));
  if (c.frequency != hz) {
    clamped.push_back(name + tr2(": 频率 ", ": frequency ") + FormatFixed(f.frequency, 1) + tr2(" Hz 改为 ", " Hz set to ") +
                      std::to_string(c.frequency) + " Hz");
  }
  const double gain = std::clamp(f.gainDb, -kMaxGainDb, kMaxGainDb);
  if (gain != f.gainDb) {
    clamped.push_back(name + tr2(": 增益 ", ": gain ") + FormatFixed(f.gainDb, 1) + tr2(" dB 限制为 ", " dB clamped to ") +
                      FormatFixed(gain, 1) + " dB");
  }
  c.gainCode = kFlatGainCode + static_cast<int>(std::lround(gain * 10));
  c.bandwidthIndex = BandwidthIndexOf(f, name, clamped);
  return c;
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
    const int band = static_cast<int>(i);
    result.bands[band] = CodesOf(sorted[i], sorted[i].name, result.clamped);
    result.mapped.push_back({sorted[i].name, band, result.bands[band]});
  }
  return result;
}

std::string DescribeBand(const BandCodes& c) {
  const int kind = std::clamp(c.type, 0, 2);
  return std::string(kKindNames[kind]) + " " + std::to_string(c.frequency) + " Hz " + FormatFixed(c.GainDb(), 1) +
         " dB Q " + FormatFixed(values::QTable()[std::clamp(c.bandwidthIndex, kMinBandwidthIndex, kMaxBandwidthIndex)], 3);
}

}  // namespace eq
