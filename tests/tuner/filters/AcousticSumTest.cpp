// The complex sum of channels: crossovers that add up flat, cancel when one
// side is inverted, and delays, levels and mutes as a listener hears them.
#include <gtest/gtest.h>

#include <cmath>

#include "tuner/filters/AcousticSum.h"

namespace filters {
namespace {

ChannelPath CrossoverPath(int type, int hz) {
  FilterDesign d;
  d.type = type;
  d.crossoverType = kLinkwitzRiley;
  d.slope = 3;  // 24 dB/octave
  d.frequency = hz;
  ChannelPath path;
  path.filters = {d};
  return path;
}

Response SumDb(const std::vector<ChannelPath>& paths) {
  ComplexResponse sum;
  SumOfChannels(paths, sum);
  Response db;
  MagnitudeDb(sum, db);
  return db;
}

TEST(AcousticSum, LinkwitzRileyPairSumsFlatAndCancelsWhenOneIsInverted) {
  const int at = NearestGridIndex(1000);
  ChannelPath high = CrossoverPath(kHighPass, 1000), low = CrossoverPath(kLowPass, 1000);
  const Response flat = SumDb({high, low});
  for (int i = 0; i < kGridPoints; ++i) ASSERT_NEAR(flat[i], 0.0, 0.1) << "at " << kGridHz[i] << " Hz";

  high.inverted = true;
  const Response notched = SumDb({high, low});
  EXPECT_LT(notched[at], -40.0);
  EXPECT_NEAR(notched[0], 0.0, 0.1);
  EXPECT_NEAR(notched[kGridPoints - 1], 0.0, 0.1);
}

TEST(AcousticSum, DelayTurnsThePhaseByFrequencyTimesTime) {
  ChannelPath path;
  path.delaySeconds = 0.0001;  // 100 us: 36 degrees at 1 kHz
  Response degrees;
  ChannelPhase(path, degrees);
  for (int i = 0; i < kGridPoints; ++i) {
    const double expected = std::remainder(-360.0 * kGridHz[i] * path.delaySeconds, 360.0);
    ASSERT_NEAR(std::remainder(degrees[i] - expected, 360.0), 0.0, 1e-6) << "at " << kGridHz[i] << " Hz";
  }
  path.inverted = true;
  ChannelPhase(path, degrees);
  EXPECT_NEAR(degrees[NearestGridIndex(1000)], 180 - 36, 1e-6);
}

TEST(AcousticSum, TwoEqualSpeakersHalfAPeriodApartCancel) {
  ChannelPath near, far;
  far.delaySeconds = 0.5 / 1000;  // half a period of 1 kHz
  const Response db = SumDb({near, far});
  EXPECT_LT(db[NearestGridIndex(1000)], -60);
  EXPECT_NEAR(db[NearestGridIndex(2000)], 20 * std::log10(2.0), 1e-9);
}

TEST(AcousticSum, LevelsAndMutesCount) {
  ChannelPath loud, quiet, muted;
  quiet.gainDb = -6;
  muted.silent = true;
  const Response db = SumDb({loud, quiet, muted});
  const double expected = 20 * std::log10(1 + std::pow(10.0, -6.0 / 20));
  for (double v : db) ASSERT_NEAR(v, expected, 1e-9);

  const Response silence = SumDb({muted});
  for (double v : silence) ASSERT_TRUE(std::isfinite(v) && v < -300);
  ComplexResponse none;
  SumOfChannels({}, none);
  for (auto h : none) ASSERT_EQ(h, std::complex<double>(0.0));
}

// The gain at any frequency (the virtual car's truth) is the grid's own
// value where the two meet: one design, one evaluation.
TEST(AcousticSum, ChannelGainAtAnyFrequencyIsTheGridValueOnTheGrid) {
  ChannelPath path = CrossoverPath(kHighPass, 300);
  FilterDesign peak;
  peak.frequency = 2000;
  peak.gain = 6.0;
  FilterDesign shelf;
  shelf.type = kHighShelf;
  shelf.frequency = 8000;
  shelf.gain = -4.0;
  shelf.slope = 1;
  path.filters.push_back(peak);
  path.filters.push_back(shelf);
  path.gainDb = -3.0;
  path.inverted = true;
  path.delaySeconds = 0.0015;
  ComplexResponse grid;
  ChannelComplex(path, grid);
  for (int i = 0; i < kGridPoints; i += 8) {
    EXPECT_LT(std::abs(ChannelGainAt(path, kGridHz[i]) - grid[i]), 1e-12) << "at " << kGridHz[i] << " Hz";
  }
  path.silent = true;
  EXPECT_EQ(ChannelGainAt(path, 1000), 0.0);
}

}  // namespace
}  // namespace filters
