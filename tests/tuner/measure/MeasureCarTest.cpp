// Measurements through the virtual car, checked against what the car model
// itself says in the frequency domain.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tuner/measure/MeasurementRig.h"
#include "tuner/measure/CaptureCheck.h"
#include "tuner/measure/FrequencyResponse.h"

namespace {

using measuretest::CarFrom;
using measuretest::MeasurementRig;

constexpr double kShortSweep = 1.0;
constexpr double kBelowPeakDb = 30;

// Six speakers around one microphone at 60 to 180 cm, with reflections, a
// start latency and clock drift. No subwoofer: its high-pass corner sits at
// the sweep's lowest frequency, so its delay depends on what no sweep from
// 20 Hz can hear.
std::string SixSpeakerCar(double noiseDb) {
  return R"({ "speakers": [
      { "channel": 1, "kind": "tweeter", "position": [0.6, 0, 1] },
      { "channel": 2, "kind": "midrange", "position": [0, 0.85, 1] },
      { "channel": 3, "kind": "woofer", "position": [-1.1, 0, 1] },
      { "channel": 4, "kind": "fullrange", "position": [0, -1.35, 1] },
      { "channel": 5, "kind": "fullrange", "position": [1.8, 0, 1] },
      { "channel": 6, "kind": "midrange", "position": [0.9, 0.9, 0.5] } ],
    "microphones": [[0, 0, 1]],
    "reflections": [ { "name": "floor", "normal": [0, 0, 1], "offset": 0.0, "gain": 0.3 },
                     { "name": "door", "normal": [0, 1, 0], "offset": 0.8, "gain": 0.5 } ],
    "noiseDb": )" + std::to_string(noiseDb) + R"(, "startLatency": true, "clockDrift": true })";
}

// What the car says reaches the microphone from input 6 routed to `channel` alone.
measure::Spectrum Truth(MeasurementRig& rig, int channel, const std::vector<double>& hz) {
  std::array<int, layout::kChannelCount> saved{};
  edits::ChannelEdits e(rig.model, false);
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    saved[ch] = rig.model.Out(ch).RoutingLevel(measure::kMeasuredInput);
    e.SetRoutingLevel(ch, measure::kMeasuredInput, ch == channel ? 100 : 0);
  }
  rig.Settle();
  measure::Spectrum truth{hz, {}};
  for (double f : hz) truth.values.push_back(rig.car.ResponseAtMicrophone(measure::kMeasuredInput, 0, f));
  for (int ch = 0; ch < layout::kChannelCount; ++ch) e.SetRoutingLevel(ch, measure::kMeasuredInput, saved[ch]);
  rig.Settle();
  return truth;
}

measure::MeasurementPlan Plan(std::vector<int> channels, int reference = 0) {
  measure::MeasurementPlan plan;
  plan.channels = std::move(channels);
  plan.sweep.sweepSeconds = kShortSweep;
  plan.referenceChannel = reference;
  return plan;
}

TEST(MeasureCarTest, RecoversTheResponseAtTheMicrophone) {
  // The sweep's own level at the microphone, to place the noise 60 dB below it.
  double sweepRmsDbfs = 0;
  {
    MeasurementRig quiet(CarFrom(SixSpeakerCar(-200)));
    measure::SweepAnalyser analyser(Plan({2}).sweep);
    measure::MeasurementProcedure route(quiet.Access(), quiet.audio, Plan({2}));
    edits::ChannelEdits e(quiet.model, false);
    e.SetRoutingLevel(2, measure::kMeasuredInput, 100);
    quiet.Settle();
    const std::vector<float> capture = quiet.car.Play(analyser.Signal().left, {}, 48000, 0, 0.0);
    sweepRmsDbfs = measure::LevelsOf(capture, 48000, capture.size() - 48000).rmsDbfs;
  }
  MeasurementRig rig(CarFrom(SixSpeakerCar(sweepRmsDbfs - 60)));
  for (int channel : {0, 2, 3}) {
    measure::MeasurementProcedure procedure(rig.Access(), rig.audio, Plan({channel}));
    std::vector<measure::ChannelMeasurement> results;
    std::string error;
    ASSERT_TRUE(procedure.Run(results, error)) << error;
    const measure::Spectrum truth = Truth(rig, channel, results[0].response.hz);
    const measure::FrequencyResponse measured = measure::Smoothed(results[0].response, measure::FractionalOctave(12));
    const measure::FrequencyResponse expected = measure::Smoothed(truth, measure::FractionalOctave(12));
    // Where a speaker has rolled off by more than kBelowPeakDb, the noise is
    // what any measurement shows.
    const double peak = *std::max_element(expected.db.begin(), expected.db.end());
    double worst = 0, worstHz = 0;
    for (size_t k = 0; k < measured.hz.size(); ++k) {
      if (measured.hz[k] < 30 || measured.hz[k] > 18000 || expected.db[k] < peak - kBelowPeakDb) continue;
      const double error = std::fabs(measured.db[k] - expected.db[k]);
      if (error > worst) worst = error, worstHz = measured.hz[k];
    }
    EXPECT_LE(worst, 0.5) << "CH" << channel + 1 << " at " << worstHz << " Hz";
  }
}

TEST(MeasureCarTest, RelativeArrivalsOfSixSpeakersWithinOneSample) {
  MeasurementRig rig(CarFrom(SixSpeakerCar(-90)), 11);
  measure::MeasurementProcedure procedure(rig.Access(), rig.audio, Plan({0, 1, 2, 3, 4, 5}));
  std::vector<measure::ChannelMeasurement> results;
  std::string error;
  ASSERT_TRUE(procedure.Run(results, error)) << error;
  ASSERT_EQ(results.size(), 6u);
  for (const measure::ChannelMeasurement& c : results) {
    const double measured = c.arrivalSeconds - results[0].arrivalSeconds;
    const double truth = rig.car.DirectArrival(c.channel, 0) - rig.car.DirectArrival(0, 0);
    EXPECT_NEAR(measured * 1e6, truth * 1e6, 21) << "CH" << c.channel + 1;
  }
}

std::array<std::array<int, layout::kRoutingCount>, layout::kChannelCount> RoutingOf(const CKTV_Data& model) {
  std::array<std::array<int, layout::kRoutingCount>, layout::kChannelCount> levels{};
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    for (int input = 0; input < layout::kRoutingCount; ++input) levels[ch][input] = model.Out(ch).RoutingLevel(input);
  }
  return levels;
}

TEST(MeasureCarTest, RoutingIsRestoredAfterSuccessAndFailure) {
  MeasurementRig rig(CarFrom(SixSpeakerCar(-90)));
  {
    // Rows 6 and 7 carry music on several channels before the measurement.
    edits::ChannelEdits e(rig.model, false);
    e.SetRoutingLevel(0, measure::kMeasuredInput, 80);
    e.SetRoutingLevel(3, measure::kReferenceInput, 55);
    e.SetRoutingLevel(5, measure::kMeasuredInput, 100);
  }
  rig.Settle();
  const auto before = RoutingOf(rig.model);
  struct Case {
    const char* name;
    double vanishAfter;  // < 0: the device stays
    bool muteMeasured;
    const char* message;
  } cases[] = {{"success", -1, false, ""},
               {"device gone mid-sweep", 1.0, false, "the sound device stopped during the sweep"},
               {"muted channel", -1, true, "CH3 is muted"}};
  for (const Case& c : cases) {
    rig.audio.VanishAfter(c.vanishAfter);
    edits::ChannelEdits(rig.model, false).SetSoundOn(2, c.muteMeasured ? 0 : 1);
    rig.Settle();
    measure::MeasurementProcedure procedure(rig.Access(), rig.audio, Plan({1, 2}));
    std::vector<measure::ChannelMeasurement> results;
    std::string error;
    EXPECT_EQ(procedure.Run(results, error), c.message[0] == 0) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    if (c.message[0] != 0) EXPECT_TRUE(results.empty()) << c.name;
    EXPECT_EQ(RoutingOf(rig.model), before) << c.name;
    // What the processor plays is the model's routing again.
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      EXPECT_EQ(rig.processor.ChannelRecord(0, ch)[layout::kRoutingLow + measure::kMeasuredInput], before[ch][6]) << c.name;
    }
  }
  rig.audio.Cancel();
  measure::MeasurementProcedure cancelled(rig.Access(), rig.audio, Plan({1}));
  std::vector<measure::ChannelMeasurement> results;
  std::string error;
  EXPECT_FALSE(cancelled.Run(results, error));
  EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
  EXPECT_EQ(RoutingOf(rig.model), before);
}

}  // namespace
