// Cost of one capture through the virtual car: a 3 s stereo signal at
// 48 kHz, as a measurement plays it (one speaker per input) and with the
// factory routing (every output busy, every band of CH1 active); and the
// car's truth on the whole grid.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tuner/model/Bytes.h"
#include "tuner/sim/VirtualCar.h"

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 3.0;

std::vector<float> Sweep(double phaseOffset) {
  std::vector<float> x(static_cast<size_t>(kRate * kSeconds));
  const double f0 = 20, f1 = 20000, rate = std::log(f1 / f0) / kSeconds;
  for (size_t n = 0; n < x.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    x[n] = static_cast<float>(0.5 * std::sin(phaseOffset + 2 * sim::kPi * f0 * (std::exp(rate * t) - 1) / rate));
  }
  return x;
}

// Only CH1 takes the left input and only CH2 the right one.
void MeasurementRouting(ProcessorSimulator& processor) {
  for (int ch = 0; ch < sim::kCarOutputs; ++ch) {
    std::vector<uint8_t> record = processor.ChannelRecord(0, ch);
    std::memset(record.data() + layout::kRoutingLow, 0, layout::kRoutingCount);
    if (ch < 2) record[layout::kRoutingLow + sim::kLeftInput + ch] = 100;
    processor.SetChannelRecord(0, ch, record);
  }
}

// Every band of CH1 active: the most sections one output can have.
void BusyChannel(ProcessorSimulator& processor) {
  std::vector<uint8_t> record = processor.ChannelRecord(0, 0);
  for (int b = 0; b < 31; ++b) bytes::PutI16(record.data() + 8 * b + 2, 600 + 10 * ((b % 9) - 4));
  processor.SetChannelRecord(0, 0, record);
}

void Play(benchmark::State& state, bool measurement) {
  ProcessorSimulator processor;
  if (measurement) {
    MeasurementRouting(processor);
  } else {
    BusyChannel(processor);
  }
  sim::VirtualCar car(sim::CarDescription::Default(), processor, 1);
  const std::vector<float> left = Sweep(0), right = Sweep(1);
  for (auto _ : state) benchmark::DoNotOptimize(car.Play(left, right, kRate, 0, 0.5));
}

void BM_PlayThreeSecondsOneSpeakerPerInput(benchmark::State& state) { Play(state, true); }
void BM_PlayThreeSecondsFactoryRouting(benchmark::State& state) { Play(state, false); }
BENCHMARK(BM_PlayThreeSecondsOneSpeakerPerInput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayThreeSecondsFactoryRouting)->Unit(benchmark::kMillisecond);

// The truth on the whole grid, as a measurement compares its result with it.
void BM_ResponseOnTheGrid(benchmark::State& state) {
  ProcessorSimulator processor;
  sim::VirtualCar car(sim::CarDescription::Default(), processor, 1);
  for (auto _ : state) {
    for (double hz : filters::kGridHz) benchmark::DoNotOptimize(car.ResponseAtMicrophone(sim::kLeftInput, 0, hz));
  }
}
BENCHMARK(BM_ResponseOnTheGrid)->Unit(benchmark::kMillisecond);

}  // namespace
