#pragma once
// A car for the virtual car to play in: a speaker on each processor output
// (where it sits, what kind it is), the microphone positions around the
// seat, the surfaces that reflect, the background noise and the playback's
// start latency and clock drift. Read from one small JSON file; a default
// car is built in.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace sim {

constexpr int kCarOutputs = 10;

// Metres: x forward, y to the left, z up.
struct Point3 {
  double x = 0, y = 0, z = 0;
};

enum class SpeakerKind { kTweeter, kMidrange, kWoofer, kFullRange, kSubwoofer };

struct CarSpeaker {
  SpeakerKind kind = SpeakerKind::kFullRange;
  Point3 position;
  // Where the speaker rolls off (second order each) and its level at 1 m for
  // a full-scale output, in dB re the capture's full scale. The file may
  // leave them out: the kind's values apply.
  double highPassHz = 0, lowPassHz = 0, sensitivityDb = 0;
};

// A flat surface { p : normal . p = offset } that reflects with gain.
struct CarReflection {
  std::string name;
  Point3 normal;  // unit length
  double offset = 0;
  double gain = 0;
};

struct CarDescription {
  std::string name;
  std::array<std::optional<CarSpeaker>, kCarOutputs> speakers;  // by output; none = nothing connected
  std::vector<Point3> microphones;
  std::vector<CarReflection> reflections;
  double noiseDb = -80;  // RMS of the background noise, dB re full scale
  bool startLatency = true;
  bool clockDrift = true;
  // Fixed values instead of random ones, when the file gives them.
  std::optional<double> startLatencyMs, clockDriftPpm;

  static CarDescription Default();
  // False with a message naming the file and the fault when the file is
  // missing, not JSON or not a car.
  static bool Load(const std::string& path, CarDescription& out, std::string& error);
  static bool Parse(const std::string& text, CarDescription& out, std::string& error);
};

// The kind's name in car files ("tweeter", ...).
const char* SpeakerKindName(SpeakerKind kind);
// The kind's own roll-offs and sensitivity.
CarSpeaker SpeakerOfKind(SpeakerKind kind, const Point3& position);

// The built-in car as its file: what Default() reads.
extern const char* const kDefaultCarJson;

}  // namespace sim
