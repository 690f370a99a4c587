/*
 * Reads a car from JSON into a CarDescription. Parse parses without exceptions, then a Reader
 * walks the object field by field, filling speakers by channel, then microphones, reflections,
 * noise, and the latency and drift switches. It stops at the first fault and writes "where: what"
 * into the caller's error string. Load caps the file size before parsing, and Default parses the
 * built-in text. The kKinds table gives each kind both its name in files and its default roll-offs
 * and sensitivity. out is assigned only after the whole car has been read.
 */
#include "tuner/sim/CarDescription.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "tuner/files/DataFile.h"

namespace sim {

namespace {

using nlohmann::json;

// 1 MiB. Load asks for one byte more, so a file over the cap can be told from one exactly at it.
constexpr size_t kMaxCarFileBytes = 1 << 20;
// Closer than this the 1/r law means nothing.
constexpr double kMinDistance = 0.05;
// Inclusive limits for a fixed startLatency in ms and a fixed clockDrift in ppm.
constexpr double kMaxLatencyMs = 1000, kMaxDriftPpm = 1000;

struct KindRow {
  SpeakerKind kind;
  const char* name;
  double highPassHz, lowPassHz, sensitivityDb;
};
// The row order is also the order of the names in Kind's error: "tweeter, midrange, woofer,
// fullrange, subwoofer".
constexpr KindRow kKinds[] = {
    {SpeakerKind::kTweeter, "tweeter", 2000, 30000, -18}, {SpeakerKind::kMidrange, "midrange", 200, 9000, -20},
    {SpeakerKind::kWoofer, "woofer", 45, 4000, -18},      {SpeakerKind::kFullRange, "fullrange", 70, 18000, -20},
    {SpeakerKind::kSubwoofer, "subwoofer", 22, 400, -14},
};

// A kind missing from the table falls back to the first row.
const KindRow& RowOf(SpeakerKind kind) {
  for (const KindRow& r : kKinds) {
    if (r.kind == kind) return r;
  }
  return kKinds[0];
}

// Each reader leaves error empty on success and names the field otherwise.
struct Reader {
  // The caller's string; every Fail overwrites it.
  std::string& error;

  bool Fail(const std::string& where, const std::string& what) {
    error = where + ": " + what;
    return false;
  }

  // Rejects non-numbers, NaN, infinities and values outside [lo, hi], bounds included. For
  // example, channel 11 gives "speakers[0].channel: must be between 1 and 10".
  bool Number(const json& j, const std::string& where, double lo, double hi, double& out) {
    if (!j.is_number()) return Fail(where, "a number is expected");
    out = j.get<double>();
    if (!std::isfinite(out) || out < lo || out > hi) {
      return Fail(where, "must be between " + Format(lo) + " and " + Format(hi));
    }
    return true;
  }

  // An absent key leaves out unchanged, so whatever it held before (the kind's value, or noiseDb's
  // -80) stands.
  bool OptionalNumber(const json& obj, const char* key, const std::string& where, double lo, double hi, double& out) {
    return !obj.contains(key) || Number(obj[key], where + "." + key, lo, hi, out);
  }

  // Each coordinate must lie within ±100 m, and each is named in an error, for example
  // "microphones[1][2]".
  bool Point(const json& j, const std::string& where, Point3& out) {
    if (!j.is_array() || j.size() != 3) return Fail(where, "three numbers [x, y, z] in metres are expected");
    double v[3];
    for (int i = 0; i < 3; ++i) {
      if (!Number(j[i], where + "[" + std::to_string(i) + "]", -100, 100, v[i])) return false;
    }
    out = {v[0], v[1], v[2]};
    return true;
  }

  // The list of accepted names is built during the scan, and a match returns before the list is
  // complete. A non-string never matches and gets the full list in its error.
  bool Kind(const json& j, const std::string& where, SpeakerKind& out) {
    std::string names;
    for (const KindRow& r : kKinds) {
      if (j.is_string() && j.get<std::string>() == r.name) {
        out = r.kind;
        return true;
      }
      names += names.empty() ? r.name : std::string(", ") + r.name;
    }
    return Fail(where, "one of " + names + " is expected");
  }

  // Checks run in order: channel present, in range and whole, its slot free, then kind and
  // position, then overrides. Channel 3 fills speakers[2], and a second speaker on channel 3 is
  // refused.
  bool Speaker(const json& j, const std::string& where, CarDescription& car) {
    if (!j.is_object()) return Fail(where, "an object is expected");
    double channel = 0;
    if (!j.contains("channel")) return Fail(where, "\"channel\" (1 to 10) is missing");
    if (!Number(j["channel"], where + ".channel", 1, kCarOutputs, channel)) return false;
    // 2.5 passes the range check but is refused here.
    if (channel != std::floor(channel)) return Fail(where + ".channel", "a whole number is expected");
    std::optional<CarSpeaker>& slot = car.speakers[static_cast<int>(channel) - 1];
    if (slot) return Fail(where + ".channel", "channel " + std::to_string(int(channel)) + " has a speaker already");
    SpeakerKind kind;
    Point3 position;
    if (!j.contains("kind")) return Fail(where, "\"kind\" is missing");
    if (!j.contains("position")) return Fail(where, "\"position\" is missing");
    if (!Kind(j["kind"], where + ".kind", kind) || !Point(j["position"], where + ".position", position)) return false;
    // The kind's defaults are filled first, then any values the file gives replace them.
    CarSpeaker s = SpeakerOfKind(kind, position);
    if (!OptionalNumber(j, "highPassHz", where, 1, 40000, s.highPassHz) ||
        !OptionalNumber(j, "lowPassHz", where, 1, 40000, s.lowPassHz) ||
        !OptionalNumber(j, "sensitivityDb", where, -120, 40, s.sensitivityDb)) {
      return false;
    }
    // This is checked after the overrides. A tweeter given only lowPassHz 1500 fails against its
    // default high-pass of 2000.
    if (s.lowPassHz <= s.highPassHz) return Fail(where, "lowPassHz must be above highPassHz");
    slot = s;
    return true;
  }

  // The normal is scaled to unit length, and the offset is divided by the same length, so the
  // plane { p : normal . p = offset } is unchanged. A normal [0,0,2] with offset 1 becomes (0,0,1)
  // with offset 0.5, the plane z = 0.5.
  bool Reflection(const json& j, const std::string& where, CarReflection& out) {
    if (!j.is_object()) return Fail(where, "an object is expected");
    for (const char* key : {"normal", "offset", "gain"}) {
      if (!j.contains(key)) return Fail(where, std::string("\"") + key + "\" is missing");
    }
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(where + ".name", "a text is expected");
      out.name = j["name"].get<std::string>();
    }
    Point3 n;
    if (!Point(j["normal"], where + ".normal", n)) return false;
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A normal shorter than 1e-9 is treated as zero and cannot be scaled.
    if (length < 1e-9) return Fail(where + ".normal", "must not be zero");
    out.normal = {n.x / length, n.y / length, n.z / length};
    if (!Number(j["offset"], where + ".offset", -100, 100, out.offset) ||
        !Number(j["gain"], where + ".gain", -1, 1, out.gain)) {
      return false;
    }
    out.offset /= length;
    return true;
  }

  // "startLatency": true / false, or a fixed value in its unit.
  bool Switch(const json& obj, const char* key, double limitLo, double limitHi, bool& on,
              std::optional<double>& fixed) {
    // An absent key keeps the defaults. A boolean sets on and leaves fixed empty. A number in
    // range sets on and fixes the value. Errors name the bare key.
    if (!obj.contains(key)) return true;
    const json& j = obj[key];
    if (j.is_boolean()) {
      on = j.get<bool>();
      return true;
    }
    double v;
    // This test comes before Number so that a string or object gets this message rather than "a
    // number is expected".
    if (!j.is_number()) return Fail(key, "true, false or a number is expected");
    if (!Number(j, key, limitLo, limitHi, v)) return false;
    on = true;
    fixed = v;
    return true;
  }

  // Chained checks stop at the first failure. Distances runs last, once every speaker and
  // microphone position is known.
  bool Car(const json& j, CarDescription& car) {
    if (!j.is_object()) return Fail("car", "a JSON object is expected");
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail("name", "a text is expected");
      car.name = j["name"].get<std::string>();
    }
    if (!j.contains("speakers") || !j["speakers"].is_array() || j["speakers"].empty()) {
      return Fail("speakers", "a list of at least one speaker is expected");
    }
    for (size_t i = 0; i < j["speakers"].size(); ++i) {
      if (!Speaker(j["speakers"][i], "speakers[" + std::to_string(i) + "]", car)) return false;
    }
    if (!j.contains("microphones") || !j["microphones"].is_array() || j["microphones"].empty()) {
      return Fail("microphones", "a list of at least one position is expected");
    }
    for (size_t i = 0; i < j["microphones"].size(); ++i) {
      Point3 p;
      if (!Point(j["microphones"][i], "microphones[" + std::to_string(i) + "]", p)) return false;
      car.microphones.push_back(p);
    }
    if (j.contains("reflections")) {
      if (!j["reflections"].is_array()) return Fail("reflections", "a list is expected");
      for (size_t i = 0; i < j["reflections"].size(); ++i) {
        CarReflection r;
        if (!Reflection(j["reflections"][i], "reflections[" + std::to_string(i) + "]", r)) return false;
        car.reflections.push_back(r);
      }
    }
    return OptionalNumber(j, "noiseDb", "car", -200, 0, car.noiseDb) &&
           Switch(j, "startLatency", 0, kMaxLatencyMs, car.startLatency, car.startLatencyMs) &&
           Switch(j, "clockDrift", -kMaxDriftPpm, kMaxDriftPpm, car.clockDrift, car.clockDriftPpm) && Distances(car);
  }

  // Every connected speaker is checked against every microphone, and the first pair under
  // kMinDistance fails, for example "the speaker of channel 2 is within 5 cm of microphone 1".
  bool Distances(const CarDescription& car) {
    for (int o = 0; o < kCarOutputs; ++o) {
      if (!car.speakers[o]) continue;
      for (size_t m = 0; m < car.microphones.size(); ++m) {
        const Point3 &a = car.speakers[o]->position, &b = car.microphones[m];
        if (std::hypot(a.x - b.x, a.y - b.y, a.z - b.z) < kMinDistance) {
          return Fail("speakers", "the speaker of channel " + std::to_string(o + 1) + " is within 5 cm of microphone " +
                                      std::to_string(m + 1));
        }
      }
    }
    return true;
  }

  // std::to_string gives six decimals. Trailing zeros and then a bare point are removed:
  // 40000.000000 becomes "40000", -0.500000 becomes "-0.5" and 0.000000 becomes "0".
  static std::string Format(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

}  // namespace

const char* SpeakerKindName(SpeakerKind kind) { return RowOf(kind).name; }

// The returned speaker carries the kind's high-pass, low-pass and sensitivity from kKinds.
CarSpeaker SpeakerOfKind(SpeakerKind kind, const Point3& position) {
  const KindRow& r = RowOf(kind);
  CarSpeaker s;
  s.kind = kind;
  s.position = position;
  s.highPassHz = r.highPassHz;
  s.lowPassHz = r.lowPassHz;
  s.sensitivityDb = r.sensitivityDb;
  return s;
}

// The car is built in a local, so out keeps its old contents on any failure. error is cleared only
// on success.
bool CarDescription::Parse(const std::string& text, CarDescription& out, std::string& error) {
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not a JSON text";
    return false;
  }
  CarDescription car;
  Reader reader{error};
  if (!reader.Car(j, car)) return false;
  out = std::move(car);
  error.clear();
  return true;
}

// A read failure, an oversize file and a bad car each give their own message with the path. A
// parse error is kept behind the prefix.
bool CarDescription::Load(const std::string& path, CarDescription& out, std::string& error) {
  const std::optional<std::vector<uint8_t>> bytes = datafile::ReadRegular(path, kMaxCarFileBytes + 1);
  if (!bytes) {
    error = "cannot read the car file " + path;
    return false;
  }
  if (bytes->size() > kMaxCarFileBytes) {
    error = "the car file " + path + " is too large";
    return false;
  }
  if (!Parse(std::string(bytes->begin(), bytes->end()), out, error)) {
    error = "the car file " + path + " is not a car: " + error;
    return false;
  }
  return true;
}

// The built-in text goes through the same reader and limits as a file; Parse's result is not
// checked.
CarDescription CarDescription::Default() {
  CarDescription car;
  std::string error;
  Parse(kDefaultCarJson, car, error);
  return car;
}

}  // namespace sim
