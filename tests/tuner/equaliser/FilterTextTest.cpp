// Equaliser text: export, the import table of lines and codes, and the round
// trip channel -> text -> another channel through the edit service.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "tuner/equaliser/EqActions.h"
#include "tuner/equaliser/EqImport.h"
#include "tuner/equaliser/FilterText.h"
#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"

namespace {

using eq::BandCodes;

// Parses the text and maps only its filter lines. Skipped lines, the preamp and any GraphicEQ line
// are dropped.
eq::EqImport Import(const std::string& text) { return eq::MapFilters(eq::ParseFilterText(text).filters); }

// The active bands as (frequency, gain code, bandwidth index, type, slope),
// sorted; what the curve depends on: a peaking band's grid point in place of
// its frequency, no width for a shelf.
std::vector<std::tuple<int, int, int, int, int>> ActiveCodes(const eq::EqualiserCodes& bands) {
  std::vector<std::tuple<int, int, int, int, int>> codes;
  for (const BandCodes& b : bands) {
    if (b.IsFlat()) continue;
    const bool peaking = b.type == filters::kPeaking;
    // A peaking band is keyed by its nearest grid index, so a frequency that moves within its grid
    // point still compares equal. A shelf keeps its frequency and gets width 0, since its width is
    // ignored. Sorting then makes band order irrelevant.
    codes.emplace_back(peaking ? filters::NearestGridIndex(b.frequency) : b.frequency, b.gainCode,
                       peaking ? b.bandwidthIndex : 0, b.type, b.slope);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

}  // namespace

// Gain codes step 0.1 dB from 200 at 0 dB: 260 is +6.0 dB, 155 is -4.5 dB and 245 is +4.5 dB. Band
// index 9, at code 200, is flat and left out. Filter numbers are the band index plus one.
TEST(FilterText, ExportListsActiveBandsInBandOrder) {
  eq::EqualiserCodes bands = eq::FlatEqualiser();
  bands[0] = {filters::kLowShelf, 45, 260, 100, 0};
  bands[4] = {filters::kPeaking, 1000, 155, 15, 0};
  bands[7] = {filters::kHighShelf, 8000, 230, 195, 0};
  bands[9] = {filters::kPeaking, 3000, 200, 30, 0};  // 0 dB: off
  bands[12] = {filters::kPeaking, 641, 245, 27, 0};  // drawn on the 648 Hz grid point, within 0.1 dB at 641
  // The 6 dB/octave low shelf is the cookbook shelf S = 0.5 at twice its
  // frequency: Q = 1 / sqrt(A + 1/A + 2); a peaking band of 0.2 octave draws
  // a cookbook bandwidth of 0.4 octave: Q = 1 / (2 sinh(0.2 ln 2)).
  EXPECT_EQ(eq::FormatFilterText(bands),
            "Preamp: 0 dB\n"
            "Filter 1: ON LSC Fc 90 Hz Gain 6.0 dB Q 0.493\n"
            "Filter 5: ON PK Fc 1000 Hz Gain -4.5 dB Q 3.593\n"
            "Filter 8: ON HSC Fc 3636.4 Hz Gain 3.0 dB Q 0.498\n"
            "Filter 13: ON PK Fc 641 Hz Gain 4.5 dB Q 2.234\n");
}

// Each line is parsed alone. When it yields a filter, band 1 holds it and every other band keeps
// its factory codes. Worked gains: -2.04 dB rounds to code 180, +1.5 dB is 215, and 24 dB would be
// 440 but clamps to 400. Fc 62.6 becomes 63.
TEST(FilterText, ImportLines) {
  struct Case {
    const char* line;
    int filters;   // filters read
    int skipped;   // lines skipped
    int type, hz, gainCode;  // band 1 when a filter was read; -1: chosen by the curve
  };
  const Case cases[] = {
      {"Filter: ON PK Fc 1000 Hz Gain -4.5 dB Q 7.2", 1, 0, 0, 1000, 155},
      {"Filter 3: ON PEQ Fc 62.6 Hz Gain 3 dB Q 1.344", 1, 0, 0, 63, 230},
      {"Filter  1: ON  PK       Fc   125.0 Hz  Gain  -2.04 dB  Q  0.99", 1, 0, 0, 125, 180},
      {"Filter 2: ON LS Fc 80 Hz Gain 4 dB", 1, 0, 1, -1, 240},
      {"Filter 2: ON LSC Fc 80 Hz Gain 4 dB Q 0.667", 1, 0, 1, -1, 240},
      {"Filter 9: ON HS Fc 6000 Hz Gain -3 dB Q 0.404", 1, 0, 2, -1, -1},
      {"filter 9: on hsc fc 1.2 kHz gain +1.5 db q 0.8", 1, 0, 2, -1, 215},
      {"Filter: ON PK Fc 500 Hz Gain 2 dB BW Oct 1.05", 1, 0, 0, 500, 220},
      {"Filter: ON Modal Fc 45 Hz Gain -8 dB Q 5.41", 1, 0, 0, 45, 120},
      {"Filter 4: ON PK Fc 250 Hz Gain 24 dB Q 2", 1, 0, 0, 250, 400},   // clamped to +20 dB
      {"Filter 4: ON PK Fc 250 Hz Gain -31 dB Q 2", 1, 0, 0, 250, 0},    // clamped to -20 dB
      {"Filter 4: ON PK Fc 25000 Hz Gain 1 dB Q 40", 1, 0, 0, 20000, -1},  // brought in, then the nearest curve
      {"Filter 10: OFF None", 0, 1},
      {"Filter 5: ON PK Gain 3 dB Q 1", 0, 1},
      {"Filter 5: ON PK Fc 100 Hz Gain 3 dB", 0, 1},  // no Q
      {"Filter 6: ON LS 6dB Fc 50.0 Hz Gain 7.2 dB", 1, 0, 1, -1, -1},
      {"Filter 6: ON HSC 12 dB Fc 4000 Hz Gain -5 dB", 1, 0, 2, -1, -1},
      {"Filter 6: ON LS 0dB Fc 50.0 Hz Gain 7.2 dB", 0, 1},
      {"Room EQ settings", 0, 1},
      {"Preamp: -6.5 dB", 0, 0},
      {"# a comment", 0, 0},
  };
  // Lines that yield no filter are not mapped. An expected value of -1 skips that check.
  for (const Case& c : cases) {
    const eq::FilterText text = eq::ParseFilterText(c.line);
    EXPECT_EQ(static_cast<int>(text.filters.size()), c.filters) << c.line;
    EXPECT_EQ(static_cast<int>(text.skipped.size()), c.skipped) << c.line;
    if (c.filters == 0) continue;
    const eq::EqImport imported = eq::MapFilters(text.filters);
    EXPECT_EQ(imported.bands[0].type, c.type) << c.line;
    if (c.hz >= 0) EXPECT_EQ(imported.bands[0].frequency, c.hz) << c.line;
    if (c.gainCode >= 0) EXPECT_EQ(imported.bands[0].gainCode, c.gainCode) << c.line;
    // The factory band is type 0, the band's factory frequency, gain code 200 (0 dB), bandwidth
    // index 27 and slope 0.
    for (int b = 1; b < layout::kBandCount; ++b) {
      EXPECT_EQ(imported.bands[b], (BandCodes{0, kFactoryBandHz[b], 200, 27, 0})) << c.line << " band " << b + 1;
    }
  }
  // The preamp is read into preampDb. It counts neither as a filter nor as a skipped line.
  EXPECT_EQ(eq::ParseFilterText("Preamp: -6.5 dB").preampDb, -6.5);
  // A clamp is reported with the filter's name, the gain as read and the limit, each to one
  // decimal.
  const eq::EqImport clamped = Import("Filter 4: ON PK Fc 250 Hz Gain 24 dB Q 2");
  ASSERT_EQ(clamped.clamped.size(), 1u);
  EXPECT_EQ(clamped.clamped[0], "Filter 4: gain 24.0 dB clamped to 20.0 dB");
}

// Each unsupported kind gives exactly one skipped line. Its reason names the kind as written, and
// its line number counts from 1.
TEST(FilterText, KindsTheProcessorLacksAreNamedAndSkipped) {
  for (const char* kind : {"HP", "HPQ", "LP", "LPQ", "NO", "AP", "BP"}) {
    const std::string line = std::string("Filter 7: ON ") + kind + " Fc 80 Hz Q 0.7";
    const eq::FilterText text = eq::ParseFilterText(line);
    ASSERT_EQ(text.skipped.size(), 1u) << line;
    EXPECT_EQ(text.skipped[0].reason, std::string("a kind the processor does not have: ") + kind);
    EXPECT_EQ(text.skipped[0].line, 1);
  }
}

// Filters written at 4000, 40 and 9000 Hz land in bands by frequency. mapped keeps each filter's
// source name in that same order.
TEST(FilterText, SortsByFrequencyAndRefusesMoreThan31Filters) {
  const eq::EqImport sorted = Import(
      "Filter 1: ON PK Fc 4000 Hz Gain 1 dB Q 2\n"
      "Filter 2: ON PK Fc 40 Hz Gain 2 dB Q 2\n"
      "Filter 3: ON HSC Fc 9000 Hz Gain 3 dB Q 0.7\n");
  ASSERT_FALSE(sorted.refused);
  EXPECT_EQ(sorted.bands[0].frequency, 40);
  EXPECT_EQ(sorted.bands[1].frequency, 4000);
  EXPECT_EQ(sorted.bands[2].type, filters::kHighShelf);
  ASSERT_EQ(sorted.mapped.size(), 3u);
  EXPECT_EQ(sorted.mapped[0].name, "Filter 2");
  EXPECT_EQ(eq::DescribeBand(sorted.mapped[0].codes), "PK 40 Hz 2.0 dB Q 3.997");
  EXPECT_EQ(eq::DescribeBand(sorted.mapped[2].codes).substr(0, 4), "HSC ");
  EXPECT_NE(eq::DescribeBand(sorted.mapped[2].codes).find(" 3.0 dB 12dB/Oct"), std::string::npos);

  // Thirty-two filters is one more than the 31 allowed. The whole import is refused and every band
  // stays flat; the first 31 are not kept.
  std::string many;
  for (int i = 1; i <= 32; ++i) many += "Filter " + std::to_string(i) + ": ON PK Fc " + std::to_string(i * 100) + " Hz Gain 1 dB Q 1\n";
  const eq::EqImport refused = Import(many);
  EXPECT_TRUE(refused.refused);
  EXPECT_NE(refused.error.find("32 filters"), std::string::npos) << refused.error;
  EXPECT_EQ(refused.bands, eq::FlatEqualiser());
}

// Channel 0 gets six bands on every fifth band index, 0 to 25, each set as type, frequency, Q,
// then gain. Band 3 gets a gain and is then switched off, so the export leaves it out.
TEST(FilterText, RoundTripGivesTheSameCurveOnAnotherChannel) {
  CKTV_Data model;
  {
    edits::ChannelEdits e(model, false);
    const std::vector<BandCodes> set = {{0, 32, 320, 60, 0},  {1, 70, 150, 27, 0},   {0, 640, 162, 4, 0},
                                        {0, 641, 245, 295, 0}, {2, 9000, 260, 120, 0}, {0, 15000, 199, 88, 0}};
    for (size_t b = 0; b < set.size(); ++b) {
      const int band = static_cast<int>(b) * 5;
      e.SetBandType(0, band, set[b].type);
      e.SetBandFrequency(0, band, set[b].frequency);
      e.SetBandQ(0, band, set[b].bandwidthIndex);
      e.SetBandGain(0, band, set[b].gainCode);
    }
    e.SetBandGain(0, 3, 300);
    e.SetBandOff(0, 3, 1);  // switched off by hand: not exported
  }
  // The destination is linked to CH5 and in GEQ mode.
  model.Groups().SetGroup(4, 2);
  model.Out(2).SetEqMode(1, false);
  model.Out(4).SetEqMode(1, false);

  const std::string text = eq::FormatFilterText(eq::ReadEqualiser(model.Out(0)));
  const eq::FilterText parsed = eq::ParseFilterText(text);
  EXPECT_TRUE(parsed.skipped.empty());
  ASSERT_EQ(parsed.filters.size(), 6u) << text;
  const eq::EqImport imported = eq::MapFilters(parsed.filters);
  // Every exported value must map back with no clamp and no curve the processor cannot hold.
  EXPECT_TRUE(imported.clamped.empty() && imported.unheld.empty());

  std::vector<int> before;
  // The before-change hook records each channel touched. Setting channel 2 must also touch its
  // linked channel 4, in that order.
  edits::ChannelEdits e(model, true);
  e.SetBeforeChange([&](int ch) { before.push_back(ch); });
  e.SetEqualiser(2, imported.bands);
  EXPECT_EQ(before, (std::vector<int>{2, 4})) << "one action on the link group";
  EXPECT_TRUE(e.Report().Has(edits::kAllBands));

  // Exact codes are not required, because ActiveCodes ignores where a peaking band sits inside its
  // grid point and ignores a shelf's width. The summed filter response must still match at every
  // grid point within 1e-6.
  EXPECT_EQ(ActiveCodes(eq::ReadEqualiser(model.Out(2))), ActiveCodes(eq::ReadEqualiser(model.Out(0))));
  for (int ch : {2, 4}) {
    EXPECT_EQ(model.Out(ch).EqMode(), 0);
    EXPECT_TRUE(model.Out(ch).IsPending(CKTV_OutData::kPendChannel));
    EXPECT_TRUE(model.Out(ch).Band(0).IsPending());
    for (int i = 0; i < filters::kGridPoints; ++i) {
      ASSERT_NEAR(model.Out(ch).Filters().SumAt(i), model.Out(0).Filters().SumAt(i), 1e-6) << "CH" << ch + 1 << " point " << i;
    }
  }
  // Band 30 is not among the imported bands, yet it must hold its factory frequency. So
  // SetEqualiser writes all bands, as kAllBands in the report suggests.
  EXPECT_EQ(model.Out(2).Band(30).Frequency(), kFactoryBandHz[30]);
}

// Each text must give a refused plan with flat bands and a summary that states why. The texts are
// empty or hold only comments or a byte-order mark, hold only unsupported kinds, mix filter lines
// with a GraphicEQ line, or hold GraphicEQ points that do not increase, do not parse or number
// fewer than two.
TEST(FilterText, AnImportThatFindsNothingUsableIsRefused) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "no filter the processor can hold"},
      {"\xEF\xBB\xBF", "no filter the processor can hold"},
      {"# a comment\n\n# another\n", "no filter the processor can hold"},
      {"Preamp: -3 dB\nFilter 1: ON HP Fc 30 Hz\nFilter 2: ON NO Fc 50 Hz\n", "skipped line 2 (a kind the processor does not have: HP)"},
      {"GraphicEQ: 20 -1; 1000 0\nFilter: ON PK Fc 100 Hz Gain 3 dB Q 1\n", "both filter lines and a GraphicEQ line"},
      {"GraphicEQ: 20 -1; 10 0; 1000 2\n", "skipped line 1 (point 2 (10 0): the frequency does not increase)"},
      {"GraphicEQ: 20 -1; 100 loud\n", "point 2 (100 loud) is not a frequency and a gain"},
      {"GraphicEQ: 1000 -1\n", "fewer than two points"},
  };
  for (const Case& c : cases) {
    const eq::ImportPlan plan = eq::PlanImport(c.text);
    EXPECT_TRUE(plan.mapped.refused) << c.text;
    EXPECT_EQ(plan.mapped.bands, eq::FlatEqualiser()) << c.text;
    std::string summary;
    for (const std::string& line : eq::ImportSummary(plan)) summary += line + "\n";
    EXPECT_NE(summary.find(c.error), std::string::npos) << c.text << " -> " << summary;
  }
  const eq::ImportPlan marked = eq::PlanImport("\xEF\xBB\xBF" "Filter 1: ON PK Fc 100 Hz Gain 3 dB Q 1\n");
  EXPECT_FALSE(marked.mapped.refused);
  EXPECT_TRUE(marked.text.skipped.empty()) << "the byte-order mark is not part of the first line";
}

TEST(FilterText, GraphicEqCurveIsFittedWithTheBands) {
  // A curve as headphone-equaliser databases publish it: 1/24 octave steps,
  // a bass shelf-like rise, a broad dip and a narrower peak.
  const auto curve = [](double hz) {
    // The first term is a 6 dB rise below about 120 Hz, worth 3 dB at 120 Hz. Next is a -5 dB dip
    // at 2.5 kHz, down to -5/e ≈ -1.8 dB one octave away. Last is a +3 dB peak at 8 kHz that falls
    // to 1/e of its height a third of an octave away. The whole curve is shifted down 2.5 dB.
    return 6 / (1 + std::pow(hz / 120, 2)) - 5 * std::exp(-std::pow(std::log2(hz / 2500), 2)) +
           3 * std::exp(-std::pow(std::log2(hz / 8000) * 3, 2)) - 2.5;
  };
  std::string text = "Preamp: -6 dB\nGraphicEQ: ";
  std::vector<eq::ResponsePoint> points;
  for (double hz = 20; hz <= 20000; hz *= std::pow(2.0, 1.0 / 24)) {
    text += eq::FormatFixed(hz, 1) + " " + eq::FormatFixed(curve(hz), 2) + "; ";
  }
  const eq::ImportPlan plan = eq::PlanImport(text);
  ASSERT_FALSE(plan.mapped.refused) << plan.mapped.error;
  ASSERT_TRUE(plan.graphic.has_value());
  EXPECT_LE(plan.graphic->after.rmsDb, 0.5);
  int active = 0;
  for (const BandCodes& b : plan.mapped.bands) active += b.IsFlat() ? 0 : 1;
  EXPECT_GE(active, 3);

  // The bands' own sum against the curve, its level left out.
  const filters::Response sum = eq::EqualiserResponse(plan.mapped.bands);
  // The bands carry no overall level, so the mean offset from the curve is removed first. The rms
  // of what remains over the grid must be at most 0.5 dB.
  double mean = 0;
  for (int i = 0; i < filters::kGridPoints; ++i) mean += sum[i] - curve(filters::kGridHz[i]);
  mean /= filters::kGridPoints;
  double squares = 0;
  for (int i = 0; i < filters::kGridPoints; ++i) squares += std::pow(sum[i] - curve(filters::kGridHz[i]) - mean, 2);
  EXPECT_LE(std::sqrt(squares / filters::kGridPoints), 0.5);
  std::string summary;
  for (const std::string& line : eq::ImportSummary(plan)) summary += line + "\n";
  EXPECT_NE(summary.find("GraphicEQ (line 2, "), std::string::npos) << summary;
  EXPECT_NE(summary.find("Preamp -6.0 dB: not applied"), std::string::npos) << summary;
}

TEST(FilterText, NumbersInEveryLocalesFormat) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<double> hz, gainDb, q;  // of the filters read, in text order
  };
  const Case cases[] = {
      {"decimal commas: a point groups thousands", "Filter 1: ON PK Fc 1.000 Hz Gain -3,5 dB Q 1,41\n", {1000}, {-3.5}, {1.41}},
      {"the whole file decides, not the line",
       "Filter 1: ON PK Fc 2.500 Hz Gain 3 dB Q 2\nFilter 2: ON PK Fc 100 Hz Gain -2,5 dB Q 0,7\n",
       {2500, 100}, {3, -2.5}, {2, 0.7}},
      {"both marks", "Filter 1: ON PK Fc 1.000,5 Hz Gain -3,50 dB Q 4,000\n", {1000.5}, {-3.5}, {4}},
      {"decimal points: a comma groups thousands", "Filter 1: ON PK Fc 12,500 Hz Gain -3.5 dB Q 1.41\n", {12500}, {-3.5}, {1.41}},
      {"decimal points: 1.000 is one", "Filter 1: ON PK Fc 1.000 Hz Gain -3.5 dB Q 1.41\n", {1}, {-3.5}, {1.41}},
      {"no-break space (UTF-8)", "Filter 1: ON PK Fc 1\xC2\xA0" "000 Hz Gain -3,5 dB Q 1,41\n", {1000}, {-3.5}, {1.41}},
      {"narrow no-break space", "Filter 1: ON PK Fc 12\xE2\x80\xAF" "500,0 Hz Gain 2 dB Q 1\n", {12500}, {2}, {1}},
      {"no-break space (Latin-1)", "Filter 1: ON PK Fc 1\xA0" "000,0 Hz Gain -3,5 dB Q 1,41\n", {1000}, {-3.5}, {1.41}},
      {"mixed marks: a number that tells keeps its own", "Filter 1: ON PK Fc 1.000 Hz Gain 2,25 dB Q 1.41\n", {1}, {2.25}, {1.41}},
  };
  for (const Case& c : cases) {
    const eq::FilterText text = eq::ParseFilterText(c.text);
    EXPECT_TRUE(text.skipped.empty()) << c.name << ": " << (text.skipped.empty() ? "" : text.skipped[0].reason);
    ASSERT_EQ(text.filters.size(), c.hz.size()) << c.name;
    for (size_t i = 0; i < c.hz.size(); ++i) {
      EXPECT_DOUBLE_EQ(text.filters[i].frequency, c.hz[i]) << c.name;
      EXPECT_DOUBLE_EQ(text.filters[i].gainDb, c.gainDb[i]) << c.name;
      ASSERT_TRUE(text.filters[i].q.has_value()) << c.name;
      EXPECT_DOUBLE_EQ(*text.filters[i].q, c.q[i]) << c.name;
    }
  }
  // The same rule covers the preamp and GraphicEQ points: the commas make "1.000" and "20.000"
  // thousands.
  const eq::FilterText graphic = eq::ParseFilterText("Preamp: -6,5 dB\nGraphicEQ: 20 -3,5; 1.000 -2,0; 20.000 0,5\n");
  EXPECT_EQ(graphic.preampDb, -6.5);
  ASSERT_TRUE(graphic.graphic.has_value());
  ASSERT_EQ(graphic.graphic->points.size(), 3u);
  EXPECT_EQ(graphic.graphic->points[1].hz, 1000);
  EXPECT_EQ(graphic.graphic->points[2].hz, 20000);
}

// A filter-settings export as a measurement program in a German locale
// writes it: every filter line imports.
TEST(FilterText, ARealExportWithDecimalCommasImportsEveryFilter) {
  const std::string text =
      "Filter Settings file\n"
      "\n"
      "Dated: 14.12.2026 10:15:00\n"
      "\n"
      "Notes:Fahrerseite\n"
      "\n"
      "Equaliser: Generic\n"
      "Filter  1: ON  PK       Fc   1.000 Hz  Gain  -3,50 dB  Q  4,000\n"
      "Filter  2: ON  PK       Fc   63,50 Hz  Gain  -7,20 dB  Q  5,120\n"
      "Filter  3: ON  LS 12dB  Fc   80,00 Hz  Gain   4,00 dB\n"
      "Filter  4: ON  PK       Fc  12.500 Hz  Gain   2,10 dB  Q  1,000\n"
      "Filter  5: ON  HS       Fc   8.000 Hz  Gain  -2,00 dB\n"
      "Filter  6: OFF None\n";
  const eq::ImportPlan plan = eq::PlanImport(text);
  ASSERT_FALSE(plan.mapped.refused) << plan.mapped.error;
  ASSERT_EQ(plan.mapped.mapped.size(), 5u);
  std::vector<int> hz;
  for (const eq::MappedFilter& m : plan.mapped.mapped) hz.push_back(m.codes.frequency);
  EXPECT_NEAR(hz[0], 63.5, 1);
  EXPECT_EQ(hz[2], 1000);
  EXPECT_EQ(hz[4], 12500);
  for (const eq::SkippedLine& s : plan.text.skipped) {
    EXPECT_TRUE(s.line <= 7 || s.line == 13) << "line " << s.line << ": " << s.text;
  }
}

TEST(FilterText, MessagesShowControlBytesEscapedAndValuesAsRead) {
  const std::string text =
      "Filter 1: ON \x1b[2J\x1b[31mPK Fc 100 Hz Gain 3 dB Q 1\n"
      "Ring\a\a the bell\n"
      "Filter 2: ON PK Fc 1000 Hz Gain 1e308 dB Q 1\n"
      "Filter 3: ON PK Fc 2000 Hz Gain 3 dB Q 40\n"   // a needle the processor cannot hold: not a clamp
      "C1 \xC2\x9B" "31m and Latin-1 \x9b" "31m\n";
  const eq::ImportPlan plan = eq::PlanImport(text);
  ASSERT_FALSE(plan.mapped.refused) << plan.mapped.error;
  std::string summary;
  for (const std::string& line : eq::ImportSummary(plan)) {
    // No summary line may keep a byte below 0x20 or 0x7F. Such bytes appear as backslash escapes,
    // and values are shown as read, such as 1e+308.
    for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
    summary += line + "\n";
  }
  for (const char* shown :
       {"skipped line 1 (a kind the processor does not have: \\x1b[2J\\x1b[31mPK): Filter 1: ON \\x1b[2J\\x1b[31mPK Fc",
        "skipped line 2 (unknown line): Ring\\a\\a the bell", "C1 \\xc2\\x9b31m and Latin-1 \\x9b31m",
        "warning: Filter 2: gain 1e+308 dB clamped to 20.0 dB", "warning: Filter 3: the processor cannot hold this curve",
        "2 filters mapped, 1 values clamped, 3 lines skipped"}) {
    EXPECT_NE(summary.find(shown), std::string::npos) << shown << "\n" << summary;
  }
  // Multibyte UTF-8 sequences pass through unchanged. Only the tab and the 0x7F byte are escaped
  // here.
  EXPECT_EQ(eq::EscapedText("\xE4\xB8\xAD 20\xC2\xB0" "C\t\x7f"), "\xE4\xB8\xAD 20\xC2\xB0" "C\\t\\x7f") << "UTF-8 kept";
}

// Nine peaking bands from 500 to 1100 Hz, in 75 Hz steps, all lie below the 2200 Hz low edge of
// this context. The warning lists them by band number with their span. The default context, given
// no pass band, gives no such warning.
TEST(FilterText, BandsOutsideTheChannelsPassBandAreWarnedOf) {
  std::string text;
  for (int i = 0; i < 9; ++i) text += "Filter: ON PK Fc " + std::to_string(500 + i * 75) + " Hz Gain -3 dB Q 2\n";
  const eq::ImportPlan plan = eq::PlanImport(text);
  eq::ChannelContext tweeter;
  tweeter.passLowHz = 2200;
  std::string summary;
  for (const std::string& line : eq::ImportSummary(plan, tweeter)) summary += line + "\n";
  EXPECT_NE(summary.find("warning: bands 1, 2, 3, 4, 5, 6, 7, 8, 9 (500 - 1100 Hz) lie outside the channel's pass band "
                         "2200 - 20000 Hz"),
            std::string::npos)
      << summary;
  summary.clear();
  for (const std::string& line : eq::ImportSummary(plan)) summary += line + "\n";
  EXPECT_EQ(summary.find("outside"), std::string::npos) << summary;
}
