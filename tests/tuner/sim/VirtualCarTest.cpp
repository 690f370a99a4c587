// The virtual car's capture: what it records agrees with its own truth from
// the frequency domain, starts late and runs on a drifting clock as drawn,
// has the noise the car file asks for and a reflection where it puts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "tests/tuner/sim/CarFixture.h"
#include "tests/tuner/sim/DirectDft.h"
#include "tuner/model/Bytes.h"

using namespace simtest;

namespace {

constexpr int kRate = 48000;
// Clicks come this late into the signal: a click at its very start would
// lose the converter's ringing before it, as any band-limited playback does.
constexpr size_t kLead = 480;

std::vector<float> Click(size_t length, std::vector<size_t> at = {kLead}) {
  std::vector<float> x(length, 0.0f);
  for (size_t n : at) x[n] = 0.5f;
  return x;
}

// The spectrum of a capture with the click's own time as time zero.
std::complex<double> SpectrumOfClick(const std::vector<float>& capture, double hz) {
  return DftAt(capture, hz, kRate) * std::polar(1.0, 2 * kTestPi * hz * kLead / kRate);
}

size_t PeakIndex(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, x.size());
  size_t best = from;
  for (size_t n = from; n < to; ++n) {
    if (std::abs(x[n]) > std::abs(x[best])) best = n;
  }
  return best;
}

// Energy of x around sample `centre` and its centroid in samples.
struct Burst {
  double energy = 0, centre = 0;
};
Burst BurstAround(const std::vector<float>& x, double centre, int halfWidth) {
  Burst b;
  const long c = std::lround(centre);
  for (long n = c - halfWidth; n <= c + halfWidth; ++n) {
    const double e = static_cast<double>(x.at(n)) * x.at(n);
    b.energy += e;
    b.centre += e * n;
  }
  b.centre /= b.energy;
  return b;
}

TEST(VirtualCarTest, CaptureAgreesWithTheResponseAtTheMicrophone) {
  struct Case {
    const char* name;
    sim::CarDescription car;
    int position;
    bool tuned;  // CH1 with a crossover, a peak, a delay and inverted
  };
  sim::CarDescription quietDefault = sim::CarDescription::Default();
  quietDefault.noiseDb = -140;
  quietDefault.startLatency = quietDefault.clockDrift = false;
  const Case cases[] = {
      {"one speaker", OneSpeakerCar(), 0, false},
      {"one speaker tuned", OneSpeakerCar(), 0, true},
      {"default car", quietDefault, 3, false},
  };
  const double frequencies[] = {30, 55, 100, 220, 500, 1000, 2300, 5000, 9000, 14000, 18000, 20000};
  for (const Case& c : cases) {
    ProcessorSimulator processor;
    if (c.tuned) {
      std::vector<uint8_t> record = processor.ChannelRecord(0, 0);
      bytes::PutI16(record.data() + 256, 100);  // high-pass 100 Hz, Linkwitz-Riley 24 dB/oct
      record[258] = 0;
      record[259] = 3;
      bytes::PutI16(record.data() + 8 * 20 + 2, 660);  // band 21 (2 kHz) +6 dB
      bytes::PutI16(record.data() + 252, 50);
      record[249] = 1;
      processor.SetChannelRecord(0, 0, record);
    }
    sim::VirtualCar car(c.car, processor, 7);
    const std::vector<float> capture = car.Play(Click(kRate / 2), {}, kRate, c.position, 0.1);
    ASSERT_EQ(capture.size(), size_t(kRate / 2 + kRate / 10)) << c.name;
    for (double hz : frequencies) {
      const std::complex<double> truth = 0.5 * car.ResponseAtMicrophone(sim::kLeftInput, c.position, hz);
      const std::complex<double> got = SpectrumOfClick(capture, hz);
      EXPECT_NEAR(Db(got), Db(truth), 0.1) << c.name << " at " << hz << " Hz";
      EXPECT_NEAR(PhaseDifference(got, truth), 0.0, 1.0) << c.name << " at " << hz << " Hz";
    }
  }
}

TEST(VirtualCarTest, PlaybackStartsWithinThreeHundredMillisecondsAsDrawn) {
  ProcessorSimulator processor;
  sim::VirtualCar still(OneSpeakerCar(), processor, 1);
  const std::vector<float> signal = Click(kRate / 10);
  const size_t unlate = PeakIndex(still.Play(signal, {}, kRate, 0, 0.35));

  sim::CarDescription late = OneSpeakerCar();
  late.startLatency = true;
  sim::VirtualCar car(late, processor, 1234), twin(late, processor, 1234);
  std::vector<double> latencies;
  for (int play = 0; play < 4; ++play) {
    const std::vector<float> capture = car.Play(signal, {}, kRate, 0, 0.35);
    const double latency = car.LastStartLatency();
    EXPECT_GE(latency, 0.0);
    EXPECT_LE(latency, 0.3);
    EXPECT_NEAR(static_cast<double>(PeakIndex(capture)) - unlate, latency * kRate, 1.0) << "play " << play;
    // The same seed gives the same car, play by play.
    EXPECT_EQ(twin.Play(signal, {}, kRate, 0, 0.35), capture);
    latencies.push_back(latency);
  }
  std::sort(latencies.begin(), latencies.end());
  EXPECT_EQ(std::unique(latencies.begin(), latencies.end()) - latencies.begin(), 4)
      << "each playback starts at its own time";
}

TEST(VirtualCarTest, ThePlaybackClockDriftsAsDrawn) {
  // Two clicks a second apart come back closer by the drift.
  const std::vector<float> signal = Click(kRate * 6 / 5, {kRate / 10, kRate / 10 + kRate});
  const auto interval = [&](sim::VirtualCar& car) {
    const std::vector<float> capture = car.Play(signal, {}, kRate, 0, 0.05);
    const size_t first = PeakIndex(capture, 0, kRate / 2);
    const std::vector<float> a(capture.begin() + first - 200, capture.begin() + first + 200);
    const std::vector<float> b(capture.begin() + first + kRate - 200, capture.begin() + first + kRate + 200);
    // The extra delay from the cross spectrum's phase, averaged over a band.
    double seconds = 0;
    const double bands[] = {1000, 1500, 2000};
    for (double hz : bands) {
      seconds += -PhaseDifference(DftAt(b, hz, kRate), DftAt(a, hz, kRate)) / 360 / hz;
    }
    return 1.0 + seconds / 3;
  };
  ProcessorSimulator processor;
  sim::CarDescription fixed = OneSpeakerCar();
  fixed.clockDrift = true;
  fixed.clockDriftPpm = 100;
  sim::VirtualCar fast(fixed, processor, 5);
  EXPECT_NEAR(interval(fast), 1.0 / (1 + 100e-6), 2e-6);

  sim::CarDescription drawn = OneSpeakerCar();
  drawn.clockDrift = true;
  double lowest = 0, highest = 0;
  for (uint64_t seed = 100; seed < 200; ++seed) {
    const double ppm = sim::VirtualCar(drawn, processor, seed).ClockDriftPpm();
    lowest = std::min(lowest, ppm);
    highest = std::max(highest, ppm);
  }
  EXPECT_GE(lowest, -100.0);
  EXPECT_LE(highest, 100.0);
  EXPECT_GT(highest - lowest, 150.0) << "cars differ in their drift";
  for (uint64_t seed : {11u, 12u}) {
    sim::VirtualCar car(drawn, processor, seed);
    EXPECT_LE(std::abs(car.ClockDriftPpm()), 100.0);
    EXPECT_NEAR(interval(car), 1.0 / (1 + car.ClockDriftPpm() * 1e-6), 2e-6) << "seed " << seed;
  }
  sim::VirtualCar steady(OneSpeakerCar(), processor, 5);
  EXPECT_EQ(steady.ClockDriftPpm(), 0.0);
  EXPECT_NEAR(interval(steady), 1.0, 2e-6);
}

TEST(VirtualCarTest, BackgroundNoiseHasTheLevelOfTheCarFile) {
  ProcessorSimulator processor;
  for (double noiseDb : {-80.0, -60.0, -30.0}) {
    sim::VirtualCar car(OneSpeakerCar(0.0, noiseDb), processor, 3);
    const std::vector<float> capture = car.Play(std::vector<float>(kRate / 5, 0.0f), {}, kRate, 0, 0.0);
    ASSERT_EQ(capture.size(), size_t(kRate / 5));
    const double power = std::inner_product(capture.begin(), capture.end(), capture.begin(), 0.0) / capture.size();
    EXPECT_NEAR(10 * std::log10(power), noiseDb, 0.3);
  }
}

TEST(VirtualCarTest, AReflectionArrivesWhereTheCarFilePutsIt) {
  // Speaker and microphone 1 m apart at 1 m height; the floor's image
  // source is sqrt(1 + 4 h'^2) away, h' the height above the floor.
  struct Case {
    double floor, imageDistance;
  };
  const Case cases[] = {{0.0, std::sqrt(5.0)}, {0.5, std::sqrt(2.0)}};
  ProcessorSimulator processor;
  for (const Case& c : cases) {
    sim::VirtualCar car(OneSpeakerCar(c.floor), processor, 2);
    const std::vector<float> capture = car.Play(Click(kRate / 4), {}, kRate, 0, 0.0);
    const double directAt = kLead + kRate / sim::kSpeedOfSound;
    const double reflectedAt = kLead + kRate * c.imageDistance / sim::kSpeedOfSound;
    const Burst direct = BurstAround(capture, directAt, 16);
    const Burst reflected = BurstAround(capture, reflectedAt, 16);
    EXPECT_NEAR(direct.centre, directAt, 0.5);
    EXPECT_NEAR(reflected.centre, reflectedAt, 0.5) << "floor at " << c.floor;
    // 1/r and the surface's gain of 0.5.
    EXPECT_NEAR(std::sqrt(reflected.energy / direct.energy), 0.5 / c.imageDistance, 0.02) << "floor at " << c.floor;
    // Nothing else arrives in between.
    const Burst between = BurstAround(capture, (direct.centre + reflected.centre) / 2, 8);
    EXPECT_LT(between.energy, 1e-3 * direct.energy);
  }
}

TEST(VirtualCarTest, ArrivalsFollowTheLiveDelay) {
  ProcessorSimulator processor;
  sim::VirtualCar car(OneSpeakerCar(), processor, 1);
  EXPECT_DOUBLE_EQ(car.DirectArrival(0, 0), 1.0 / sim::kSpeedOfSound);
  std::vector<uint8_t> record = processor.ChannelRecord(0, 0);
  bytes::PutI16(record.data() + 252, 96);  // 2 ms
  processor.SetChannelRecord(0, 0, record);
  EXPECT_DOUBLE_EQ(car.DirectArrival(0, 0), 1.0 / sim::kSpeedOfSound + 0.002);
  const std::complex<double> h = car.ResponseAtMicrophone(sim::kLeftInput, 0, 1000);
  const std::vector<float> capture = car.Play(Click(kRate / 4), {}, kRate, 0, 0.0);
  const double arrival = kLead + kRate * car.DirectArrival(0, 0);
  EXPECT_NEAR(BurstAround(capture, arrival, 16).centre, arrival, 0.5);
  EXPECT_NEAR(PhaseDifference(h, SpectrumOfClick(capture, 1000)), 0.0, 1.0);
  // CH2 has no speaker in this car, and the right input reaches only CH2.
  EXPECT_TRUE(std::isnan(car.DirectArrival(1, 0)));
  EXPECT_EQ(car.ResponseAtMicrophone(sim::kRightInput, 0, 1000), 0.0);
}

TEST(VirtualCarTest, ImpossibleRequestsGiveNothing) {
  ProcessorSimulator processor;
  sim::VirtualCar car(OneSpeakerCar(), processor, 1);
  const std::vector<float> signal = Click(1000);
  EXPECT_TRUE(car.Play(signal, signal, 0, 0, 0.1).empty());
  EXPECT_TRUE(car.Play(signal, signal, 1000000, 0, 0.1).empty());
  EXPECT_TRUE(car.Play(signal, signal, kRate, 1, 0.1).empty());
  EXPECT_TRUE(car.Play(signal, signal, kRate, -1, 0.1).empty());
  EXPECT_TRUE(car.Play(signal, signal, kRate, 0, -1).empty());
  EXPECT_TRUE(car.Play(signal, signal, kRate, 0, std::nan("")).empty());
  EXPECT_EQ(car.Play({}, {}, kRate, 0, 0.01).size(), size_t(kRate / 100));
  EXPECT_EQ(car.Play(signal, Click(3000), kRate, 0, 0.0).size(), 3000u);
  EXPECT_EQ(car.ResponseAtMicrophone(16, 0, 1000), 0.0);
  EXPECT_EQ(car.ResponseAtMicrophone(sim::kLeftInput, 1, 1000), 0.0);
}

}  // namespace
