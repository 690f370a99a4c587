// tunerctl eq export, import and fit against the simulator: each change is
// read back from the simulated processor's memory by a later run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/tuner/cli/TunerctlRun.h"
#include "tests/tuner/equaliser/SyntheticMeasurements.h"

namespace {

struct TextFile {
  std::string path;
  TextFile(const char* name, const std::string& text) : path(TempPath(name)) { std::ofstream(path) << text; }
  ~TextFile() { std::remove(path.c_str()); }
};

bool Has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

}  // namespace

TEST(TunerctlEq, ImportExportAndImportAgainOnAnotherChannel) {
  SimulatedProcessor p("eq.sim");
  const TextFile filters("eq-import.txt",
                         "Filter Settings file\n"
                         "Preamp: -6.5 dB\n"
                         "Filter 1: ON PK Fc 4000 Hz Gain -3.5 dB Q 2\n"
                         "Filter 2: ON LSC Fc 60 Hz Gain 24 dB Q 0.7\n"
                         "Filter 3: ON PEQ Fc 800.4 Hz Gain 2.25 dB Q 5.8\n");
  const ProgramRun imported = p.Run("eq import 3 " + filters.path);
  ASSERT_EQ(imported.status, 0) << imported.out;
  // Each line to the band whose curve comes closest to the line's; the
  // panel's Q of a peaking band is not the file's (another definition).
  EXPECT_TRUE(Has(imported.out, "Filter 1 -> band 3: PK 4000 Hz -3.5 dB Q 4.112 (curve within 0.00 dB RMS)")) << imported.out;
  EXPECT_TRUE(Has(imported.out, "Filter 2 -> band 1: LSC 52 Hz 17.7 dB 12dB/Oct (curve within 0.57 dB RMS)")) << imported.out;
  EXPECT_TRUE(Has(imported.out, "warning: Filter 2: gain 24.0 dB clamped to 20.0 dB")) << imported.out;
  EXPECT_TRUE(Has(imported.out, "warning: Filter 2: the processor cannot hold this curve; the nearest differs by 0.57 dB RMS"))
      << imported.out;
  EXPECT_TRUE(Has(imported.out, "skipped line 1 (unknown line): Filter Settings file")) << imported.out;
  EXPECT_TRUE(Has(imported.out, "Preamp -6.5 dB: not applied")) << imported.out;

  const nlohmann::json ch3 = p.Channel(2);
  EXPECT_EQ(ch3["eq_mode"], 0);
  EXPECT_EQ(ch3["bands"][1]["frequency"], 800);
  EXPECT_EQ(ch3["bands"][1]["gain_code"], 623);
  EXPECT_EQ(ch3["bands"][2]["frequency"], 4000);
  EXPECT_EQ(ch3["bands"][3]["frequency"], 41) << "the rest flat at the factory frequencies";
  EXPECT_EQ(ch3["bands"][3]["active"], false);

  const std::string expected =
      "Preamp: 0 dB\n"
      "Filter 1: ON LSC Fc 66.2 Hz Gain 17.7 dB Q 0.885\n"
      "Filter 2: ON PK Fc 800 Hz Gain 2.3 dB Q 5.989\n"
      "Filter 3: ON PK Fc 4000 Hz Gain -3.5 dB Q 2.017\n";
  EXPECT_EQ(p.Run("eq export 3").out, expected);
  const std::string saved = TempPath("eq-export.txt");
  ASSERT_EQ(p.Run("eq export 3 " + saved).status, 0);
  ASSERT_EQ(p.Run("eq import 4 " + saved).status, 0);
  std::remove(saved.c_str());
  EXPECT_EQ(p.Channel(3)["bands"], ch3["bands"]);
}

TEST(TunerctlEq, RefusedImportsChangeNothing) {
  SimulatedProcessor p("eq.sim");
  std::string many;
  for (int i = 1; i <= 32; ++i) many += "Filter: ON PK Fc " + std::to_string(i * 300) + " Hz Gain 1 dB Q 1\n";
  const TextFile tooMany("eq-32.txt", many);
  const nlohmann::json before = p.Channel(0);
  const ProgramRun refused = p.Run("eq import 1 " + tooMany.path, true);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(Has(refused.out, "32 filters")) << refused.out;
  EXPECT_EQ(p.Channel(0), before);

  const TextFile empty("eq-empty.txt", "");
  const TextFile comments("eq-comments.txt", "\xEF\xBB\xBF# Room EQ\n# nothing here\n");
  const TextFile lowPassOnly("eq-lp.txt", "Filter 1: ON LP Fc 80 Hz\n");
  for (const TextFile* nothing : {&empty, &comments, &lowPassOnly}) {
    const ProgramRun run = p.Run("eq import 1 " + nothing->path, true);
    EXPECT_EQ(run.status, 1) << nothing->path;
    EXPECT_TRUE(Has(run.out, "nothing imported")) << run.out;
  }
  EXPECT_EQ(p.Channel(0), before);

  EXPECT_EQ(p.Run("eq import 1 /nonexistent/eq.txt").status, 1);
  for (const char* args : {"eq import 11 x.txt", "eq export 0", "eq fit 1 m.txt --max-boost 21", "eq fit 1"}) {
    EXPECT_EQ(p.Run(args).status, 2) << args;
  }
}

TEST(TunerctlEq, GraphicEqCurveIsFittedIntoTheChannel) {
  SimulatedProcessor p("eq.sim");
  const TextFile graphic("eq-graphic.txt", "GraphicEQ: 20 4; 100 4; 200 0; 2000 0; 3000 -6; 4000 0; 20000 0\n");
  const ProgramRun run = p.Run("eq import 5 " + graphic.path);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "GraphicEQ (line 1, 7 points) fitted with the 31 bands")) << run.out;
  int cuts = 0;
  const nlohmann::json ch5 = p.Channel(4);
  for (const nlohmann::json& band : ch5["bands"]) {
    if (band["active"].get<bool>() && band["frequency"] > 2000 && band["frequency"] < 4000) cuts += band["gain_db"] < 0;
  }
  EXPECT_GE(cuts, 1) << "the dip at 3 kHz";
}

TEST(TunerctlEq, FitReachesTheAimAndTheProcessor) {
  SimulatedProcessor p("eq.sim");
  std::string text = "* made-up measurement\n";
  for (const eq::ResponsePoint& pt : synthetic::InverseOf(synthetic::TenKnownBands(), 78.0)) {
    text += std::to_string(pt.hz) + "\t" + std::to_string(pt.db) + "\t0\n";
  }
  const TextFile measurement("eq-measured.txt", text);
  const ProgramRun fit = p.Run("eq fit 2 " + measurement.path + " --max-boost 12");
  ASSERT_EQ(fit.status, 0) << fit.out;
  double rms = 99;
  const size_t after = fit.out.find("after:  RMS ");
  ASSERT_NE(after, std::string::npos) << fit.out;
  std::sscanf(fit.out.c_str() + after, "after:  RMS %lf", &rms);
  EXPECT_LE(rms, 0.5) << fit.out;

  const nlohmann::json ch2 = p.Channel(1);
  EXPECT_EQ(ch2["eq_mode"], 0);
  int active = 0;
  for (const nlohmann::json& band : ch2["bands"]) {
    active += band["active"].get<bool>() ? 1 : 0;
    EXPECT_LE(band["gain_db"].get<double>(), 12.0);
  }
  EXPECT_GE(active, 10);

  const TextFile target("eq-target.txt", "20 70\n20000 70\n");
  const TextFile shortOne("eq-short.txt", "100 80\n110 81\n");
  EXPECT_EQ(p.Run("eq fit 2 " + measurement.path + " --target " + target.path).status, 0);
  const ProgramRun narrow = p.Run("eq fit 2 " + shortOne.path, true);
  EXPECT_EQ(narrow.status, 1);
  EXPECT_TRUE(Has(narrow.out, "covers too little")) << narrow.out;
}

// Filters below a tweeter's high-pass are imported with a warning; fitting
// over an equaliser that is not flat is warned of; the fit's own options.
TEST(TunerctlEq, GuardRailsAndTheFitsOptions) {
  SimulatedProcessor p("eq.sim");
  ASSERT_EQ(p.Run("type reset empty").status, 0);
  ASSERT_EQ(p.Run("type set 1 1").status, 0) << "a tweeter, high-passed at 2.2 kHz";
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "Filter: ON PK Fc " + std::to_string(500 + i * 75) + " Hz Gain -3 dB Q 2\n";
  const TextFile filters("eq-nine.txt", nine);
  const ProgramRun imported = p.Run("eq import 1 " + filters.path);
  ASSERT_EQ(imported.status, 0) << imported.out;
  EXPECT_TRUE(Has(imported.out, "warning: bands 1, 2, 3, 4, 5, 6, 7, 8, 9 (500 - 1100 Hz) lie outside the channel's pass band 2200 - "))
      << imported.out;

  std::string text;
  for (const eq::ResponsePoint& pt : synthetic::InverseOf(synthetic::TenKnownBands(), 78.0)) {
    text += std::to_string(pt.hz) + "\t" + std::to_string(pt.db) + "\n";
  }
  const TextFile measurement("eq-measured.txt", text);
  const ProgramRun overImport = p.Run("eq fit 1 " + measurement.path);
  ASSERT_EQ(overImport.status, 0) << overImport.out;
  EXPECT_TRUE(Has(overImport.out, "warning: the channel's equaliser was not flat")) << overImport.out;
  EXPECT_TRUE(Has(overImport.out, "fitted 2245")) << overImport.out;
  EXPECT_FALSE(Has(overImport.out, "outside the channel's pass band")) << overImport.out;

  const ProgramRun shaped =
      p.Run("eq fit 2 " + measurement.path + " --tilt -0.5 --bass-shelf 100 4 --headroom 3 --bands 8 --max-boost 3");
  ASSERT_EQ(shaped.status, 0) << shaped.out;
  EXPECT_TRUE(Has(shaped.out, "target tilt -0.5 dB/octave + bass shelf 4.0 dB below 100 Hz at ")) << shaped.out;
  EXPECT_FALSE(Has(shaped.out, "not flat")) << shaped.out;
  int active = 0;
  const nlohmann::json ch2 = p.Channel(1);
  for (const nlohmann::json& band : ch2["bands"]) {
    active += band["active"].get<bool>() ? 1 : 0;
    EXPECT_LE(band["gain_db"].get<double>(), 3.0);
  }
  EXPECT_GE(active, 1);
  EXPECT_LE(active, 8);
  for (const char* args : {" --bass-shelf 100", " --bass-shelf 0 6", " --bass-shelf 100 40", " --bands 0", " --bands 32", " --headroom -1"}) {
    EXPECT_EQ(p.Run("eq fit 2 " + measurement.path + args).status, 2) << args;
  }
}
