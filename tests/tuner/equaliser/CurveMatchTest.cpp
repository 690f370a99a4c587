// The same curve on both sides of a filter text: each band exported is
// checked against the cookbook curve of the line written for it, each line
// imported against the curve of the band chosen for it. The cookbook curves
// are computed here from the published formulas (biquads at 96 kHz, their
// magnitude in the sin^2(w/2) form), not by the code under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tuner/equaliser/EqImport.h"
#include "tuner/equaliser/FilterText.h"
#include "tuner/equaliser/TextNumbers.h"

namespace {

using eq::BandCodes;

constexpr double kPi = 3.14159265358979323846;  // M_PI is not standard C++ (mingw lacks it)

struct Coefficients {
  double b0, b1, b2, a0, a1, a2;
};

// Peaking and shelving filters with A = 10^(gain/40), w0 = 2 pi f / 96000,
// alpha = sin(w0) / (2 Q).
Coefficients Cookbook(const std::string& kind, double hz, double gainDb, double q) {
  const double A = std::pow(10.0, gainDb / 40), w0 = 2 * kPi * hz / 96000, c = std::cos(w0);
  const double alpha = std::sin(w0) / (2 * q), s = 2 * std::sqrt(A) * alpha;
  if (kind == "PK") return {1 + alpha * A, -2 * c, 1 - alpha * A, 1 + alpha / A, -2 * c, 1 - alpha / A};
  if (kind == "LSC") {
    return {A * ((A + 1) - (A - 1) * c + s), 2 * A * ((A - 1) - (A + 1) * c), A * ((A + 1) - (A - 1) * c - s),
            (A + 1) + (A - 1) * c + s, -2 * ((A - 1) + (A + 1) * c), (A + 1) + (A - 1) * c - s};
  }
  return {A * ((A + 1) + (A - 1) * c + s), -2 * A * ((A - 1) + (A + 1) * c), A * ((A + 1) + (A - 1) * c - s),
          (A + 1) - (A - 1) * c + s, 2 * ((A - 1) - (A + 1) * c), (A + 1) - (A - 1) * c - s};
}

double Power(double x0, double x1, double x2, double phi) {
  return std::pow(x0 + x1 + x2, 2) - 4 * (x0 * x1 + 4 * x0 * x2 + x1 * x2) * phi + 16 * x0 * x2 * phi * phi;
}

filters::Response CookbookCurve(const std::string& kind, double hz, double gainDb, double q) {
  const Coefficients k = Cookbook(kind, hz, gainDb, q);
  filters::Response out{};
  for (int i = 0; i < filters::kGridPoints; ++i) {
    const double phi = std::pow(std::sin(kPi * filters::kGridHz[i] / 96000), 2);
    out[i] = 10 * std::log10(Power(k.b0, k.b1, k.b2, phi) / Power(k.a0, k.a1, k.a2, phi));
  }
  return out;
}

filters::Response TunerCurve(const BandCodes& band) {
  eq::EqualiserCodes one = eq::FlatEqualiser();
  one[0] = band;
  return eq::EqualiserResponse(one);
}

double Rms(const filters::Response& a, const filters::Response& b) {
  double squares = 0;
  for (int i = 0; i < filters::kGridPoints; ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(squares / filters::kGridPoints);
}

std::string Line(const char* kind, double hz, double gainDb, double q) {
  char text[128];
  std::snprintf(text, sizeof text, "Filter 1: ON %s Fc %g Hz Gain %g dB Q %g\n", kind, hz, gainDb, q);
  return text;
}

}  // namespace

TEST(CurveMatch, ExportedLineDrawsTheBandsCurve) {
  std::vector<BandCodes> bands;
  for (int hz : {20, 63, 1000, 6299, 20000}) {
    for (int gain : {0, 170, 400}) {
      for (int width : {4, 27, 95, 295}) bands.push_back({filters::kPeaking, hz, gain, width, 0});
      for (int type : {filters::kLowShelf, filters::kHighShelf}) {
        for (int slope : {0, 1}) bands.push_back({type, hz, gain, 27, slope});
      }
    }
  }
  for (const BandCodes& band : bands) {
    eq::EqualiserCodes codes = eq::FlatEqualiser();
    codes[0] = band;
    const std::string text = eq::FormatFilterText(codes);
    char kind[8] = {};
    double hz = 0, gain = 0, q = 0;
    ASSERT_EQ(std::sscanf(text.c_str(), "Preamp: 0 dB\nFilter 1: ON %7s Fc %lf Hz Gain %lf dB Q %lf", kind, &hz, &gain, &q), 4)
        << text;
    EXPECT_STREQ(kind, band.type == filters::kPeaking ? "PK" : band.type == filters::kLowShelf ? "LSC" : "HSC");
    EXPECT_DOUBLE_EQ(gain, band.GainDb());
    // A peaking line may keep the band's own frequency where that draws
    // within 0.1 dB of the curve centred on its grid point.
    EXPECT_LE(Rms(CookbookCurve(kind, hz, gain, q), TunerCurve(band)), 0.1) << text;
  }
}

TEST(CurveMatch, ImportedBandDrawsTheLinesCurve) {
  struct Case {
    const char* kind;
    std::vector<double> hz, gains, qs;
  };
  const Case cases[] = {
      {"PK", {30, 125, 1000, 5000, 16000}, {-12, -3, 4, 15}, {0.3, 0.7, 1.414, 3, 7}},
      {"LSC", {50, 200, 3000}, {-6, -3, 3, 6}, {0.5, 0.7071, 0.8}},
      {"HSC", {1000, 3000, 10000}, {-6, -3, 3, 6}, {0.5, 0.7071, 0.8}},
  };
  for (const Case& c : cases) {
    for (double hz : c.hz) {
      for (double gain : c.gains) {
        for (double q : c.qs) {
          const std::string line = Line(c.kind, hz, gain, q);
          const eq::EqImport imported = eq::MapFilters(eq::ParseFilterText(line).filters);
          ASSERT_EQ(imported.mapped.size(), 1u) << line;
          const BandCodes& band = imported.bands[0];
          const double rms = Rms(CookbookCurve(c.kind, hz, gain, q), TunerCurve(band));
          EXPECT_LE(rms, 0.5) << line;
          EXPECT_NEAR(imported.mapped[0].rmsDb, rms, 1e-6) << line;
          EXPECT_TRUE(imported.clamped.empty() && imported.unheld.empty()) << line;
          // A peaking shape the processor holds keeps its gain; a shelf's may
          // trade a little where part of its step lies beyond the grid.
          EXPECT_NEAR(band.GainDb(), gain, std::string(c.kind) == "PK" ? 0 : 0.65) << line;
          EXPECT_EQ(std::string(eq::WrittenKind(band.type)), c.kind) << line;
        }
      }
    }
  }
}

TEST(CurveMatch, LinesBeyondTheProcessorGetTheNearestAndAreReported) {
  struct Case {
    std::string line;
    const char* kind;
    double hz, gain, q;
  };
  const Case cases[] = {
      {Line("PK", 1000, 12, 25), "PK", 1000, 12, 25},    // narrower than the Q table
      {Line("PK", 300, -10, 0.08), "PK", 300, -10, 0.08},  // wider than it
      {Line("LSC", 300, 20, 0.6), "LSC", 300, 20, 0.6},    // between the two shelf slopes
      {Line("HSC", 4000, -18, 1.2), "HSC", 4000, -18, 1.2},  // steeper than either
  };
  for (const Case& c : cases) {
    const eq::EqImport imported = eq::MapFilters(eq::ParseFilterText(c.line).filters);
    ASSERT_EQ(imported.mapped.size(), 1u) << c.line;
    EXPECT_TRUE(imported.clamped.empty()) << c.line;
    ASSERT_EQ(imported.unheld.size(), 1u) << c.line;
    EXPECT_NE(imported.unheld[0].find("Filter 1: the processor cannot hold this curve; the nearest differs by "),
              std::string::npos)
        << imported.unheld[0];
    const double rms = Rms(CookbookCurve(c.kind, c.hz, c.gain, c.q), TunerCurve(imported.bands[0]));
    EXPECT_NEAR(imported.mapped[0].rmsDb, rms, 1e-6) << c.line;
    EXPECT_NE(imported.unheld[0].find(eq::FormatFixed(rms, 2) + " dB RMS"), std::string::npos) << imported.unheld[0];
    // Nearest: no code next to the chosen ones comes closer, but for another
    // gain by a hair (the line's gain is kept unless that gains 0.05 dB).
    for (int d : {-1, 1}) {
      BandCodes louder = imported.bands[0];
      louder.gainCode += d;
      EXPECT_GE(Rms(CookbookCurve(c.kind, c.hz, c.gain, c.q), TunerCurve(louder)), rms - 0.05) << c.line;
      BandCodes wider = imported.bands[0];
      wider.bandwidthIndex = std::clamp(wider.bandwidthIndex + d, eq::kMinBandwidthIndex, eq::kMaxBandwidthIndex);
      BandCodes moved = imported.bands[0];
      moved.frequency += d;
      for (const BandCodes& near : {wider, moved}) {
        EXPECT_GE(Rms(CookbookCurve(c.kind, c.hz, c.gain, c.q), TunerCurve(near)), rms - 1e-9) << c.line;
      }
    }
  }
}

// A shelf by slope is the cookbook shelf of S = slope / 12 dB per octave:
// 1 / Q = sqrt((A + 1/A) (1/S - 1) + 2). 6 dB/octave is the processor's own
// gentle shape, 12 its steep one's neighbour.
TEST(CurveMatch, ShelvesGivenBySlopeDrawTheirCookbookCurve) {
  struct Case {
    const char* line;
    const char* kind;
    double hz, gain, slope;
  };
  const Case cases[] = {
      {"Filter 1: ON LS 6dB Fc 60 Hz Gain 7.5 dB", "LSC", 60, 7.5, 0.5},
      {"Filter 1: ON LS 12dB Fc 100 Hz Gain -6 dB", "LSC", 100, -6, 1},
      {"Filter 1: ON HSC 9 dB Fc 5000 Hz Gain 4 dB", "HSC", 5000, 4, 0.75},
  };
  for (const Case& c : cases) {
    const eq::EqImport imported = eq::MapFilters(eq::ParseFilterText(c.line).filters);
    ASSERT_EQ(imported.mapped.size(), 1u) << c.line;
    const double A = std::pow(10.0, c.gain / 40);
    const double q = 1 / std::sqrt((A + 1 / A) * (1 / c.slope - 1) + 2);
    const double rms = Rms(CookbookCurve(c.kind, c.hz, c.gain, q), TunerCurve(imported.bands[0]));
    EXPECT_LE(rms, 0.5) << c.line;
    EXPECT_NEAR(imported.mapped[0].rmsDb, rms, 1e-6) << c.line;
    EXPECT_TRUE(imported.clamped.empty() && imported.unheld.empty()) << c.line;
  }
  EXPECT_EQ(eq::MapFilters(eq::ParseFilterText(cases[0].line).filters).bands[0].slope, 0) << "the 6 dB/octave shape";
}

// Qs no program means (a needle, a flat step) are brought in and told, and
// still give a finite curve.
TEST(CurveMatch, AbsurdQsAreBroughtIntoRange) {
  for (const char* line : {"Filter 1: ON PK Fc 1000 Hz Gain 6 dB Q 1e-300", "Filter 1: ON HSC Fc 1000 Hz Gain 6 dB Q 1e300"}) {
    const eq::EqImport imported = eq::MapFilters(eq::ParseFilterText(line).filters);
    ASSERT_EQ(imported.mapped.size(), 1u) << line;
    ASSERT_FALSE(imported.clamped.empty()) << line;
    EXPECT_NE(imported.clamped[0].find("Filter 1: Q "), std::string::npos) << imported.clamped[0];
    EXPECT_TRUE(std::isfinite(imported.mapped[0].rmsDb)) << line;
  }
}
