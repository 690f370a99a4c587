// Phase of every filter kind against its analogue transfer function H(s),
// evaluated where the bilinear transform puts each grid point
// (s = j tan(w/2) / tan(w0/2)), and the textbook phases at the corner.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "tests/tuner/filters/ResponseChecks.h"
#include "tuner/filters/FilterResponse.h"

namespace filters {
namespace {

using Complex = std::complex<double>;
using Analogue = std::function<Complex(Complex s)>;
constexpr double kPi = 3.14159265358979323846;

double WarpedOmega(double hz, double designHz) {
  return std::tan(kPi * hz / 96000) / std::tan(kPi * designHz / 96000);
}

double Degrees(Complex h) { return std::arg(h) * 180 / kPi; }

double PhaseGap(double a, double b) {
  const double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
  return std::fabs(d);
}

Response Phase(const FilterDesign& d) {
  Response r;
  r.fill(12345.0);
  ComputePhase(d, r);
  return r;
}

void ExpectPhaseOf(const FilterDesign& d, double designHz, const Analogue& h) {
  const Response r = Phase(d);
  for (int i = 0; i < kGridPoints; ++i) {
    const double expected = Degrees(h(Complex(0, WarpedOmega(kGridHz[i], designHz))));
    ASSERT_LT(PhaseGap(r[i], expected), 0.5) << "at " << kGridHz[i] << " Hz: " << r[i] << " against " << expected;
  }
}

// Section prototypes, s normalised to the design frequency.
Complex FirstHigh(Complex s, double d0) { return s / (s + d0); }
Complex FirstLow(Complex s, double d0) { return 1.0 / (d0 * s + 1.0); }
Complex SecondHigh(Complex s, double d) { return s * s / (s * s + 2 * d * s + 1.0); }
Complex SecondLow(Complex s, double d) { return 1.0 / (s * s + 2 * d * s + 1.0); }

// Dampings of the sections (a blank is none); odd orders start first-order.
struct CrossoverRow {
  int slope;
  std::vector<double> linkwitzRiley, butterworth, besselHigh;
  double besselHighDivisor;
  // Bessel low-pass sections 1 / (B s^2 + A s + 1) and divisor.
  std::vector<std::pair<double, double>> besselLow;
  double besselLowDivisor;
};
const CrossoverRow kRows[] = {
    {0, {1.0}, {1.0}, {1.0}, 1.0, {}, 1.0},
    {1, {1.0}, {0.70422535}, {0.70422535}, 1.2683112435, {{1.0, 0.3333333333}}, 1.3616541287},
    {2, {1.0, 0.70422535211}, {1.0, 0.5}, {0.756, 0.72463768}, 1.2854981442,
     {{0.5693712514, 0.154812441}, {0.430628846, 0}}, 1.75567236868},
    {3, {0.70422535211, 0.70422535211}, {0.92592593, 0.38167939}, {0.96153846, 0.61728395}, 1.5006420029,
     {{0.369, 0.087858766}, {0.6278294896, 0.109408}}, 2.1139176749},
    {4, {1.0, 0.62, 0.62}, {1.0, 0.8064616129, 0.3086417953}, {0.6656, 0.8928571428, 0.54347826}, 1.3854981442,
     {{0.6656, 0}, {1.1402, 0.4128}, {0.6216, 0.3245}}, 1.0},
    {5, {1.0, 0.5, 0.5}, {0.96153846, 0.70422535211, 0.2590673575}, {0.980392156, 0.819672131, 0.490196},
     1.5554981442, {{1.2217, 0.3887}, {0.9686, 0.3505}, {0.5131, 0.2756}}, 1.0},
    {6, {1.0, 0.453134315, 0.92592592593, 0.453134315}, {1.0, 0.90909090909, 0.625, 0.2222222222},
     {0.5937, 0.943396226415, 0.757575757576, 0.4424778761}, 1.5554981442,
     {{0.5937, 0}, {1.0944, 0.3395}, {0.8304, 0.3011}, {0.4332, 0.2381}}, 1.0},
    {7, {0.92592592593, 0.373134315, 0.92592592593, 0.373134315}, {0.98039216, 0.83333333, 0.55555556, 0.1953125},
     {0.98039216, 0.89285714, 0.70422535, 0.40650406}, 1.679120141,
     {{0.117235677, 0.02064747}, {0.226516664, 0.0259273886}, {0.3067559, 0.0294683265},
      {0.3494916166, 0.031272257}},
     3.17961723751},
};

Analogue DampedCascade(bool high, int slope, const std::vector<double>& damp) {
  return [=](Complex s) {
    Complex h = 1.0;
    for (size_t k = 0; k < damp.size(); ++k) {
      const bool first = k == 0 && slope % 2 == 0;
      h *= high ? (first ? FirstHigh(s, damp[k]) : SecondHigh(s, damp[k]))
                : (first ? FirstLow(s, damp[k]) : SecondLow(s, damp[k]));
    }
    return h;
  };
}

Analogue BesselLowCascade(const std::vector<std::pair<double, double>>& sections) {
  return [=](Complex s) {
    Complex h = 1.0;
    for (const auto& [A, B] : sections) h /= B * s * s + A * s + 1.0;
    return h;
  };
}

TEST(PhaseResponse, EveryCrossoverKindAndSlopeFollowsItsTransferFunction) {
  for (const CrossoverRow& row : kRows) {
    for (int hz : {80, 1000, 5000}) {
      SCOPED_TRACE(testing::Message() << "slope " << row.slope << ", " << hz << " Hz");
      for (bool high : {true, false}) {
        const int type = high ? kHighPass : kLowPass;
        ExpectPhaseOf(Crossover(type, kLinkwitzRiley, row.slope, hz), hz, DampedCascade(high, row.slope, row.linkwitzRiley));
        ExpectPhaseOf(Crossover(type, kButterworth, row.slope, hz), hz, DampedCascade(high, row.slope, row.butterworth));
      }
      ExpectPhaseOf(Crossover(kHighPass, kBessel, row.slope, hz), hz / row.besselHighDivisor,
                    DampedCascade(true, row.slope, row.besselHigh));
      if (row.slope == 0) {
        ExpectPhaseOf(Crossover(kLowPass, kBessel, 0, hz), hz, DampedCascade(false, 0, {1.0}));
      } else {
        ExpectPhaseOf(Crossover(kLowPass, kBessel, row.slope, hz), hz / row.besselLowDivisor,
                      BesselLowCascade(row.besselLow));
      }
    }
  }
}

// A first-order corner turns 45 degrees, a second-order one 90, and so a
// Linkwitz-Riley 24 dB/octave pair is 180 degrees at its crossover, in
// phase with each other.
TEST(PhaseResponse, CornersTurnByTheTextbookAngles) {
  const int at = NearestGridIndex(1000);
  const struct {
    FilterDesign design;
    double degrees;
  } cases[] = {
      {Crossover(kLowPass, kButterworth, 0, 1000), -45},  {Crossover(kHighPass, kButterworth, 0, 1000), 45},
      {Crossover(kLowPass, kButterworth, 1, 1000), -90},  {Crossover(kHighPass, kButterworth, 1, 1000), 90},
      {Crossover(kLowPass, kLinkwitzRiley, 3, 1000), 180}, {Crossover(kHighPass, kLinkwitzRiley, 3, 1000), 180},
      {Crossover(kLowPass, kButterworth, 3, 1000), -180},  {Crossover(kLowPass, kLinkwitzRiley, 7, 1000), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.design.type << " xover " << c.design.crossoverType << " slope "
                                    << c.design.slope);
    EXPECT_LT(PhaseGap(Phase(c.design)[at], c.degrees), 0.5);
  }
}

TEST(PhaseResponse, BandsFollowTheirTransferFunctions) {
  const double ln2 = std::log(2.0);
  for (double gain : {-12.0, 6.0}) {
    SCOPED_TRACE(gain);
    const double A = std::pow(10.0, gain / 40);
    // Peaking, centred on the grid point nearest its frequency.
    FilterDesign peak;
    peak.type = kPeaking;
    peak.frequency = 1005;
    peak.gain = gain;
    peak.bandwidth = 0.5;
    const double w0 = 2 * kPi * 1000 / 96000;
    const double invQ = 2 * std::sinh(0.5 * ln2 * w0 / std::sin(w0));
    ExpectPhaseOf(peak, 1000, [=](Complex s) {
      return (s * s + s * (A * invQ) + 1.0) / (s * s + s * (invQ / A) + 1.0);
    });
    // Shelves: S and the frequency factor by type and slope.
    const struct {
      int type, slope;
      double S, k;
    } shelves[] = {{kLowShelf, 0, 0.5, 2.0}, {kLowShelf, 1, 1.3, 1.2727272727},
                   {kHighShelf, 0, 0.5, 0.4545454546}, {kHighShelf, 1, 1.3, 0.76923076923}};
    for (const auto& sh : shelves) {
      SCOPED_TRACE(testing::Message() << "shelf " << sh.type << " slope " << sh.slope);
      FilterDesign d;
      d.type = sh.type;
      d.slope = sh.slope;
      d.frequency = 400;
      d.gain = gain;
      const double q = std::sqrt((A + 1 / A) * (1 / sh.S - 1) + 2) * std::sqrt(A);
      if (sh.type == kLowShelf) {
        ExpectPhaseOf(d, 400 * sh.k, [=](Complex s) { return A * (s * s + q * s + A) / (A * s * s + q * s + 1.0); });
      } else {
        ExpectPhaseOf(d, 400 * sh.k, [=](Complex s) { return A * (A * s * s + q * s + 1.0) / (s * s + q * s + A); });
      }
    }
  }
}

TEST(PhaseResponse, FlatFiltersTurnNothing) {
  FilterDesign off;
  off.type = kPeaking;
  off.gain = 6;
  off.inactive = true;
  for (const FilterDesign& d : {off, Crossover(kHighPass, kBessel, 3, 20), Crossover(kLowPass, kBessel, kSlopeOff, 500)}) {
    for (double degrees : Phase(d)) ASSERT_EQ(degrees, 0.0);
  }
}

// The complex path gives the magnitude the dB path gives, so the sum and the
// channel curves cannot disagree.
TEST(PhaseResponse, ComplexResponseCarriesTheMagnitude) {
  for (int slope = 0; slope < kSlopeOff; ++slope) {
    const FilterDesign d = Crossover(kLowPass, kBessel, slope, 2000);
    ComplexResponse h;
    ComputeComplexResponse(d, h);
    Response fromComplex, db;
    MagnitudeDb(h, fromComplex);
    ComputeResponse(d, db);
    for (int i = 0; i < kGridPoints; ++i) ASSERT_NEAR(fromComplex[i], db[i], 1e-9) << "slope " << slope << " at " << i;
  }
}

}  // namespace
}  // namespace filters
