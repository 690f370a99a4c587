#include "tuner/equaliser/CurveMatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tuner/model/ValueTables.h"

namespace eq {
namespace {

// Cost changes below these are no improvement (dB RMS): a line's numbers
// are continuous, a band's codes are steps whose tiny differences are noise.
constexpr double kLineNoImprovement = 1e-12, kCodeNoImprovement = 1e-6;
constexpr double kGainWorthChanging = 0.05;  // dB RMS
constexpr double kLowestQ = 0.05, kHighestQ = 50;
constexpr int kWidestIndexStep = 16;
// Gain steps in 0.1 dB, by level of the descent.
constexpr int kPeakingGainSteps[] = {10, 3, 1, 3, 1};
constexpr int kShelfGainSteps[] = {10, 3, 1};
// Starting Qs tried for a line.
constexpr std::array<double, 10> kStartQs = {0.1, 0.2, 0.35, 0.5, 0.7, 1, 1.5, 2.5, 4, 8};

// Greedy descent: at each level of step sizes, any move (in either
// direction) that lowers the cost is taken until none does.
template <typename Point>
using Move = std::function<bool(Point&, int sign)>;

template <typename Point, typename Cost>
double Descend(Point& best, Cost cost, const std::vector<std::vector<Move<Point>>>& levels,
               double noImprovement = kCodeNoImprovement) {
  double bestCost = cost(best);
  for (const std::vector<Move<Point>>& moves : levels) {
    for (bool again = true; again;) {
      again = false;
      for (const Move<Point>& move : moves) {
        for (int sign : {1, -1}) {
          Point candidate = best;
          if (!move(candidate, sign)) continue;
          const double c = cost(candidate);
          if (c < bestCost - noImprovement) {
            best = candidate;
            bestCost = c;
            again = true;
          }
        }
      }
    }
  }
  return bestCost;
}

template <typename Point>
using Levels = std::vector<std::vector<Move<Point>>>;

// The line's own gain is kept unless another brings the curve closer by more
// than kGainWorthChanging: a shape the processor holds keeps the file's gain.
template <typename Point, typename Cost, typename LevelsOf>
double ShapeThenGain(Point& best, Cost cost, LevelsOf levels) {
  const double kept = Descend(best, cost, levels(false));
  Point free = best;
  const double freed = Descend(free, cost, levels(true));
  if (kept - freed <= kGainWorthChanging) return kept;
  best = free;
  return freed;
}

// Grid points a frequency code can centre a peaking band on, with the code
// nearest each.
struct Centre {
  int index;
  int hz;
};

std::vector<Centre> BuildCentres() {
  std::vector<Centre> centres;
  for (int i = 0; i < filters::kGridPoints; ++i) {
    const double f = filters::kGridHz[i];
    for (double hz : {std::round(f), std::floor(f), std::ceil(f)}) {
      const int code = static_cast<int>(std::clamp(hz, double(kMinBandHz), double(kMaxBandHz)));
      if (filters::NearestGridIndex(code) == i) {
        centres.push_back({i, code});
        break;
      }
    }
  }
  return centres;
}

const std::vector<Centre>& Centres() {
  static const std::vector<Centre> centres = BuildCentres();
  return centres;
}

int GainCodeOf(double db) {
  return std::clamp(kFlatGainCode + static_cast<int>(std::lround(db * 10)), kMinGainCode, kMaxGainCode);
}

int ClampHz(double hz) { return static_cast<int>(std::clamp(std::round(hz), double(kMinBandHz), double(kMaxBandHz))); }

bool StepGain(BandCodes& b, int d) {
  b.gainCode += d;
  return b.gainCode >= kMinGainCode && b.gainCode <= kMaxGainCode;
}

Move<BandCodes> GainMove(int size) {
  return [size](BandCodes& b, int sign) { return StepGain(b, size * sign); };
}

// A peaking band: the centre moves along the grid points a code reaches;
// a code of the line's own frequency is kept when it reaches the same point.
BandMatch NearestPeaking(const cookbook::Line& line, const filters::Response& target) {
  const std::vector<Centre>& centres = Centres();
  const int ownHz = ClampHz(line.hz);
  const int ownIndex = filters::NearestGridIndex(ownHz);
  const auto at = std::find_if(centres.begin(), centres.end(), [&](const Centre& c) { return c.index >= ownIndex; });
  struct Point {
    int centre;
    BandCodes codes;
  };
  const auto place = [&](Point& p) {
    const Centre& c = centres[p.centre];
    p.codes.frequency = c.index == ownIndex ? ownHz : c.hz;
  };
  const auto cost = [&](const Point& p) { return RmsDifference(BandCurve(p.codes), target); };

  Point best{static_cast<int>(std::min<size_t>(at - centres.begin(), centres.size() - 1)), {}};
  best.codes.type = filters::kPeaking;
  best.codes.gainCode = GainCodeOf(line.gainDb);
  place(best);
  double bestCost = std::numeric_limits<double>::infinity();
  for (int width : kTrialWidths) {
    Point p = best;
    p.codes.bandwidthIndex = width;
    if (const double c = cost(p); c < bestCost) {
      bestCost = c;
      best = p;
    }
  }
  const auto width = [](int size) {
    return Move<Point>([size](Point& p, int sign) {
      p.codes.bandwidthIndex += size * sign;
      return p.codes.bandwidthIndex >= kMinBandwidthIndex && p.codes.bandwidthIndex <= kMaxBandwidthIndex;
    });
  };
  const auto gain = [](int size) { return Move<Point>([size](Point& p, int sign) { return StepGain(p.codes, size * sign); }); };
  const Move<Point> centre = [&](Point& p, int sign) {
    p.centre += sign;
    if (p.centre < 0 || p.centre >= static_cast<int>(centres.size())) return false;
    place(p);
    return true;
  };
  const double rms = ShapeThenGain(best, cost, [&](bool withGain) {
    // The width settles on the line's own centre before the centre may move:
    // a diagonal valley of width and centre would stop the descent short.
    Levels<Point> levels = {{width(kWidestIndexStep)}, {width(4)}, {width(1)}, {width(4), centre}, {width(1), centre}};
    if (withGain) {
      for (size_t k = 0; k < levels.size(); ++k) levels[k].push_back(gain(kPeakingGainSteps[k]));
    }
    return levels;
  });
  return {best.codes, rms};
}

// A shelf: both slopes are tried, each from the line's frequency.
BandMatch NearestShelf(const cookbook::Line& line, const filters::Response& target) {
  const auto cost = [&](const BandCodes& b) { return RmsDifference(BandCurve(b), target); };
  const auto ratio = [](double octaves) {
    return Move<BandCodes>([octaves](BandCodes& b, int sign) {
      const int hz = ClampHz(b.frequency * std::exp2(octaves * sign));
      if (hz == b.frequency) return false;
      b.frequency = hz;
      return true;
    });
  };
  const Move<BandCodes> hertz = [](BandCodes& b, int sign) {
    b.frequency += sign;
    return b.frequency >= kMinBandHz && b.frequency <= kMaxBandHz;
  };
  BandMatch best{{}, std::numeric_limits<double>::infinity()};
  for (int slope : {0, 1}) {
    BandCodes start{line.type, ClampHz(line.hz), GainCodeOf(line.gainDb), kFactoryBandwidthIndex, slope};
    double startCost = cost(start);
    for (int k = -8; k <= 8; ++k) {
      BandCodes b = start;
      b.frequency = ClampHz(line.hz * std::exp2(k / 4.0));
      if (const double c = cost(b); c < startCost) {
        startCost = c;
        start = b;
      }
    }
    const double rms = ShapeThenGain(start, cost, [&](bool withGain) {
      Levels<BandCodes> levels = {{ratio(1.0 / 12)}, {ratio(1.0 / 48)}, {hertz}};
      if (withGain) {
        for (size_t k = 0; k < levels.size(); ++k) levels[k].push_back(GainMove(kShelfGainSteps[k]));
      }
      return levels;
    });
    if (rms < best.rmsDb) best = {start, rms};
  }
  return best;
}

// The line rounded as a text writes it.
cookbook::Line AsWritten(cookbook::Line l) {
  l.hz = std::round(l.hz * 10) / 10;
  l.gainDb = std::round(l.gainDb * 10) / 10;
  l.q = std::round(l.q * 1000) / 1000;
  return l;
}

}  // namespace

filters::Response BandCurve(const BandCodes& band) {
  EqualiserCodes one = FlatEqualiser();
  one[0] = band;
  return EqualiserResponse(one);
}

double RmsDifference(const filters::Response& a, const filters::Response& b) {
  double squares = 0;
  for (int i = 0; i < filters::kGridPoints; ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(squares / filters::kGridPoints);
}

BandMatch NearestBand(const cookbook::Line& line) {
  const filters::Response target = cookbook::Magnitude(line);
  return line.type == filters::kPeaking ? NearestPeaking(line, target) : NearestShelf(line, target);
}

LineMatch NearestLine(const BandCodes& band) {
  const filters::Response target = BandCurve(band);
  const auto cost = [&](const cookbook::Line& l) { return RmsDifference(cookbook::Magnitude(l), target); };
  cookbook::Line best;
  best.type = band.type;
  best.gainDb = band.GainDb();
  best.hz = band.type == filters::kPeaking ? filters::kGridHz[filters::NearestGridIndex(band.frequency)] : band.frequency;
  double bestCost = std::numeric_limits<double>::infinity();
  for (double q : kStartQs) {
    cookbook::Line l = best;
    l.q = q;
    if (const double c = cost(l); c < bestCost) {
      bestCost = c;
      best = l;
    }
  }
  const auto octaves = [](double size) {
    return Move<cookbook::Line>([size](cookbook::Line& l, int sign) {
      l.hz *= std::exp2(size * sign);
      return l.hz > 0 && l.hz < cookbook::kSampleRate / 2;
    });
  };
  const auto qRatio = [](double size) {
    return Move<cookbook::Line>([size](cookbook::Line& l, int sign) {
      l.q *= std::exp2(size * sign);
      return l.q >= kLowestQ && l.q <= kHighestQ;
    });
  };
  // A peaking band's curve is centred on its grid point: so is the line,
  // unless the band's own frequency (the one the processor is sent) draws
  // the curve as closely as a held one.
  const bool peaking = band.type == filters::kPeaking;
  Levels<cookbook::Line> levels;
  for (double size : {1.0 / 4, 1.0 / 24, 1.0 / 192, 1.0 / 1536, 1.0 / 12288, 1.0 / 98304}) {
    levels.push_back(peaking ? std::vector<Move<cookbook::Line>>{qRatio(size)}
                             : std::vector<Move<cookbook::Line>>{octaves(size), qRatio(size)});
  }
  Descend(best, cost, levels, kLineNoImprovement);
  LineMatch match{AsWritten(best), 0};
  match.rmsDb = cost(match.line);
  if (peaking && best.hz != band.frequency) {
    cookbook::Line own = best;
    own.hz = band.frequency;
    Descend(own, cost, levels, kLineNoImprovement);
    own = AsWritten(own);
    if (const double c = cost(own); c <= kHeldRmsDb) match = {own, c};
  }
  return match;
}

}  // namespace eq
