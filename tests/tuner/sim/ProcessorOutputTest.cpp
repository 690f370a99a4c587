// The virtual car's time-domain processor against the tuner's own curves:
// an impulse through each setting, transformed, must give the magnitude and
// phase the tuner draws for the same record.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "tests/tuner/sim/DirectDft.h"
#include "tuner/model/Bytes.h"
#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/ChannelPaths.h"
#include "tuner/sim/VirtualCar.h"

using namespace simtest;

namespace {

constexpr int kChannel = 2;
constexpr int kRow = 6;

struct Setting {
  std::string name;
  std::function<void(std::vector<uint8_t>& record)> apply;
  size_t samples = 8192;  // long enough for the response to die away
};

// Byte offsets in the channel record are written out so that a layout slip
// in the code cannot hide behind them.
void Band(std::vector<uint8_t>& r, int band, int type, int hz, double gainDb, int widthIndex, int slope = 0) {
  uint8_t* b = r.data() + 8 * band;
  bytes::PutI16(b, static_cast<int16_t>(hz));
  bytes::PutI16(b + 2, static_cast<int16_t>(std::lround(gainDb * 10) + 600));
  bytes::PutI16(b + 4, static_cast<int16_t>(widthIndex));
  b[6] = static_cast<uint8_t>(slope);
  b[7] = static_cast<uint8_t>(type);
}

void Crossover(std::vector<uint8_t>& r, bool lowPass, int hz, int type, int slope) {
  uint8_t* c = r.data() + 256 + (lowPass ? 4 : 0);
  bytes::PutI16(c, static_cast<int16_t>(hz));
  c[2] = static_cast<uint8_t>(type);
  c[3] = static_cast<uint8_t>(slope);
}

std::vector<Setting> Settings() {
  std::vector<Setting> table = {
      {"peak +6 dB at 1 kHz", [](auto& r) { Band(r, 17, 0, 1000, 6.0, 27); }},
      {"dip -12 dB at 63 Hz, one octave", [](auto& r) { Band(r, 5, 0, 63, -12.0, 95); }, 32768},
      {"narrow peak +10 dB at 8 kHz", [](auto& r) { Band(r, 26, 0, 8000, 10.0, 5); }},
      {"low shelf +6 dB 6 dB/oct at 100 Hz", [](auto& r) { Band(r, 7, 1, 100, 6.0, 27, 0); }, 32768},
      {"low shelf -8 dB 12 dB/oct at 300 Hz", [](auto& r) { Band(r, 11, 1, 300, -8.0, 27, 1); }},
      {"high shelf -6 dB 12 dB/oct at 8 kHz", [](auto& r) { Band(r, 26, 2, 8000, -6.0, 27, 1); }},
      {"high shelf +4 dB 6 dB/oct at 3 kHz", [](auto& r) { Band(r, 23, 2, 3000, 4.0, 27, 0); }},
      {"delay 10 ms", [](auto& r) { bytes::PutI16(r.data() + 252, 480); }},
      {"inverted", [](auto& r) { r[249] = 1; }},
      {"gain -6 dB", [](auto& r) { bytes::PutI16(r.data() + 250, 54); }},
      {"routing level 40", [](auto& r) { r[264 + kRow] = 40; }},
      {"all at once",
       [](auto& r) {
         Band(r, 17, 0, 1000, 6.0, 27);
         Band(r, 26, 2, 8000, -6.0, 27, 1);
         Crossover(r, false, 80, 0, 3);
         Crossover(r, true, 5000, 2, 5);
         bytes::PutI16(r.data() + 252, 97);
         r[249] = 1;
         r[264 + kRow] = 70;
       },
       32768},
  };
  // Every kind and slope of both crossovers, at 1 kHz so that the grid's
  // whole range meets them.
  static const char* kKinds[] = {"Linkwitz-Riley", "Bessel", "Butterworth"};
  for (int kind = 0; kind < 3; ++kind) {
    for (int slope = 0; slope < 8; ++slope) {
      for (bool lowPass : {false, true}) {
        table.push_back({std::string(kKinds[kind]) + (lowPass ? " low-pass " : " high-pass ") +
                             std::to_string(6 * slope + 6) + " dB/oct",
                         [=](auto& r) { Crossover(r, lowPass, 1000, kind, slope); }});
      }
    }
  }
  return table;
}

class ProcessorOutputTest : public ::testing::Test {
 protected:
  ProcessorOutputTest() : car_(sim::CarDescription::Default(), processor_, 1) {}

  // The factory record with input row kRow alone at 100.
  std::vector<uint8_t> PlainRecord() const {
    std::vector<uint8_t> r = processor_.ChannelRecord(0, kChannel);
    std::memset(r.data() + 264, 0, 16);
    r[264 + kRow] = 100;
    return r;
  }

  // The tuner's complex gain of the record on the grid, from the channel
  // objects as the graph has them.
  static filters::ComplexResponse TunerCurve(const std::vector<uint8_t>& record) {
    std::vector<uint8_t> whole(layout::kChannelRecordSize, 0);
    std::memcpy(whole.data(), record.data(), std::min(record.size(), whole.size()));
    CKTV_OutData out(kChannel);
    out.Apply(whole.data(), false);
    filters::ComplexResponse h;
    filters::ChannelComplex(acoustics::PathOf(out), h);
    for (auto& v : h) v *= out.RoutingLevel(kRow) / 100.0;
    return h;
  }

  void ExpectAgreement(const std::string& name, const std::vector<uint8_t>& record, size_t samples) {
    processor_.SetChannelRecord(0, kChannel, record);
    std::vector<std::vector<double>> inputs(kRow + 1);
    inputs[kRow].assign(samples, 0.0);
    inputs[kRow][0] = 1.0;
    const std::vector<double> y = car_.RenderOutput(kChannel, inputs);
    ASSERT_EQ(y.size(), samples);
    const filters::ComplexResponse expected = TunerCurve(record);
    int compared = 0;
    for (int i = 0; i < filters::kGridPoints; ++i) {
      const double hz = filters::kGridHz[i];
      if (hz < 20.0) continue;
      // Far down a crossover's slope neither model carries a meaningful
      // number (the tuner's own curve is below any signal there).
      if (Db(expected[i]) < -100) continue;
      const std::complex<double> got = DftAt(y, hz, sim::kProcessorRate);
      ASSERT_NEAR(Db(got), Db(expected[i]), 0.1) << name << " at " << hz << " Hz";
      ASSERT_NEAR(PhaseDifference(got, expected[i]), 0.0, 1.0) << name << " at " << hz << " Hz";
      ++compared;
    }
    EXPECT_GT(compared, 80) << name;
  }

  ProcessorSimulator processor_;
  sim::VirtualCar car_;
};

TEST_F(ProcessorOutputTest, TimeDomainMatchesTheTunersCurvesForEverySetting) {
  for (const Setting& s : Settings()) {
    std::vector<uint8_t> record = PlainRecord();
    s.apply(record);
    ExpectAgreement(s.name, record, s.samples);
  }
}

TEST_F(ProcessorOutputTest, MutedOrSilentChannelsAndOtherInputsGiveNothing) {
  struct Case {
    const char* name;
    void (*apply)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"muted", [](auto& r) { r[248] = 0; }},
      {"gain code 0", [](auto& r) { bytes::PutI16(r.data() + 250, 0); }},
      {"input not routed", [](auto& r) { r[264 + kRow] = 0; }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> record = PlainRecord();
    c.apply(record);
    processor_.SetChannelRecord(0, kChannel, record);
    std::vector<std::vector<double>> inputs(kRow + 1);
    inputs[kRow].assign(4096, 0.0);
    inputs[kRow][0] = 1.0;
    const std::vector<double> y = car_.RenderOutput(kChannel, inputs);
    ASSERT_EQ(y.size(), 4096u) << c.name;
    for (double v : y) ASSERT_EQ(v, 0.0) << c.name;
  }
  EXPECT_TRUE(car_.RenderOutput(10, {}).empty());
  EXPECT_TRUE(car_.RenderOutput(-1, {}).empty());
}

TEST_F(ProcessorOutputTest, RoutingMixesTheInputsAtTheirLevels) {
  std::vector<uint8_t> record = PlainRecord();
  record[264 + 0] = 50;
  record[264 + kRow] = 25;
  processor_.SetChannelRecord(0, kChannel, record);
  std::vector<std::vector<double>> inputs(kRow + 1);
  inputs[0] = {1.0, 0.0, 0.0};
  inputs[kRow] = {0.0, 1.0, 0.0};
  inputs[3] = {0.0, 0.0, 1.0};  // not routed
  const std::vector<double> y = car_.RenderOutput(kChannel, inputs);
  ASSERT_EQ(y.size(), 3u);
  EXPECT_NEAR(y[0], 0.5, 1e-12);
  EXPECT_NEAR(y[1], 0.25, 1e-12);
  EXPECT_NEAR(y[2], 0.0, 1e-12);
}

}  // namespace
