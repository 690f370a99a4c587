// Time of the automatic equalisation of one channel (goal: under a second),
// with the residual it reaches as counters (dB RMS and maximum, before and after).
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/tuner/equaliser/SyntheticMeasurements.h"
#include "tuner/equaliser/EqFit.h"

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

}  // namespace
