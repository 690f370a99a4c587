// How close the curves of a filter text and of the processor's bands come,
// over the processor's whole code range, by kind (peaking, low shelf, high
// shelf): for export, every band against the cookbook curve of the line
// written for it; for import, cookbook lines against the codes chosen for
// them, split into shapes the processor holds and shapes beyond it (which an
// import reports with the line when they miss by more than 0.5 dB). Prints
// the worst case of each (dB RMS on the 241-point grid), the share above
// 0.5 dB and the mean time of one mapping. A step argument thins the sweep
// (1 = every frequency code, gain step and width; default 3).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tuner/equaliser/CurveMatch.h"
#include "tuner/filters/FilterResponse.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Worst {
  std::string what;
  double rmsDb = -1;
  std::string where;
  int cases = 0, beyond = 0;
  Clock::duration spent{};

  void Add(double rms, const std::string& at, Clock::duration took) {
    ++cases;
    spent += took;
    beyond += rms > eq::kCloseRmsDb ? 1 : 0;
    if (rms > rmsDb) {
      rmsDb = rms;
      where = at;
    }
  }
  void Print() const {
    const double ms = std::chrono::duration<double, std::milli>(spent).count() / std::max(cases, 1);
    std::printf("%-46s worst %.3f dB RMS at %s; %d of %d above %.1f dB; %.2f ms each\n", what.c_str(), rmsDb,
                where.c_str(), beyond, cases, eq::kCloseRmsDb, ms);
  }
};

const char* const kKindNames[] = {"peaking", "low shelf", "high shelf"};

std::string BandText(const eq::BandCodes& b) {
  char text[96];
  std::snprintf(text, sizeof text, "%d Hz %.1f dB width %d slope %d", b.frequency, b.GainDb(), b.bandwidthIndex,
                b.slope);
  return text;
}

std::string LineText(const eq::cookbook::Line& l) {
  char text[96];
  std::snprintf(text, sizeof text, "Fc %.1f Hz %.1f dB Q %.3f", l.hz, l.gainDb, l.q);
  return text;
}

template <typename Map>
void Measure(Worst& w, Map map, const std::string& where) {
  const Clock::time_point start = Clock::now();
  const double rms = map();
  w.Add(rms, where, Clock::now() - start);
}

// Every band code the processor takes, thinned by step.
void SweepExport(int step, Worst* byKind) {
  for (int hz = eq::kMinBandHz; hz <= eq::kMaxBandHz; hz = static_cast<int>(hz * (1 + 0.01 * step)) + 1) {
    for (int gain = eq::kMinGainCode; gain <= eq::kMaxGainCode; gain += 7 * step) {
      if (gain == eq::kFlatGainCode) continue;
      for (int width = eq::kMinBandwidthIndex; width <= eq::kMaxBandwidthIndex; width += 5 * step) {
        const eq::BandCodes b{filters::kPeaking, hz, gain, width, 0};
        Measure(byKind[0], [&] { return eq::NearestLine(b).rmsDb; }, BandText(b));
      }
      for (int type : {filters::kLowShelf, filters::kHighShelf}) {
        for (int slope : {0, 1}) {
          const eq::BandCodes b{type, hz, gain, eq::kFactoryBandwidthIndex, slope};
          Measure(byKind[type], [&] { return eq::NearestLine(b).rmsDb; }, BandText(b));
        }
      }
    }
  }
}

// Cookbook lines over the band frequencies and gains; held: peaking Qs the
// width table reaches and shelves at either of the processor's slopes;
// beyond: narrower peaks and every other shelf Q.
void SweepImport(int step, Worst* held, Worst* beyond) {
  const auto add = [](Worst& w, const eq::cookbook::Line& l) {
    Measure(w, [&] { return eq::NearestBand(l).rmsDb; }, LineText(l));
  };
  for (double hz = eq::kMinBandHz; hz <= eq::kMaxBandHz; hz *= 1 + 0.03 * step) {
    for (double gain = -20; gain <= 20; gain += 1.5 * step) {
      for (double q = 0.2; q <= 20; q *= 1 + 0.1 * step) {
        add(q <= 8 ? held[0] : beyond[0], {filters::kPeaking, hz, gain, q});
      }
      for (int type : {filters::kLowShelf, filters::kHighShelf}) {
        for (double slope : {0.5, 1.3}) add(held[type], {type, hz, gain, eq::cookbook::ShelfQOfSlope(slope, gain)});
        for (double q = 0.3; q <= 1.5; q += 0.05 * step) add(beyond[type], {type, hz, gain, q});
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int step = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  Worst exported[3], held[3], beyond[3];
  for (int k = 0; k < 3; ++k) {
    exported[k].what = std::string("export, ") + kKindNames[k] + " bands";
    held[k].what = std::string("import, ") + kKindNames[k] + (k ? " at the two slopes" : " Q 0.2 - 8");
    beyond[k].what = std::string("import, ") + kKindNames[k] + (k ? " Q 0.3 - 1.5 (nearest)" : " Q 8 - 20 (nearest)");
  }
  SweepExport(step, exported);
  SweepImport(step, held, beyond);
  for (const Worst* group : {exported, held, beyond}) {
    for (int k = 0; k < 3; ++k) group[k].Print();
  }
  return 0;
}
