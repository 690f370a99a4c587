// The measurement's costs: deconvolving a 10 s sweep at 48 kHz, one frame of
// the analyser, and a whole measurement (6 channels x 5 positions, 3 s
// sweeps) through the virtual car against the sweeps' own time.

#include <benchmark/benchmark.h>

#include "tests/tuner/measure/MeasurementRig.h"
#include "tuner/measure/Analyser.h"
#include "tuner/measure/PinkNoise.h"
#include "tuner/measure/SweepAnalysis.h"

namespace {

constexpr int kRate = 48000;

void Deconvolve10sSweep(benchmark::State& state) {
  const measure::StereoSignal s = measure::MakeMeasurementSignal({kRate, 10.0, -12.0});
  measure::Deconvolver deconvolver(s.left, kRate, measure::signal::kSweepLowHz, measure::signal::kSweepHighHz);
  std::vector<float> capture(s.left.size() + kRate / 2, 0.0f);
  std::copy(s.left.begin(), s.left.end(), capture.begin() + 1000);
  deconvolver.Deconvolve(capture);  // the inverse of the sweep, once per measurement
  for (auto _ : state) benchmark::DoNotOptimize(deconvolver.Deconvolve(capture));
}
BENCHMARK(Deconvolve10sSweep)->Unit(benchmark::kMillisecond);

void AnalyserFrame(benchmark::State& state) {
  measure::Analyser analyser({kRate, static_cast<int>(state.range(0)), 8192, 4});
  measure::PinkNoise noise(-20, 1);
  const std::vector<float> frame = noise.Next(8192);
  for (auto _ : state) {
    analyser.AddFrame(frame.data());
    benchmark::DoNotOptimize(analyser.LevelsDb());
  }
}
BENCHMARK(AnalyserFrame)->Arg(3)->Arg(12)->Unit(benchmark::kMicrosecond);

void SixChannelsFivePositions(benchmark::State& state) {
  constexpr double kSweepSeconds = 3.0;
  constexpr int kChannels = 6, kPositions = 5;
  for (auto _ : state) {
    measuretest::MeasurementRig rig(sim::CarDescription::Default());
    measure::MeasurementPlan plan;
    plan.channels = {0, 1, 2, 3, 4, 5};
    plan.positions = kPositions;
    plan.sweep.sweepSeconds = kSweepSeconds;
    measure::MeasurementProcedure procedure(rig.Access(), rig.audio, plan);
    std::vector<measure::ChannelMeasurement> results;
    std::string error;
    if (!procedure.Run(results, error)) state.SkipWithError(error.c_str());
  }
  // Below 1.1: the whole measurement takes less than the sweeps' own time + 10 %.
  state.counters["share_of_sweep_time"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * (kChannels * kPositions * kSweepSeconds),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SixChannelsFivePositions)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
