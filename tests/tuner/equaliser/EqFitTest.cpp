// The automatic equalisation: the residual aim on an exact inverse, the
// boost limit on deep notches, the crossover range.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tuner/equaliser/EqActions.h"
#include "tuner/equaliser/EqFit.h"
#include "tests/tuner/equaliser/SyntheticMeasurements.h"

namespace {

using eq::ResponsePoint;

// Starts at -100 dB, so with no bands the result is -100. The tests compare it with the boost
// limit: a result at or below the limit means no single band boosts past it.
double MaxGainDb(const eq::EqualiserCodes& bands) {
  double most = -100;
  for (const eq::BandCodes& b : bands) most = std::max(most, b.GainDb());
  return most;
}

}  // namespace

// The measurement is what synthetic::InverseOf builds from ten known peaking bands. Fitting it
// should undo them: the residual must fall from over 3 dB to at most 0.5 dB, with no band above
// the 12 dB limit.
TEST(EqFit, InverseOfTenPeakingBandsIsFoundAgain) {
  eq::FitOptions options;
  options.maxBoostDb = 12;
  const eq::EqFit fit = eq::FitEqualiser(synthetic::InverseOf(synthetic::TenKnownBands(), 78.0), {}, options);
  ASSERT_TRUE(fit.Ok()) << fit.error;
  EXPECT_GT(fit.before.rmsDb, 3.0);
  EXPECT_LE(fit.after.rmsDb, 0.5);
  EXPECT_LE(MaxGainDb(fit.bands), 12.0);
  // The order check runs only when band b is active. It then compares b with the band just before
  // it, whether that one is flat or not.
  for (size_t b = 1; b < fit.bands.size(); ++b) {
    if (!fit.bands[b].IsFlat()) {
      EXPECT_LE(fit.bands[b - 1].frequency, fit.bands[b].frequency) << "sorted by frequency";
    }
  }
}

// Both limits run on the same notched measurement. At 0 dB the fit may only cut, yet it must still
// lower the residual.
TEST(EqFit, DeepNarrowNotchesAreNeverBoostedBeyondTheLimit) {
  const std::vector<ResponsePoint> measured = synthetic::NotchedMeasurement();
  for (double limit : {6.0, 0.0}) {
    eq::FitOptions options;
    options.maxBoostDb = limit;
    const eq::EqFit fit = eq::FitEqualiser(measured, {}, options);
    ASSERT_TRUE(fit.Ok()) << fit.error;
    EXPECT_LT(fit.after.rmsDb, fit.before.rmsDb);
    EXPECT_LE(MaxGainDb(fit.bands), limit);
    // A limit on each band alone is not enough, because overlapping bands add. Their summed
    // response on the grid must also stay under the limit, with 1e-6 allowed for rounding.
    const filters::Response sum = eq::EqualiserResponse(fit.bands);
    EXPECT_LE(*std::max_element(sum.begin(), sum.end()), limit + 1e-6) << "limit " << limit;
  }
}

TEST(EqFit, FitsBetweenTheCrossoversAndTowardsATarget) {
  // A tilted measurement against the same tilt as target needs no correction.
  std::vector<ResponsePoint> measured, target;
  // Points step by 2% from 20 Hz. Both curves fall 3 dB per octave and differ only by a constant
  // 15 dB, so the residual before fitting is expected to be about zero.
  for (double hz = 20; hz <= 20000; hz *= 1.02) {
    measured.push_back({hz, 85 - 3 * std::log2(hz / 20)});
    target.push_back({hz, 70 - 3 * std::log2(hz / 20)});
  }
  eq::FitOptions options;
  options.lowHz = 80;
  options.highHz = 2500;
  eq::TargetShape shape;
  shape.file = target;
  const eq::EqFit fit = eq::FitEqualiser(measured, shape, options);
  ASSERT_TRUE(fit.Ok()) << fit.error;
  EXPECT_NEAR(fit.before.rmsDb, 0.0, 0.01);
  // The range the fit reports must lie inside the requested crossovers, 80 - 2500 Hz.
  EXPECT_GE(fit.lowHz, 80);
  EXPECT_LE(fit.highHz, 2500);
  EXPECT_EQ(fit.bands, eq::FlatEqualiser());

  // The crossovers now ask for 5 - 20 kHz, but the measurement ends at 1 kHz. The fit must fail,
  // and its error must say the measurement covers too little.
  options.lowHz = 5000;
  options.highHz = 20000;
  const std::vector<ResponsePoint> lowOnly = {{20, 80}, {200, 80}, {1000, 70}};
  const eq::EqFit outside = eq::FitEqualiser(lowOnly, {}, options);
  EXPECT_FALSE(outside.Ok());
  EXPECT_NE(outside.error.find("covers too little"), std::string::npos) << outside.error;
}

// Each case measures a 3 dB sine ripple over its own range. The fit must stay inside that range,
// with 3% slack, and be marked partial when part of the pass band is unmeasured. It must fail
// below an octave: 300 - 550 Hz is log2(550/300) ≈ 0.87 octave, while 300 - 700 Hz is about 1.22.
TEST(EqFit, CoversWhatTheMeasurementCoversOfThePassBandAndAtLeastAnOctave) {
  const auto ripple = [](double from, double to) {
    std::vector<ResponsePoint> points;
    for (double hz = from; hz <= to; hz *= 1.01) points.push_back({hz, 80 + 3 * std::sin(std::log2(hz) * 4)});
    return points;
  };
  struct Case {
    double from, to;  // the measured range; the pass band is 20 - 20000 Hz
    bool fitted, partial;
  };
  // The range 19 - 21000 Hz reaches past the pass band on both sides, so the fit is full, not
  // partial.
  for (const Case& c : {Case{20, 20000, true, false}, Case{19, 21000, true, false}, Case{100, 1000, true, true},
                        Case{300, 700, true, true}, Case{300, 550, false, false}}) {
    const eq::EqFit fit = eq::FitEqualiser(ripple(c.from, c.to), {}, eq::FitOptions{});
    EXPECT_EQ(fit.Ok(), c.fitted) << c.from << " - " << c.to << ": " << fit.error;
    if (!fit.Ok()) continue;
    EXPECT_EQ(fit.partial, c.partial) << c.from << " - " << c.to;
    EXPECT_GE(fit.lowHz, c.from * 0.97);
    EXPECT_LE(fit.highHz, c.to * 1.03);
    // Only active bands must lie inside the measured range; flat bands keep whatever frequency
    // they hold.
    for (const eq::BandCodes& b : fit.bands) {
      if (!b.IsFlat()) EXPECT_TRUE(b.frequency >= c.from * 0.97 && b.frequency <= c.to * 1.03) << b.frequency;
    }
  }
}

// Two sines with unrelated periods in octaves around 1 kHz make peaks and troughs. With maxBoostDb
// at 0, a residual of 0.5 dB or less can only come from cutting the peaks down to the troughs.
TEST(EqFit, NoBoostMeansCutsOnlyStillFitted) {
  std::vector<ResponsePoint> measured;
  for (double hz = 20; hz <= 20000; hz *= 1.02) {
    const double octave = std::log2(hz / 1000);
    measured.push_back({hz, 80 + 4 * std::sin(octave * 2.1) + 2.5 * std::cos(octave * 5.3)});
  }
  eq::FitOptions options;
  options.maxBoostDb = 0;
  const eq::EqFit fit = eq::FitEqualiser(measured, {}, options);
  ASSERT_TRUE(fit.Ok()) << fit.error;
  EXPECT_GT(fit.before.rmsDb, 3.0);
  EXPECT_LE(fit.after.rmsDb, 0.5) << "the peaks cut down to the troughs";
  EXPECT_LE(MaxGainDb(fit.bands), 0.0);
}

// Real headphone measurements (see measurements/SOURCES.txt), fitted
// between crossovers at 30 Hz and 12 kHz. The residual is computed here from
// the bands through the filter code, against the target at the level the
// fit chose.
namespace {

// Reads the whole file from EQ_MEASUREMENTS_DIR into one string and parses it. A parse error
// becomes a test failure, but parsed.points is returned either way.
std::vector<ResponsePoint> Measurement(const std::string& name) {
  std::ifstream in(std::string(EQ_MEASUREMENTS_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  const eq::ResponseText parsed = eq::ParseResponseText(text.str());
  EXPECT_TRUE(parsed.Ok()) << name << ": " << parsed.error;
  return parsed.points;
}

// Recomputes the residual apart from the fit. Each grid point is the measurement resampled to the
// grid plus the bands' summed response, less the fit's chosen level. No target shape enters, which
// matches the flat target these fits use.
double RmsFrom30HzTo12kHz(const std::vector<ResponsePoint>& measured, const eq::EqFit& fit) {
  const filters::Response m = eq::ResponseOnGrid(measured);
  const filters::Response bands = eq::EqualiserResponse(fit.bands);
  double squares = 0;
  int n = 0;
  for (int i = 0; i < filters::kGridPoints; ++i) {
    if (filters::kGridHz[i] < 30 || filters::kGridHz[i] > 12000) continue;
    const double e = m[i] + bands[i] - fit.targetLevelDb;
    squares += e * e;
    ++n;
  }
  return std::sqrt(squares / n);
}

}  // namespace

// For each recorded measurement, the limit rises through 0, 3, 6 and 20 dB. A looser limit must
// never give a larger rms; previous starts at 1e9, so the first limit always passes that check.
TEST(EqFit, RealMeasurementsReachTheAimAndMoreBoostNeverMakesItWorse) {
  for (const char* name : {"hd600.csv", "m50x.csv", "aria.csv"}) {
    const std::vector<ResponsePoint> measured = Measurement(name);
    eq::FitOptions options;
    options.lowHz = 30;
    options.highHz = 12000;
    double previous = 1e9;
    // Only the limit equal to the default maxBoostDb is held to the 1 dB aim and to agreement with
    // fit.after.rmsDb.
    for (double limit : {0.0, 3.0, 6.0, 20.0}) {
      options.maxBoostDb = limit;
      const eq::EqFit fit = eq::FitEqualiser(measured, {}, options);
      ASSERT_TRUE(fit.Ok()) << name << ": " << fit.error;
      const double rms = RmsFrom30HzTo12kHz(measured, fit);
      if (limit == eq::FitOptions{}.maxBoostDb) {
        EXPECT_LE(rms, 1.0) << name << " at the default setting";
        EXPECT_NEAR(rms, fit.after.rmsDb, 1e-9) << name << ": as reported";
      }
      EXPECT_LE(rms, previous + 1e-9) << name << " at " << limit << " dB";
      previous = rms;
      EXPECT_LE(MaxGainDb(fit.bands), limit) << name;
      const filters::Response sum = eq::EqualiserResponse(fit.bands);
      EXPECT_LE(*std::max_element(sum.begin(), sum.end()), limit + 1e-6) << name << " at " << limit << " dB";
    }
  }
}

// A tilt of -1 dB per octave is 0 at 1 kHz and -2 dB at 4 kHz, two octaves up. At 20 Hz the shelf
// adds its full 6 dB, and the tilt adds log2(1000/19.7) ≈ 5.67 dB.
TEST(EqFit, TargetsAreTiltsShelvesFilesAndTheirSums) {
  eq::TargetShape shape;
  shape.tiltDbPerOctave = -1;
  shape.bassShelf = eq::BassShelf{100, 6};
  const filters::Response tiltAndShelf = eq::TargetCurve(shape);
  const auto at = [](const filters::Response& r, double hz) { return r[filters::NearestGridIndex(static_cast<int>(hz))]; };
  EXPECT_NEAR(at(tiltAndShelf, 1000), 0, 0.05);
  EXPECT_NEAR(at(tiltAndShelf, 4000), -2, 0.05);
  EXPECT_NEAR(at(tiltAndShelf, 20), 6 + std::log2(1000 / 19.7), 0.2) << "the shelf's full gain far below its corner";
  // A file target flat at +3 dB must lift every grid point by exactly 3 dB. This shows the tilt,
  // the shelf and the file are summed.
  shape.file = {{20, 3}, {20000, 3}};
  const filters::Response all = eq::TargetCurve(shape);
  for (int i = 0; i < filters::kGridPoints; ++i) ASSERT_NEAR(all[i], tiltAndShelf[i] + 3, 1e-9);
  EXPECT_EQ(eq::DescribeTarget(shape), "tilt -1.0 dB/octave + bass shelf 6.0 dB below 100 Hz + file");
  EXPECT_EQ(eq::DescribeTarget({}), "flat");

  // A measurement that already has the target's shape needs no band.
  shape.file.clear();
  // The measurement is 80 dB plus the target at each grid point. The fit should need no band and
  // should choose 80 dB as its level.
  std::vector<ResponsePoint> measured;
  for (int i = 0; i < filters::kGridPoints; ++i) measured.push_back({filters::kGridHz[i], 80 + tiltAndShelf[i]});
  const eq::EqFit fit = eq::FitEqualiser(measured, shape, eq::FitOptions{});
  ASSERT_TRUE(fit.Ok()) << fit.error;
  EXPECT_EQ(fit.bands, eq::FlatEqualiser());
  EXPECT_NEAR(fit.targetLevelDb, 80, 0.01);
}

// Even with a 20 dB limit, exactly two deep dips must be reported, near 160 Hz and 2400 Hz with 5%
// tolerance. Each must be deeper than kDeepDipDb and narrower than a third of an octave. The bands
// must add less than 3 dB at each of them.
TEST(EqFit, DeepNarrowDipsAreLeftAloneAndALargeResidualIsToldWithWhere) {
  eq::FitOptions options;
  options.maxBoostDb = 20;
  const eq::EqFit fit = eq::FitEqualiser(synthetic::NotchedMeasurement(), {}, options);
  ASSERT_TRUE(fit.Ok()) << fit.error;
  ASSERT_EQ(fit.dips.size(), 2u);
  EXPECT_NEAR(fit.dips[0].hz, 160, 8);
  EXPECT_NEAR(fit.dips[1].hz, 2400, 120);
  const filters::Response sum = eq::EqualiserResponse(fit.bands);
  for (const eq::Dip& d : fit.dips) {
    EXPECT_GT(d.depthDb, eq::kDeepDipDb);
    EXPECT_LT(std::log2(d.highHz / d.lowHz), 1.0 / 3);
    EXPECT_LT(sum[filters::NearestGridIndex(static_cast<int>(d.hz))], 3.0) << "not filled at " << d.hz;
  }
  // The summary names each dip as a cancellation. It must not carry the residual warning here.
  std::string summary;
  for (const std::string& line : eq::FitSummary(fit, {})) summary += line + "\n";
  EXPECT_NE(summary.find("Hz dip, "), std::string::npos) << summary;
  EXPECT_NE(summary.find("a cancellation no equaliser can fill"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("the residual stays"), std::string::npos) << summary;

  // One band cannot follow the ripple: said, and where.
  options.maxBands = 1;
  const eq::EqFit one = eq::FitEqualiser(synthetic::NotchedMeasurement(), {}, options);
  ASSERT_TRUE(one.Ok()) << one.error;
  EXPECT_EQ(one.BandsUsed(), 1);
  ASSERT_GT(one.after.rmsDb, eq::kAcceptableRmsDb);
  ASSERT_TRUE(one.worstHz.has_value());
  EXPECT_LT(one.worstHz->first, one.worstHz->second);
  // A context whose equaliser was not flat must add a second warning beside the residual one.
  eq::ChannelContext touched;
  touched.equaliserFlat = false;
  summary.clear();
  for (const std::string& line : eq::FitSummary(one, {}, touched)) summary += line + "\n";
  EXPECT_NE(summary.find("warning: the residual stays at "), std::string::npos) << summary;
  EXPECT_NE(summary.find("warning: the channel's equaliser was not flat"), std::string::npos) << summary;
  EXPECT_NE(summary.find("1 bands used"), std::string::npos) << summary;
}
