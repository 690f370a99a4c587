// The acoustic sum of the model's channels and the delays from distances.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "tuner/filters/FilterResponse.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelPaths.h"
#include "tuner/model/TimeAlignment.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Each setter gets false as its second argument, the form these tests use for a change that is not
// marked for sending; the type is set before the slope and frequency.
void SetCrossover(CFilter& f, int hz, int slope) {
  f.SetCrossoverType(filters::kLinkwitzRiley, false);
  f.SetSlope(slope, false);
  f.SetFrequency(hz, false);
}

// A three-way front left: tweeter, inverted and delayed midrange with a
// band and less gain, woofer; CH4 muted.
struct ThreeWay : testing::Test {
  // The fixture's model starts from the defaults of CKTV_Data; only the front-left channels below
  // are changed.
  CKTV_Data model;
  ThreeWay() {
    SetCrossover(model.Out(0).HighPass(), 3000, 3);
    SetCrossover(model.Out(1).HighPass(), 300, 3);
    SetCrossover(model.Out(1).LowPass(), 3000, 3);
    // A gain code of 260 is +6 dB, since 200 is 0 dB and the codes step in tenths of a dB.
    model.Out(1).Band(15).SetGainCode(260, false);
    model.Out(1).SetPhase(1, false);
    model.Out(1).SetDelay(10, false);
    // Gain 57 is 3 dB below the neutral 60, so the path test expects gainDb -3.0.
    model.Out(1).SetGain(57, false);
    SetCrossover(model.Out(2).LowPass(), 300, 5);
    // CH4 muted must drop out of both the expected sum and the model's sum.
    model.Out(3).SetSoundOn(0, false);
  }
};

// From what the graph draws of each channel (its curve in dB and its phase
// with polarity and delay) plus its gain.
TEST_F(ThreeWay, SumIsTheComplexSumOfTheChannelsCurves) {
  const std::vector<int> members = {0, 1, 2, 3};
  std::array<std::complex<double>, filters::kGridPoints> expected{};
  for (int ch : members) {
    const CKTV_OutData& out = model.Out(ch);
    if (out.SoundOn() == 0) continue;
    filters::Response curve, phase;
    out.Filters().Sum(curve);
    filters::ChannelPhase(acoustics::PathOf(out), phase);
    for (int i = 0; i < filters::kGridPoints; ++i) {
      // For a channel with gain 57 and a flat curve, the magnitude is 10^((0+57-60)/20), about
      // 0.708, at the drawn phase turned into radians.
      expected[i] += std::polar(std::pow(10.0, (curve[i] + out.Gain() - 60) / 20), phase[i] * kPi / 180);
    }
  }
  const acoustics::SumCurves sum = acoustics::SumOf(model, members);
  for (int i = 0; i < filters::kGridPoints; ++i) {
    ASSERT_NEAR(sum.db[i], 20 * std::log10(std::abs(expected[i])), 1e-6) << "at " << filters::kGridHz[i] << " Hz";
    // The remainder against 360 lets angles that differ by a whole turn match, so 179 and -181
    // degrees agree.
    ASSERT_NEAR(std::remainder(sum.degrees[i] - std::arg(expected[i]) * 180 / kPi, 360.0), 0.0, 1e-6)
        << "at " << filters::kGridHz[i] << " Hz";
  }
}

// One evaluation per channel serves the graph's phase curves and its sum.
TEST_F(ThreeWay, SharedResponsesGiveEachChannelsOwnPhaseAndTheSameSum) {
  acoustics::ChannelResponses responses(model);
  // CH3 is read twice and out of order, which shows that neither repetition nor order changes what
  // the shared responses return.
  for (int ch : {2, 0, 1, 2}) {
    filters::Response shared, own;
    responses.Phase(ch, shared);
    filters::ChannelPhase(acoustics::PathOf(model.Out(ch)), own);
    ASSERT_EQ(shared, own) << "CH" << ch + 1;
  }
  const acoustics::SumCurves fresh = acoustics::SumOf(model, {0, 1, 2, 3});
  const acoustics::SumCurves shared = responses.SumOf({0, 1, 2, 3});
  // Exact equality, not a tolerance: sharing the evaluation must give the same doubles as a fresh
  // sum.
  EXPECT_EQ(shared.db, fresh.db);
  EXPECT_EQ(shared.degrees, fresh.degrees);
}

TEST_F(ThreeWay, PathCarriesGainPolarityDelayAndMute) {
  const filters::ChannelPath mid = acoustics::PathOf(model.Out(1));
  EXPECT_EQ(mid.filters.size(), 33u);
  EXPECT_EQ(mid.gainDb, -3.0);
  EXPECT_TRUE(mid.inverted);
  // 10 samples at 48 kHz, about 208 microseconds.
  EXPECT_DOUBLE_EQ(mid.delaySeconds, 10.0 / 48000);
  EXPECT_FALSE(mid.silent);
  EXPECT_TRUE(acoustics::PathOf(model.Out(3)).silent);
  // Gain 0 also counts as silent, not only a muted channel.
  model.Out(4).SetGain(0, false);
  EXPECT_TRUE(acoustics::PathOf(model.Out(4)).silent);
}

TEST(TimeAlignment, NearerSpeakerWaitsForTheFarthest) {
  // Distances are in centimetres. 30 cm at 343.2 m/s is 0.874 ms, and 0.874 ms times 48 samples
  // per ms rounds to code 42. So the nearer CH1 waits, the farthest gets 0, and heldMs is 42/48 =
  // 0.875 ms.
  const delay::Alignment a = delay::AlignToFarthest({{0, 100}, {1, 130}});
  ASSERT_TRUE(a.Ok()) << a.error;
  ASSERT_EQ(a.delays.size(), 2u);
  EXPECT_EQ(a.delays[0].channel, 0);
  EXPECT_NEAR(a.delays[0].ms, 0.874, 0.0005);
  EXPECT_EQ(a.delays[0].code, 42);
  EXPECT_EQ(a.delays[0].heldMs, 0.875) << "what the processor holds: the code's delay";
  EXPECT_EQ(a.delays[1].code, 0);
  EXPECT_EQ(a.delays[1].ms, 0.0);
  EXPECT_NEAR(delay::SpeedOfSound(20), 343.2, 0.05);
}

TEST(TimeAlignment, TemperatureLimitsAndErrors) {
  // Colder air is slower: the same 30 cm take longer at -20 degrees.
  EXPECT_GT(delay::AlignToFarthest({{0, 100}, {1, 130}}, -20).delays[0].ms, 0.874);
  // 790 cm is about 23 ms, or 1105 samples, more than the 960 the code can hold; both channels at
  // the farthest distance get 0 and are not clamped.
  const delay::Alignment far = delay::AlignToFarthest({{0, 10}, {1, 800}, {2, 800}});
  EXPECT_EQ(far.delays[0].code, 960);
  EXPECT_TRUE(far.delays[0].clamped);
  EXPECT_FALSE(far.delays[1].clamped);
  // No speakers is not an error.
  EXPECT_TRUE(delay::AlignToFarthest({}).Ok());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A negative or NaN distance, and an 80 degree or NaN temperature, are each refused whole, with
  // no partial delays.
  for (const delay::Alignment& bad :
       {delay::AlignToFarthest({{0, -1}}), delay::AlignToFarthest({{0, nan}}),
        delay::AlignToFarthest({{0, 100}}, 80), delay::AlignToFarthest({{0, 100}}, nan)}) {
    EXPECT_FALSE(bad.Ok());
    EXPECT_TRUE(bad.delays.empty());
  }
}

}  // namespace
