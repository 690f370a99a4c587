// Car files: the car that ships, and clear errors for files that are not a car.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/tuner/sim/CarFixture.h"
#include "tuner/sim/AcousticPath.h"

namespace {

TEST(CarDescriptionTest, TheDefaultCarSeatsItsSpeakersAroundTheDriver) {
  const sim::CarDescription car = sim::CarDescription::Default();
  int speakers = 0;
  for (const auto& s : car.speakers) {
    if (!s) continue;
    ++speakers;
    const double d = sim::Distance(s->position, car.microphones.at(0));
    EXPECT_GE(d, 0.6);
    EXPECT_LE(d, 1.8);
  }
  EXPECT_GE(speakers, 6);
  EXPECT_EQ(car.microphones.size(), 5u);
  EXPECT_FALSE(car.reflections.empty());
  EXPECT_TRUE(car.startLatency && car.clockDrift);
  EXPECT_EQ(car.speakers[0]->kind, sim::SpeakerKind::kTweeter);
  EXPECT_EQ(car.speakers[9]->kind, sim::SpeakerKind::kSubwoofer);
}

TEST(CarDescriptionTest, TheShippedFileIsTheDefaultCar) {
  sim::CarDescription loaded;
  std::string error;
  ASSERT_TRUE(sim::CarDescription::Load(DEFAULT_CAR_FILE, loaded, error)) << error;
  const sim::CarDescription builtIn = sim::CarDescription::Default();
  EXPECT_EQ(loaded.name, builtIn.name);
  ASSERT_EQ(loaded.microphones.size(), builtIn.microphones.size());
  for (int o = 0; o < sim::kCarOutputs; ++o) {
    ASSERT_EQ(loaded.speakers[o].has_value(), builtIn.speakers[o].has_value());
    if (loaded.speakers[o]) EXPECT_EQ(loaded.speakers[o]->position.x, builtIn.speakers[o]->position.x);
  }
}

TEST(CarDescriptionTest, OptionalValuesOverrideTheKindAndFixTheRandomOnes) {
  sim::CarDescription car;
  std::string error;
  ASSERT_TRUE(sim::CarDescription::Parse(R"({ "speakers": [ { "channel": 4, "kind": "tweeter", "position": [1, 0, 0],
      "highPassHz": 3000, "sensitivityDb": -3 } ], "microphones": [[0, 0, 0]],
      "startLatency": 120, "clockDrift": -40 })",
                                         car, error))
      << error;
  ASSERT_TRUE(car.speakers[3]);
  EXPECT_EQ(car.speakers[3]->highPassHz, 3000);
  EXPECT_EQ(car.speakers[3]->lowPassHz, sim::SpeakerOfKind(sim::SpeakerKind::kTweeter, {}).lowPassHz);
  EXPECT_EQ(car.speakers[3]->sensitivityDb, -3);
  EXPECT_FALSE(car.speakers[0]);
  EXPECT_EQ(car.startLatencyMs, 120);
  EXPECT_EQ(car.clockDriftPpm, -40);
}

TEST(CarDescriptionTest, AFileThatIsNotACarIsAClearError) {
  const std::string mic = R"("microphones": [[0, 0, 0]])";
  const std::string tweeter = R"({ "channel": 1, "kind": "tweeter", "position": [1, 0, 0] })";
  const std::string speakers = R"("speakers": [)" + tweeter + "]";
  // A text, and the part of the error that must name the fault.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{ \"speakers\": [", "not a JSON text"},
      {"[1, 2]", "a JSON object"},
      {"{" + mic + "}", "speakers"},
      {"{" + speakers + "}", "microphones"},
      {R"({"speakers": [{ "channel": 11, "kind": "tweeter", "position": [1, 0, 0] }], )" + mic + "}",
       "speakers[0].channel"},
      {R"({"speakers": [)" + tweeter + "," + tweeter + "], " + mic + "}", "has a speaker already"},
      {R"({"speakers": [{ "channel": 1, "kind": "horn", "position": [1, 0, 0] }], )" + mic + "}",
       "speakers[0].kind: one of tweeter"},
      {R"({"speakers": [{ "channel": 1, "kind": "woofer", "position": [1, 0] }], )" + mic + "}",
       "speakers[0].position"},
      {R"({"speakers": [{ "channel": 1, "kind": "woofer", "position": [0, 0, 0.01] }], )" + mic + "}", "within 5 cm"},
      {R"({"speakers": [{ "channel": 1, "kind": "woofer", "position": [1, 0, 0], "lowPassHz": 20 }], )" + mic + "}",
       "lowPassHz must be above"},
      {"{" + speakers + ", " + mic + R"(, "reflections": [{ "normal": [0, 0, 0], "offset": 1, "gain": 0.5 }]})",
       "reflections[0].normal"},
      {"{" + speakers + ", " + mic + R"(, "reflections": [{ "normal": [0, 0, 1], "offset": 1 }]})",
       "\"gain\" is missing"},
      {"{" + speakers + ", " + mic + R"(, "noiseDb": "loud"})", "car.noiseDb"},
      {"{" + speakers + ", " + mic + R"(, "startLatency": "soon"})", "startLatency"},
      {"{" + speakers + ", " + mic + R"(, "clockDrift": 5000})", "clockDrift"},
  };
  for (const auto& [text, message] : cases) {
    sim::CarDescription car = sim::CarDescription::Default();
    std::string error;
    EXPECT_FALSE(sim::CarDescription::Parse(text, car, error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << "error: " << error << "\nexpected: " << message;
    EXPECT_EQ(car.microphones.size(), 5u) << "a failed parse keeps the car it was given";
  }
}

TEST(CarDescriptionTest, LoadNamesTheFileThatFailed) {
  sim::CarDescription car;
  std::string error;
  EXPECT_FALSE(sim::CarDescription::Load("/nonexistent/car.json", car, error));
  EXPECT_NE(error.find("/nonexistent/car.json"), std::string::npos) << error;

  const std::string path = ::testing::TempDir() + "broken-car.json";
  std::ofstream(path) << "{ \"speakers\": 3 }";
  EXPECT_FALSE(sim::CarDescription::Load(path, car, error));
  EXPECT_NE(error.find("broken-car.json is not a car: speakers"), std::string::npos) << error;
  EXPECT_FALSE(sim::CarDescription::Load(::testing::TempDir(), car, error)) << "a folder is no car";
  std::remove(path.c_str());
}

}  // namespace
