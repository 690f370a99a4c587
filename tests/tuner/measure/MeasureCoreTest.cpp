// The measurement maths on signals made here: the signal's timeline, the
// deconvolution of known paths, the capture checks, calibration, smoothing
// and averaging, the analyser and the files.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/measure/Analyser.h"
#include "tuner/measure/Calibration.h"
#include "tuner/measure/CaptureCheck.h"
#include "tuner/measure/Fft.h"
#include "tuner/measure/FrequencyResponse.h"
#include "tuner/measure/MeasurementFiles.h"
#include "tuner/measure/PinkNoise.h"
#include "tuner/measure/Pi.h"
#include "tuner/measure/SweepAnalysis.h"

namespace {

using measure::kPi;
constexpr int kRate = 48000;

measure::SweepSettings ShortSweep() { return {kRate, 1.0, -12.0}; }

// signal delayed by `seconds` (a fraction of a sample too), scaled by gain,
// as a circular shift in the frequency domain, `extra` seconds longer.
std::vector<float> Delayed(const std::vector<float>& signal, double seconds, double gain, double extra = 0.5) {
  const int n = measure::FastFftSize(static_cast<int>(signal.size() + extra * kRate));
  measure::RealFft fft(n);
  std::vector<std::complex<double>> spectrum;
  fft.Forward(signal.data(), static_cast<int>(signal.size()), spectrum);
  for (size_t k = 0; k < spectrum.size(); ++k) spectrum[k] *= std::polar(gain, -2 * kPi * k * seconds * kRate / n);
  std::vector<double> out;
  fft.Inverse(spectrum, out);
  return std::vector<float>(out.begin(), out.begin() + static_cast<long>(signal.size() + extra * kRate));
}

std::vector<float> Sum(std::vector<float> a, const std::vector<float>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
  return a;
}

TEST(MeasureCoreTest, SignalFollowsItsTimeline) {
  const measure::StereoSignal s = measure::MakeMeasurementSignal({kRate, 2.0, -6.0});
  const double amplitude = std::pow(10.0, -6.0 / 20);
  ASSERT_EQ(s.left.size(), size_t((0.75 + 2.0 + 1.0) * kRate));
  ASSERT_EQ(s.right.size(), s.left.size());
  const auto peak = [](const std::vector<float>& x, double from, double to) {
    float p = 0;
    for (size_t i = size_t(from * kRate); i < size_t(to * kRate); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
  };
  struct Span {
    const std::vector<float>* channel;
    double from, to;
    bool sounding;
  } spans[] = {{&s.right, 0, 0.25, false}, {&s.right, 0.251, 0.349, true}, {&s.right, 0.35, 3.75, false},
               {&s.left, 0, 0.75, false},  {&s.left, 0.8, 2.74, true},     {&s.left, 2.75, 3.75, false}};
  for (const Span& span : spans) {
    EXPECT_NEAR(peak(*span.channel, span.from, span.to), span.sounding ? amplitude : 0.0, 1e-3) << span.from;
  }
  // Faded in from nothing, 50 ms on the sweep and 1 ms on the reference.
  EXPECT_EQ(s.left[size_t(0.75 * kRate)], 0.0f);
  EXPECT_LT(peak(s.left, 0.75, 0.76), 0.2 * amplitude);
  EXPECT_EQ(s.right[size_t(0.25 * kRate)], 0.0f);
  // The sweep's first half-cycle: 20 Hz at its start.
  const double lc = 2.0 / std::log(1000.0);
  const double x = std::sin(2 * kPi * 20 * lc * (std::exp(1.0 / lc) - 1)) * amplitude;
  EXPECT_NEAR(s.left[size_t(1.75 * kRate)], x, 1e-5);
}

TEST(MeasureCoreTest, RecoversDelayAndLevelOfKnownPaths) {
  measure::SweepAnalyser analyser(ShortSweep());
  const measure::StereoSignal& s = analyser.Signal();
  // Any latency, the channel a fraction of a sample or a millisecond late,
  // at half the level.
  struct Case {
    double latency, channelLate;
  } cases[] = {{0.0, 0.0}, {0.1234567, 2.5 / kRate}, {0.29, 1e-3}, {0.004, -0.3e-3}};
  std::vector<double> bias;
  for (const Case& c : cases) {
    const std::vector<float> capture = Sum(Delayed(s.right, c.latency, 0.3), Delayed(s.left, c.latency + c.channelLate, 0.5));
    measure::SweepMeasurement m;
    std::string error;
    ASSERT_TRUE(analyser.Analyse(capture, m, error)) << error;
    bias.push_back(m.arrivalSeconds - c.channelLate);
    EXPECT_NEAR(bias.back() * 1e6, 0, 21) << c.latency;  // within a sample even alone
    const measure::Spectrum spectrum =
        measure::SpectrumOf(m.impulse, kRate, {m.DirectInImpulse(), 0});
    const measure::FrequencyResponse r = measure::Smoothed(spectrum, measure::FractionalOctave(0));
    for (size_t k = 0; k < r.hz.size(); ++k) {
      if (r.hz[k] < 30 || r.hz[k] > 18000) continue;
      ASSERT_NEAR(r.db[k], 20 * std::log10(0.5), 0.15) << r.hz[k];
      // The phase after the direct sound's delay: flat, but for what a
      // delay error within half a sample turns.
      ASSERT_NEAR(r.degrees[k], 0.0, 1.0 + 360 * r.hz[k] * 10e-6) << r.hz[k];
    }
  }
  // Between measurements, what is left is the same for all.
  for (double b : bias) EXPECT_NEAR(b * 1e6, bias[0] * 1e6, 1.0);
}

TEST(MeasureCoreTest, BadCapturesAreRefusedWithAMessage) {
  measure::SweepAnalyser analyser(ShortSweep());
  const measure::StereoSignal& s = analyser.Signal();
  const std::vector<float> good = Sum(Delayed(s.right, 0.01, 0.3), Delayed(s.left, 0.01, 0.5));
  std::vector<float> clipped = good;
  for (float& x : clipped) x = std::clamp(x * 8, -1.0f, 1.0f);
  std::vector<float> silence(good.size());
  for (size_t i = 0; i < silence.size(); ++i) silence[i] = 1e-5f * std::sin(i * 0.7f);
  const std::vector<float> cut(good.begin(), good.begin() + good.size() / 2);
  std::vector<float> noReference = Delayed(s.left, 0.01, 0.5);
  const struct {
    const char* name;
    const std::vector<float>* capture;
    const char* message;
  } cases[] = {{"clipped", &clipped, "clipped"},
               {"silence", &silence, "nothing was heard"},
               {"cut short", &cut, "cut short"},
               {"no reference", &noReference, "timing reference was not heard"}};
  for (const auto& c : cases) {
    measure::SweepMeasurement m;
    std::string error;
    EXPECT_FALSE(analyser.Analyse(*c.capture, m, error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
  measure::PinkNoise noise(-20, 3);
  const std::vector<float> burst = noise.Next(kRate / 2);
  EXPECT_EQ(measure::LevelProblem(burst), "");
  std::vector<float> loud = burst, quiet = burst;
  for (float& x : loud) x = std::clamp(x * 30, -1.0f, 1.0f);
  for (float& x : quiet) x *= 1e-3f;
  EXPECT_NE(measure::LevelProblem(loud).find("too loud"), std::string::npos);
  EXPECT_NE(measure::LevelProblem(quiet).find("too quiet"), std::string::npos);
}

TEST(MeasureCoreTest, CalibrationShelfShowsUpExactly) {
  measure::Calibration calibration;
  std::string error;
  // A maker's file: its sensitivity line, a title, then +3 dB above 10 kHz.
  ASSERT_TRUE(measure::ParseCalibration("\"Sens Factor =-1.23dB, SERNO: 7001234\"\nFreq(Hz) dB\n"
                                        "10 0\n9999 0\n10001 3.0\n24000 3.0\n",
                                        calibration, error))
      << error;
  EXPECT_TRUE(calibration.degrees.empty());
  measure::Spectrum flat;
  for (int k = 0; k <= 2400; ++k) {
    flat.hz.push_back(k * 10.0);
    flat.values.push_back(std::polar(0.25, 0.1));
  }
  measure::Spectrum corrected = flat;
  measure::ApplyCalibration(calibration, corrected);
  const measure::FrequencyResponse before = measure::Smoothed(flat, measure::FractionalOctave(0));
  const measure::FrequencyResponse after = measure::Smoothed(corrected, measure::FractionalOctave(0));
  for (size_t k = 1; k < after.hz.size(); ++k) {
    const double expected = after.hz[k] >= 10001 ? -3.0 : (after.hz[k] <= 9999 ? 0.0 : after.db[k] - before.db[k]);
    ASSERT_NEAR(after.db[k] - before.db[k], expected, 1e-9) << after.hz[k];
    ASSERT_NEAR(after.degrees[k], before.degrees[k], 1e-9);
  }
  // With a phase column, the phase is taken out too.
  ASSERT_TRUE(measure::ParseCalibration("20\t0\t0\n20000\t0\t-90\n", calibration, error));
  ASSERT_EQ(calibration.degrees.size(), 2u);
  measure::Spectrum at20k{{20000}, {1.0}};
  measure::ApplyCalibration(calibration, at20k);
  EXPECT_NEAR(std::arg(at20k.values[0]) * 180 / kPi, 90, 1e-9);
  for (const char* wrong : {"", "Freq dB\nhello world\n", "100 0\n50 1\n", "100 0\n200 abc\n"}) {
    EXPECT_FALSE(measure::ParseCalibration(wrong, calibration, error)) << wrong;
    EXPECT_NE(error.find("not a microphone calibration"), std::string::npos) << error;
  }
}

TEST(MeasureCoreTest, SmoothingGridAndPowerAverage) {
  measure::Spectrum a, b;
  for (int k = 0; k <= 24000; ++k) {
    a.hz.push_back(k);
    b.hz.push_back(k);
    a.values.push_back(1.0);
    b.values.push_back(k % 2 ? 0.0 : 1.0);  // a comb
  }
  // Power average of 0 dB and nothing is half the power.
  measure::Spectrum silent{a.hz, std::vector<std::complex<double>>(a.hz.size())};
  const measure::FrequencyResponse avg = measure::Smoothed(measure::PowerAverage({a, silent}), measure::FractionalOctave(0));
  EXPECT_NEAR(avg.db[1000], -3.0103, 1e-3);
  EXPECT_TRUE(measure::PowerAverage({a, measure::Spectrum{{1, 2}, {1.0, 1.0}}}).hz.empty());
  // Smoothing a comb gives its mean power, wherever the window spans many teeth.
  for (const auto& width : {measure::FractionalOctave(3), measure::FractionalOctave(48), measure::VariableSmoothing()}) {
    const measure::GridResponse grid = measure::OnGrid(measure::Smoothed(b, width));
    for (int i = 0; i < filters::kGridPoints; ++i) {
      if (filters::kGridHz[i] > 5000) EXPECT_NEAR(grid.db[i], -3.01, 0.1) << filters::kGridHz[i];
    }
  }
  EXPECT_NEAR(measure::VariableSmoothing()(50), 1.0 / 48, 1e-12);
  EXPECT_NEAR(measure::VariableSmoothing()(15000), 1.0 / 3, 1e-12);
}

TEST(MeasureCoreTest, AnalyserReadsASineAndPinkNoise) {
  for (int bands : {3, 6, 12}) {
    measure::Analyser analyser({kRate, bands, 8192, 1});
    std::vector<float> sine(8192);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = std::sin(2 * kPi * 1000 * i / kRate);
    analyser.AddFrame(sine.data());
    const std::vector<double> levels = analyser.LevelsDb();
    const size_t at1k = std::find(analyser.CentresHz().begin(), analyser.CentresHz().end(), 1000.0) - analyser.CentresHz().begin();
    ASSERT_LT(at1k, levels.size());
    EXPECT_NEAR(levels[at1k], 0.0, 0.1) << bands;
    EXPECT_LT(levels[at1k + 2], -30) << bands;
  }
  // Pink noise: its level as asked, and equal power in every octave.
  measure::PinkNoise noise(-20, 9);
  measure::Analyser octaves({kRate, 1, 8192, 64});
  std::vector<float> all;
  for (int frame = 0; frame < 200; ++frame) {
    const std::vector<float> block = noise.Next(8192);
    octaves.AddFrame(block.data());
    all.insert(all.end(), block.begin(), block.end());
  }
  EXPECT_NEAR(measure::LevelsOf(all).rmsDbfs, -20, 0.3);
  const std::vector<double> levels = octaves.LevelsDb();
  for (size_t band = 1; band < levels.size(); ++band) {
    EXPECT_NEAR(levels[band], levels[5], 1.0) << octaves.CentresHz()[band] << " Hz";
  }
}

TEST(MeasureCoreTest, FilesRoundTrip) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "measure-core-test";
  std::filesystem::create_directories(dir);
  const std::vector<double> ir = {0.0, 1.5, -0.25, 1e-6};
  ASSERT_TRUE(measure::WriteImpulseWav((dir / "a.wav").string(), ir, 44100));
  std::vector<double> back;
  int rate = 0;
  std::string error;
  ASSERT_TRUE(measure::ReadImpulseWav((dir / "a.wav").string(), back, rate, error)) << error;
  EXPECT_EQ(rate, 44100);
  ASSERT_EQ(back.size(), ir.size());
  for (size_t i = 0; i < ir.size(); ++i) EXPECT_NEAR(back[i], ir[i], 1e-7);
  std::ofstream(dir / "b.wav") << "RIFF but not really";
  EXPECT_FALSE(measure::ReadImpulseWav((dir / "b.wav").string(), back, rate, error));
  const measure::FrequencyResponse r{{10, 1000, 20000, 30000}, {-1.5, 0, 2.25, 9}, {10, -20, 170, 0}};
  ASSERT_TRUE(measure::WriteResponseText((dir / "r.txt").string(), r, 10, 24000, "CH1\nsecond line"));
  std::ifstream in(dir / "r.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.rfind("* CH1\n* second line\n", 0), 0u) << text;
  const eq::ResponseText parsed = eq::ParseResponseText(text);
  ASSERT_TRUE(parsed.Ok()) << parsed.error;
  ASSERT_EQ(parsed.points.size(), 3u);
  EXPECT_DOUBLE_EQ(parsed.points[2].db, 2.25);
  EXPECT_DOUBLE_EQ(*parsed.points[2].degrees, 170);
  std::filesystem::remove_all(dir);
}

}  // namespace
