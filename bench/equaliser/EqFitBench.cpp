// Time of the automatic equalisation of one channel (goal: under a second;
// made-up and real measurements),
// with the residual it reaches as counters (dB RMS and maximum, before and
// after); time of importing a filter text of 31 lines (goal: well under a
// second, the GUI waits for it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tuner/equaliser/SyntheticMeasurements.h"
#include "tuner/equaliser/EqFit.h"
#include "tuner/equaliser/EqImport.h"
#include "tuner/equaliser/FilterText.h"

namespace {

void Fit(benchmark::State& state, const std::vector<eq::ResponsePoint>& measured, double maxBoostDb) {
  eq::FitOptions options;
  options.maxBoostDb = maxBoostDb;
  eq::EqFit fit;
  for (auto _ : state) {
    fit = eq::FitEqualiser(measured, {}, options);
    benchmark::DoNotOptimize(fit.bands);
  }
  int used = 0;
  for (const eq::BandCodes& b : fit.bands) used += b.IsFlat() ? 0 : 1;
  state.counters["rms_before_db"] = fit.before.rmsDb;
  state.counters["rms_after_db"] = fit.after.rmsDb;
  state.counters["max_after_db"] = fit.after.maxDb;
  state.counters["bands_used"] = used;
}

void BM_FitInverseOfTenBands(benchmark::State& state) {
  Fit(state, synthetic::InverseOf(synthetic::TenKnownBands(), 78.0), 12.0);
}
BENCHMARK(BM_FitInverseOfTenBands)->Unit(benchmark::kMillisecond);

void BM_FitNotchedMeasurement(benchmark::State& state) { Fit(state, synthetic::NotchedMeasurement(), 6.0); }
BENCHMARK(BM_FitNotchedMeasurement)->Unit(benchmark::kMillisecond);

// The real headphone measurements of the tests, at the default boost limit
// and at the largest (the longest climb of limits).
std::vector<eq::ResponsePoint> Measurement(const char* name) {
  std::ifstream in(std::string(EQ_MEASUREMENTS_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return eq::ParseResponseText(text.str()).points;
}

void BM_FitRealMeasurement(benchmark::State& state, const char* name, double maxBoostDb) {
  Fit(state, Measurement(name), maxBoostDb);
}
BENCHMARK_CAPTURE(BM_FitRealMeasurement, hd600_6dB, "hd600.csv", 6.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitRealMeasurement, m50x_6dB, "m50x.csv", 6.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitRealMeasurement, aria_6dB, "aria.csv", 6.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FitRealMeasurement, hd600_20dB, "hd600.csv", 20.0)->Unit(benchmark::kMillisecond);

// 31 lines of every kind, from 25 Hz up in third octaves, Qs across the
// range and beyond it.
std::string ThirtyOneLines() {
  const char* const kinds[] = {"PK", "PK", "LSC", "PK", "HSC"};
  const double qs[] = {0.4, 1.41, 0.71, 4.3, 0.9, 12};
  std::string text;
  double hz = 25;
  for (int i = 0; i < 31; ++i, hz *= 1.26) {
    text += "Filter " + std::to_string(i + 1) + ": ON " + kinds[i % 5] + " Fc " + std::to_string(hz) + " Hz Gain " +
            std::to_string((i % 9) * 1.7 - 7) + " dB Q " + std::to_string(qs[i % 6]) + "\n";
  }
  return text;
}

void BM_ImportThirtyOneLines(benchmark::State& state) {
  const std::vector<eq::TextFilter> lines = eq::ParseFilterText(ThirtyOneLines()).filters;
  eq::EqImport imported;
  for (auto _ : state) {
    imported = eq::MapFilters(lines);
    benchmark::DoNotOptimize(imported.bands);
  }
  double worst = 0;
  for (const eq::MappedFilter& m : imported.mapped) worst = std::max(worst, m.rmsDb);
  state.counters["lines"] = static_cast<double>(imported.mapped.size());
  state.counters["worst_rms_db"] = worst;
}
BENCHMARK(BM_ImportThirtyOneLines)->Unit(benchmark::kMillisecond);

}  // namespace
