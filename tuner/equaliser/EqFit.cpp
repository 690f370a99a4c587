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

using filters::kGridHz;
using filters::kGridPoints;
using filters::Response;

constexpr int kFewestFitPoints = 25;  // one octave of grid
constexpr int kMinCut = -200;         // -20 dB in gain steps of 0.1 dB
constexpr size_t kPeakCandidates = 3, kDipCandidates = 3;
constexpr int kRefinePasses = 3;
constexpr int kAddRounds = 2;  // adding again after a refinement freed room
constexpr int kBoostTries = 8;
constexpr double kBoostTolerance = 1e-9;
constexpr double kMaxBoostDb = 20.0;  // the largest gain of a band
constexpr double kGridStep = 1.03;    // about 1/24 octave: closer ends count as covered
constexpr double kNoGain = 1e-6;      // a cost change below this is no improvement
constexpr double kBandWorthAdding = 1e-3;  // dB squared: less is not worth a band of its own
// The boost limits a fit passes on its way up, each starting from the last.
constexpr std::array<double, 3> kBoostLadder = {3, 6, 12};
// A dip narrower than a third of an octave: both sides rise within this.
constexpr double kDipSideOctaves = 1.0 / 6;
constexpr double kDipEdgeDb = 3.0;  // its points below its lower side by more are left out
// Step sizes of the pattern search: gain in 0.1 dB, width in indices, centre in grid points.
constexpr std::array<int, 4> kGainSteps = {30, 10, 3, 1};
constexpr std::array<int, 4> kWidthSteps = {16, 6, 2, 1};
constexpr std::array<int, 2> kCentreSteps = {2, 1};
constexpr double kNoCost = std::numeric_limits<double>::infinity();

// One peaking band of the fit: its centre as a position in the list of
// grid points a frequency code reaches, its gain step and width index.
struct FitBand {
  int centre = 0;
  int gain = 0;
  int width = kFactoryBandwidthIndex;
  Response response{};
};

// What is fitted: the measurement's deviation from the target's shape,
// the points that count (a dip left alone does not), and the level range.
struct Problem {
  Response deviation{};
  Response weight{};
  int first = 0, last = -1;
  double levelLow = -kNoCost, levelHigh = kNoCost;
  int maxBands = layout::kBandCount;
  std::vector<int> centreIndex;  // grid points a frequency code reaches, in the range
  std::vector<int> centreHz;     // the code reaching each
};

struct Solution {
  std::vector<FitBand> bands;
  Response sum{};
  double cost = kNoCost;
};

// The target's level that fits deviation + sum best, within the problem's range.
double LevelOf(const Problem& p, const Response& sum) {
  double s = 0, w = 0;
  for (int i = p.first; i <= p.last; ++i) {
    s += p.weight[i] * (p.deviation[i] + sum[i]);
    w += p.weight[i];
  }
  return std::clamp(w > 0 ? s / w : 0.0, p.levelLow, p.levelHigh);
}

Residual ResidualAt(const Problem& p, const Response& sum, double level) {
  Residual r;
  double squares = 0, w = 0;
  for (int i = p.first; i <= p.last; ++i) {
    if (p.weight[i] == 0) continue;
    const double e = p.deviation[i] + sum[i] - level;
    squares += e * e;
    w += 1;
    r.maxDb = std::max(r.maxDb, std::abs(e));
  }
  r.rmsDb = w > 0 ? std::sqrt(squares / w) : 0;
  return r;
}

class Fitter {
 public:
  Fitter(const Problem& problem, double maxBoostDb)
      : p_(problem), maxBoostDb_(maxBoostDb), maxGain_(static_cast<int>(std::floor(maxBoostDb * 10 + 1e-9))) {}

  // Adds and refines bands from the start given while the cost falls.
  Solution Improve(Solution start) {
    s_ = std::move(start);
    s_.cost = Cost(s_.sum);
    if (p_.centreIndex.empty()) return s_;
    for (int round = 0; round < kAddRounds; ++round) {
      bool added = false;
      while (static_cast<int>(s_.bands.size()) < p_.maxBands && AddBand()) added = true;
      RefineAll();
      s_.bands.erase(std::remove_if(s_.bands.begin(), s_.bands.end(), [](const FitBand& b) { return b.gain == 0; }),
                     s_.bands.end());
      if (!added) break;
    }
    return s_;
  }

 private:
  // Mean square of the deviation left at the best level; infinite when the
  // bands' sum boosts anywhere beyond the limit.
  double Cost(const Response& sum) const {
    for (int i = 0; i < kGridPoints; ++i) {
      if (sum[i] > maxBoostDb_ + kBoostTolerance) return kNoCost;
    }
    const double level = LevelOf(p_, sum);
    double squares = 0, w = 0;
    for (int i = p_.first; i <= p_.last; ++i) {
      const double e = p_.deviation[i] + sum[i] - level;
      squares += p_.weight[i] * e * e;
      w += p_.weight[i];
    }
    return w > 0 ? squares / w : 0;
  }

  void Compute(FitBand& b) const {
    filters::FilterDesign d;
    d.frequency = p_.centreHz[b.centre];
    d.gain = b.gain / 10.0;
    d.bandwidth = values::BandwidthOfIndex(b.width);
    d.inactive = b.gain == 0;
    filters::ComputeResponse(d, b.response);
  }

  // Cost of the sum with band old replaced by candidate (its response computed).
  double CostWith(const FitBand& old, FitBand& candidate, Response& sum) const {
    Compute(candidate);
    for (int i = 0; i < kGridPoints; ++i) sum[i] = s_.sum[i] - old.response[i] + candidate.response[i];
    return Cost(sum);
  }

  // The largest peaks and the largest dips (as far as the boost limit lets a
  // band fill them) of what is left, as centre positions.
  std::vector<int> Candidates(const std::vector<double>& left) const {
    const int count = static_cast<int>(left.size());
    std::vector<int> peaks, dips;
    for (int c = 0; c < count; ++c) {
      const bool over = (c == 0 || left[c] >= left[c - 1]) && (c + 1 == count || left[c] >= left[c + 1]);
      const bool under = (c == 0 || left[c] <= left[c - 1]) && (c + 1 == count || left[c] <= left[c + 1]);
      if (over && left[c] > 0) peaks.push_back(c);
      if (under && left[c] < 0 && maxGain_ > 0) dips.push_back(c);
    }
    const auto largest = [&](std::vector<int>& list, size_t n, auto size) {
      n = std::min(n, list.size());
      std::partial_sort(list.begin(), list.begin() + n, list.end(), [&](int a, int b) { return size(a) > size(b); });
      list.resize(n);
    };
    largest(peaks, kPeakCandidates, [&](int c) { return left[c]; });
    largest(dips, kDipCandidates, [&](int c) { return std::min(-left[c], maxBoostDb_); });
    peaks.insert(peaks.end(), dips.begin(), dips.end());
    return peaks;
  }

  // Places one more band on a peak or dip of what is left; false when no
  // band improves the fit.
  bool AddBand() {
    const double level = LevelOf(p_, s_.sum);
    std::vector<double> left(p_.centreIndex.size());
    for (size_t c = 0; c < left.size(); ++c) {
      const int i = p_.centreIndex[c];
      left[c] = p_.weight[i] * (p_.deviation[i] + s_.sum[i] - level);
    }
    const FitBand none{};
    FitBand best;
    double bestCost = s_.cost;
    Response sum{};
    for (int c : Candidates(left)) {
      for (size_t w = 0; w < kTrialWidths.size(); w += 2) {
        const int width = kTrialWidths[w];
        FitBand b;
        b.centre = c;
        b.width = width;
        b.gain = std::clamp(static_cast<int>(std::lround(-left[c] * 10)), kMinCut, maxGain_);
        if (b.gain == 0) continue;
        double cost = CostWith(none, b, sum);
        // A boost that lifts the sum beyond the limit is lowered by the excess.
        for (int tries = 0; std::isinf(cost) && b.gain > 0 && tries < kBoostTries; ++tries) {
          const double excess = *std::max_element(sum.begin(), sum.end()) - maxBoostDb_;
          b.gain -= std::max(1, static_cast<int>(std::ceil(excess * 10)));
          cost = CostWith(none, b, sum);
        }
        if (b.gain <= 0 && left[c] < 0) continue;
        if (cost < bestCost) {
          bestCost = cost;
          best = b;
        }
      }
    }
    if (!(bestCost < s_.cost - kBandWorthAdding)) return false;
    for (int i = 0; i < kGridPoints; ++i) s_.sum[i] += best.response[i];
    s_.cost = bestCost;
    s_.bands.push_back(best);
    Refine(s_.bands.size() - 1);
    return true;
  }

  void RefineAll() {
    for (int pass = 0; pass < kRefinePasses; ++pass) {
      bool improved = false;
      for (size_t b = 0; b < s_.bands.size(); ++b) improved |= Refine(b);
      if (!improved) break;
    }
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
      return b.centre >= 0 && b.centre < static_cast<int>(p_.centreIndex.size());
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
          FitBand b = s_.bands[index];
          if (!step(b, d)) continue;
          const double cost = CostWith(s_.bands[index], b, sum);
          if (cost < s_.cost - kNoGain) {
            s_.bands[index] = b;
            s_.sum = sum;
            s_.cost = cost;
            moved = again = true;
            break;
          }
        }
      }
    }
    return moved;
  }

  const Problem& p_;
  double maxBoostDb_;
  int maxGain_;
  Solution s_;
};

// The better of going on from the answer below this limit and starting afresh.
Solution FitAtLimit(const Problem& p, double limit, const Solution& below) {
  Fitter fitter(p, limit);
  Solution onwards = fitter.Improve(below);
  Solution fresh = fitter.Improve({});
  return fresh.cost < onwards.cost ? fresh : onwards;
}

Solution Fit(const Problem& p, double maxBoostDb) {
  Solution best = Fitter(p, 0).Improve({});
  for (double limit : kBoostLadder) {
    if (limit < maxBoostDb) best = FitAtLimit(p, limit, best);
  }
  return maxBoostDb > 0 ? FitAtLimit(p, maxBoostDb, best) : best;
}

EqualiserCodes CodesOf(const Problem& p, const Solution& s) {
  std::vector<BandCodes> used;
  for (const FitBand& b : s.bands) {
    if (b.gain != 0) used.push_back({filters::kPeaking, p.centreHz[b.centre], kFlatGainCode + b.gain, b.width, 0});
  }
  std::stable_sort(used.begin(), used.end(), [](const BandCodes& a, const BandCodes& b) { return a.frequency < b.frequency; });
  EqualiserCodes codes = FlatEqualiser();
  std::copy_n(used.begin(), std::min<size_t>(used.size(), codes.size()), codes.begin());
  return codes;
}

// Dips of the deviation deeper than kDeepDipDb and narrower than a third of
// an octave: their points no longer count.
std::vector<Dip> LeaveOutDips(Problem& p) {
  std::vector<Dip> dips;
  const Response& d = p.deviation;
  const double side = std::exp2(kDipSideOctaves);
  for (int i = std::max(p.first, 1); i <= std::min(p.last, kGridPoints - 2); ++i) {
    if (!(d[i] <= d[i - 1] && d[i] < d[i + 1]) || p.weight[i] == 0) continue;
    double left = -kNoCost, right = -kNoCost;
    for (int j = i - 1; j >= 0 && kGridHz[j] * side >= kGridHz[i]; --j) left = std::max(left, d[j]);
    for (int j = i + 1; j < kGridPoints && kGridHz[j] <= kGridHz[i] * side; ++j) right = std::max(right, d[j]);
    const double rim = std::min(left, right);
    if (rim - d[i] <= kDeepDipDb) continue;
    int a = i, b = i;
    while (a > 0 && kGridHz[a - 1] * side >= kGridHz[i] && d[a - 1] < rim - kDipEdgeDb) --a;
    while (b + 1 < kGridPoints && kGridHz[b + 1] <= kGridHz[i] * side && d[b + 1] < rim - kDipEdgeDb) ++b;
    for (int j = a; j <= b; ++j) p.weight[j] = 0;
    dips.push_back({kGridHz[i], rim - d[i], kGridHz[a], kGridHz[b]});
  }
  return dips;
}

// The run of points beyond kAcceptableRmsDb that holds the most of the residual.
std::pair<double, double> WorstRange(const Problem& p, const Response& sum, double level) {
  double worst = -1, run = 0;
  int start = p.first;
  std::pair<int, int> range{p.first, p.last};
  for (int i = p.first; i <= p.last + 1; ++i) {
    const double e = i <= p.last && p.weight[i] > 0 ? p.deviation[i] + sum[i] - level : 0;
    if (std::abs(e) > kAcceptableRmsDb) {
      if (run == 0) start = i;
      run += e * e;
      continue;
    }
    if (run > 0 && run > worst) {
      worst = run;
      range = {start, std::max(start, i - 1)};
    }
    run = 0;
  }
  return {kGridHz[range.first], kGridHz[range.second]};
}

}  // namespace

int EqFit::BandsUsed() const {
  return static_cast<int>(std::count_if(bands.begin(), bands.end(), [](const BandCodes& b) { return !b.IsFlat(); }));
}

EqFit FitEqualiser(const std::vector<ResponsePoint>& measured, const TargetShape& target, const FitOptions& options) {
  EqFit fit;
  if (measured.size() < 2) {
    fit.error = tr2("测量少于两个点", "the measurement has fewer than two points");
    return fit;
  }
  const double low = std::max<double>(options.lowHz, measured.front().hz);
  const double high = std::min<double>(options.highHz, measured.back().hz);
  Problem p;
  p.first = kGridPoints;
  for (int i = 0; i < kGridPoints; ++i) {
    if (kGridHz[i] >= low && kGridHz[i] <= high) {
      p.first = std::min(p.first, i);
      p.last = i;
    }
  }
  if (p.last - p.first + 1 < kFewestFitPoints) {
    fit.error = tr2("测量 (", "the measurement (") + FormatFixed(measured.front().hz, 0) + " - " +
                FormatFixed(measured.back().hz, 0) + tr2(" Hz) 覆盖通道的通带 (", " Hz) covers too little of the channel's pass band (") +
                std::to_string(options.lowHz) + " - " + std::to_string(options.highHz) + tr2(" Hz) 太少", " Hz)");
    return fit;
  }
  fit.lowHz = kGridHz[p.first];
  fit.highHz = kGridHz[p.last];
  fit.passLowHz = options.lowHz;
  fit.passHighHz = options.highHz;
  fit.partial = measured.front().hz > options.lowHz * kGridStep || measured.back().hz * kGridStep < options.highHz;

  const Response m = ResponseOnGrid(measured);
  const Response t = TargetCurve(target);
  for (int i = 0; i < kGridPoints; ++i) p.deviation[i] = m[i] - t[i];
  p.weight.fill(1);
  fit.dips = LeaveOutDips(p);
  const double own = LevelOf(p, Response{});  // the level range is still open
  const double headroom = std::max(0.0, options.headroomDb);
  p.levelLow = own - headroom;
  p.levelHigh = own + headroom;
  p.maxBands = std::clamp(options.maxBands, 0, layout::kBandCount);
  for (int i = p.first; i <= p.last; ++i) {
    const int hz = std::clamp(static_cast<int>(std::lround(kGridHz[i])), kMinBandHz, kMaxBandHz);
    if (filters::NearestGridIndex(hz) == i) {
      p.centreIndex.push_back(i);
      p.centreHz.push_back(hz);
    }
  }

  const Solution best = Fit(p, std::clamp(options.maxBoostDb, 0.0, kMaxBoostDb));
  fit.bands = CodesOf(p, best);
  const Response sum = EqualiserResponse(fit.bands);
  fit.targetLevelDb = LevelOf(p, sum);
  fit.before = ResidualAt(p, Response{}, own);
  fit.after = ResidualAt(p, sum, fit.targetLevelDb);
  if (fit.after.rmsDb > kAcceptableRmsDb) fit.worstHz = WorstRange(p, sum, fit.targetLevelDb);
  return fit;
}

EqFit FitGraphicCurve(const std::vector<ResponsePoint>& curve) {
  if (curve.size() < 2) return FitEqualiser(curve, {}, {});
  FitOptions options;
  options.maxBoostDb = kMaxBoostDb;
  options.headroomDb = std::numeric_limits<double>::infinity();
  options.lowHz = static_cast<int>(std::floor(curve.front().hz));
  options.highHz = static_cast<int>(std::ceil(curve.back().hz));
  const std::vector<ResponsePoint> flat = {{curve.front().hz, 0.0, std::nullopt}, {curve.back().hz, 0.0, std::nullopt}};
  TargetShape target;
  target.file = curve;
  return FitEqualiser(flat, target, options);
}

}  // namespace eq
