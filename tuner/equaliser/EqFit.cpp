#include "tuner/equaliser/EqFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "tuner/equaliser/CurveMatch.h"
#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"
#include "tuner/model/ValueTables.h"

namespace eq {
namespace {

using filters::kGridPoints;
using filters::Response;

constexpr int kFewestFitPoints = 25;  // one octave of grid
constexpr int kMinCut = -200;        // -20 dB in gain steps of 0.1 dB
constexpr int kCandidateCentres = 3;
constexpr int kRefinePasses = 12;
constexpr double kBoostTolerance = 1e-9;
constexpr double kMaxBoostDb = 20.0;  // the largest gain of a band
constexpr double kGridStep = 1.03;    // about 1/24 octave: closer ends count as covered
constexpr double kNoGain = 1e-6;  // a cost change below this is no improvement
constexpr double kBandWorthAdding = 1e-3;  // dB squared: less is not worth a band of its own
// Step sizes of the pattern search: gain in 0.1 dB, width in indices, centre in grid points.
constexpr std::array<int, 4> kGainSteps = {30, 10, 3, 1};
constexpr std::array<int, 4> kWidthSteps = {16, 6, 2, 1};
constexpr std::array<int, 2> kCentreSteps = {2, 1};

// One peaking band of the fit: its centre as a position in the list of
// grid points a frequency code reaches, its gain step and width index.
struct FitBand {
  int centre = 0;
  int gain = 0;
  int width = kFactoryBandwidthIndex;
  Response response{};
};

class Fitter {
 public:
  Fitter(const Response& deviation, int first, int last, double maxBoostDb)
      : deviation_(deviation), first_(first), last_(last), maxBoostDb_(maxBoostDb),
        maxGain_(static_cast<int>(std::floor(maxBoostDb * 10 + 1e-9))) {
    for (int i = first; i <= last; ++i) {
      const int hz = std::clamp(static_cast<int>(std::lround(filters::kGridHz[i])), kMinBandHz, kMaxBandHz);
      if (filters::NearestGridIndex(hz) == i) {
        centreIndex_.push_back(i);
        centreHz_.push_back(hz);
      }
    }
    cost_ = Cost(sum_);
  }

  void Run() {
    if (centreIndex_.empty()) return;
    for (int b = 0; b < layout::kBandCount && AddBand(); ++b) {
    }
    for (int pass = 0; pass < kRefinePasses; ++pass) {
      bool improved = false;
      for (size_t b = 0; b < bands_.size(); ++b) improved |= Refine(b);
      if (!improved) break;
    }
  }

  EqualiserCodes Codes() const {
    std::vector<BandCodes> used;
    for (const FitBand& b : bands_) {
      if (b.gain != 0) used.push_back({filters::kPeaking, centreHz_[b.centre], kFlatGainCode + b.gain, b.width, 0});
    }
    std::stable_sort(used.begin(), used.end(), [](const BandCodes& a, const BandCodes& b) { return a.frequency < b.frequency; });
    EqualiserCodes codes = FlatEqualiser();
    std::copy(used.begin(), used.end(), codes.begin());
    return codes;
  }

 private:
  // Variance of the deviation left over the fitted range (the level is
  // free); infinite when the bands' sum boosts anywhere beyond the limit.
  double Cost(const Response& sum) const {
    for (int i = 0; i < kGridPoints; ++i) {
      if (sum[i] > maxBoostDb_ + kBoostTolerance) return std::numeric_limits<double>::infinity();
    }
    double s = 0, s2 = 0;
    for (int i = first_; i <= last_; ++i) {
      const double e = deviation_[i] + sum[i];
      s += e;
      s2 += e * e;
    }
    const double n = last_ - first_ + 1;
    return s2 / n - (s / n) * (s / n);
  }

  void Compute(FitBand& b) const {
    filters::FilterDesign d;
    d.frequency = centreHz_[b.centre];
    d.gain = b.gain / 10.0;
    d.bandwidth = values::BandwidthOfIndex(b.width);
    d.inactive = b.gain == 0;
    filters::ComputeResponse(d, b.response);
  }

  // Cost of the sum with band b replaced by candidate (its response computed).
  double CostWith(const FitBand& old, FitBand& candidate, Response& sum) const {
    Compute(candidate);
    for (int i = 0; i < kGridPoints; ++i) sum[i] = sum_[i] - old.response[i] + candidate.response[i];
    return Cost(sum);
  }

  // Places one more band where the deviation left is largest; false when
  // no band improves the fit.
  bool AddBand() {
    Response left{};
    double mean = 0;
    for (int i = first_; i <= last_; ++i) mean += deviation_[i] + sum_[i];
    mean /= last_ - first_ + 1;
    std::vector<int> order(centreIndex_.size());
    for (size_t c = 0; c < order.size(); ++c) {
      order[c] = static_cast<int>(c);
      left[centreIndex_[c]] = deviation_[centreIndex_[c]] + sum_[centreIndex_[c]] - mean;
    }
    // Candidates: the largest peaks and dips of what is left, a dip counted
    // only as far as the boost limit lets a band fill it.
    const auto size = [&](int c) {
      const double l = left[centreIndex_[c]];
      return l > 0 ? l : std::min(-l, maxBoostDb_);
    };
    const int count = static_cast<int>(order.size());
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](int c) {
                                 return (c > 0 && size(c - 1) > size(c)) || (c + 1 < count && size(c + 1) > size(c));
                               }),
                order.end());
    const size_t tried = std::min<size_t>(kCandidateCentres, order.size());
    std::partial_sort(order.begin(), order.begin() + tried, order.end(), [&](int a, int b) { return size(a) > size(b); });

    const FitBand none{};
    FitBand best;
    double bestCost = cost_;
    Response sum{};
    for (size_t k = 0; k < tried; ++k) {
      const int c = order[k];
      for (int width : kTrialWidths) {
        FitBand b;
        b.centre = c;
        b.width = width;
        b.gain = std::clamp(static_cast<int>(std::lround(-left[centreIndex_[c]] * 10)), kMinCut, maxGain_);
        double cost = CostWith(none, b, sum);
        // A boost that lifts the sum beyond the limit is lowered by the excess.
        for (int tries = 0; std::isinf(cost) && b.gain > 0 && tries < 3; ++tries) {
          const double excess = *std::max_element(sum.begin(), sum.end()) - maxBoostDb_;
          b.gain -= std::max(1, static_cast<int>(std::ceil(excess * 10)));
          cost = CostWith(none, b, sum);
        }
        if (b.gain <= 0 && left[centreIndex_[c]] < 0) continue;
        if (cost < bestCost) {
          bestCost = cost;
          best = b;
        }
      }
    }
    if (!(bestCost < cost_ - kBandWorthAdding)) return false;
    for (int i = 0; i < kGridPoints; ++i) sum_[i] += best.response[i];
    cost_ = bestCost;
    bands_.push_back(best);
    Refine(bands_.size() - 1);
    return true;
  }

  // Pattern search on one band's gain, width and centre; true when it moved.
  bool Refine(size_t index) {
    bool moved = false;
    moved |= Search(index, kGainSteps, [this](FitBand& b, int d) {
      b.gain += d;
      return b.gain >= kMinCut && b.gain <= maxGain_;
    });
    moved |= Search(index, kWidthSteps, [](FitBand& b, int d) {
      b.width += d;
      return b.width >= kMinBandwidthIndex && b.width <= kMaxBandwidthIndex;
    });
    moved |= Search(index, kCentreSteps, [this](FitBand& b, int d) {
      b.centre += d;
      return b.centre >= 0 && b.centre < static_cast<int>(centreIndex_.size());
    });
    return moved;
  }

  template <size_t N, typename Step>
  bool Search(size_t index, const std::array<int, N>& steps, Step step) {
    bool moved = false;
    Response sum{};
    for (int size : steps) {
      for (bool again = true; again;) {
        again = false;
        for (int d : {size, -size}) {
          FitBand b = bands_[index];
          if (!step(b, d)) continue;
          const double cost = CostWith(bands_[index], b, sum);
          if (cost < cost_ - kNoGain) {
            bands_[index] = b;
            sum_ = sum;
            cost_ = cost;
            moved = again = true;
            break;
          }
        }
      }
    }
    return moved;
  }

  const Response& deviation_;
  int first_, last_;
  double maxBoostDb_;
  int maxGain_;
  std::vector<int> centreIndex_;  // grid points a frequency code reaches, in the range
  std::vector<int> centreHz_;     // the code reaching each
  std::vector<FitBand> bands_;
  Response sum_{};
  double cost_;
};

}  // namespace

Residual ResidualOf(const Response& measured, const Response& equaliser, const Response& target, int first, int last) {
  double mean = 0;
  for (int i = first; i <= last; ++i) mean += measured[i] + equaliser[i] - target[i];
  mean /= last - first + 1;
  Residual r;
  double squares = 0;
  for (int i = first; i <= last; ++i) {
    const double e = measured[i] + equaliser[i] - target[i] - mean;
    squares += e * e;
    r.maxDb = std::max(r.maxDb, std::abs(e));
  }
  r.rmsDb = std::sqrt(squares / (last - first + 1));
  return r;
}

EqFit FitEqualiser(const std::vector<ResponsePoint>& measured, const std::vector<ResponsePoint>& target,
                   const FitOptions& options) {
  EqFit fit;
  if (measured.size() < 2) {
    fit.error = tr2("测量少于两个点", "the measurement has fewer than two points");
    return fit;
  }
  const double low = std::max<double>(options.lowHz, measured.front().hz);
  const double high = std::min<double>(options.highHz, measured.back().hz);
  int first = kGridPoints, last = -1;
  for (int i = 0; i < kGridPoints; ++i) {
    if (filters::kGridHz[i] >= low && filters::kGridHz[i] <= high) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (last - first + 1 < kFewestFitPoints) {
    fit.error = tr2("测量 (", "the measurement (") + FormatFixed(measured.front().hz, 0) + " - " +
                FormatFixed(measured.back().hz, 0) + tr2(" Hz) 覆盖通道的通带 (", " Hz) covers too little of the channel's pass band (") +
                std::to_string(options.lowHz) + " - " + std::to_string(options.highHz) + tr2(" Hz) 太少", " Hz)");
    return fit;
  }
  fit.lowHz = filters::kGridHz[first];
  fit.highHz = filters::kGridHz[last];
  fit.passLowHz = options.lowHz;
  fit.passHighHz = options.highHz;
  fit.partial = measured.front().hz > options.lowHz * kGridStep || measured.back().hz * kGridStep < options.highHz;
  const Response m = ResponseOnGrid(measured);
  Response t{};
  if (target.empty()) {
    double level = 0;
    for (int i = first; i <= last; ++i) level += m[i];
    level /= last - first + 1;
    t.fill(level);
    fit.flatTargetDb = level;
  } else {
    t = ResponseOnGrid(target);
  }
  Response deviation{};
  for (int i = 0; i < kGridPoints; ++i) deviation[i] = m[i] - t[i];

  Fitter fitter(deviation, first, last, std::clamp(options.maxBoostDb, 0.0, kMaxBoostDb));
  fitter.Run();
  fit.bands = fitter.Codes();
  fit.before = ResidualOf(m, Response{}, t, first, last);
  fit.after = ResidualOf(m, EqualiserResponse(fit.bands), t, first, last);
  return fit;
}

EqFit FitGraphicCurve(const std::vector<ResponsePoint>& curve) {
  if (curve.size() < 2) return FitEqualiser(curve, {}, {});
  FitOptions options;
  options.maxBoostDb = kMaxBoostDb;
  options.lowHz = static_cast<int>(std::floor(curve.front().hz));
  options.highHz = static_cast<int>(std::ceil(curve.back().hz));
  const std::vector<ResponsePoint> flat = {{curve.front().hz, 0.0, std::nullopt}, {curve.back().hz, 0.0, std::nullopt}};
  return FitEqualiser(flat, curve, options);
}

}  // namespace eq
