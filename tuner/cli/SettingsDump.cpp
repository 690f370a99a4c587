/*
 * Renders the model's settings as either one line of JSON or a readable table, with DumpParts
 * choosing the optional parts: the identification text, the system block with speaker types, and
 * the names of the first N slots. The preset name and all output channels are always included.
 * Channel values come through the CKTV_OutData accessors. Band frequency, gain, width, slope and
 * type are read from the raw channel record through BandView, and a band's active state comes from
 * the output model. Both formats use the same zero-dB offsets for gain codes.
 */
#include "tuner/cli/SettingsDump.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tuner/model/Bytes.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/DelayUnits.h"
#include "tuner/model/DisplayFormat.h"
#include "tuner/model/Names.h"
#include "tuner/model/ValueTables.h"

using namespace layout;

namespace {

// Preset name index 0 is the record being edited; stored slots are numbered from 1, which is why
// the slot lists start at PresetName(1).
constexpr int kCurrentPresetSlot = 0;  // the record being edited

// Keys in the order the README lists them.
using Json = nlohmann::ordered_json;

// A band's gain code counts tenths of a dB from this code. For example, code 565 gives (565 - 600)
// / 10 = -3.5 dB.
constexpr int kZeroDbRecordGain = 600;
// A channel's gain code counts whole dB from this code, so code 54 is shown as -6 dB.
constexpr int kChannelGainZeroDb = 60;
// Indexed by the band record's type byte; NameOr prints "?" for any byte outside 0..2.
constexpr const char* kBandTypes[] = {"peaking", "low shelf", "high shelf"};
constexpr int kPeakingType = 0;

// Six significant digits, as the table shows them; whole values without a
// fraction, so readers keep getting integers where they always did.
Json Number(double v) {
  char text[32];
  // Rounds to six significant digits through text. For example, 1.41421356 becomes "1.41421" and
  // 12.0000001 becomes "12".
  std::snprintf(text, sizeof text, "%.6g", v);
  const double rounded = std::strtod(text, nullptr);
  const double whole = std::nearbyint(rounded);
  // The 1e15 bound keeps the cast to long long well inside its range. A rounded 12.0 is emitted as
  // the integer 12, while -3.5 stays a double.
  if (whole == rounded && std::fabs(whole) < 1e15) return static_cast<long long>(whole);
  return rounded;
}

// Calls item once for each index from 0 to count - 1; a count of 0 or less gives an empty array.
template <typename Fn>
Json JsonArray(int count, Fn item) {
  Json array = Json::array();
  for (int i = 0; i < count; ++i) array.push_back(item(i));
  return array;
}

// Band values as stored in the live record.
struct BandView {
  // Raw values: frequency, gain code and width index are 16-bit fields, while slope and type are
  // single bytes.
  int frequency, gainCode, bandwidthIndex, slope, type;
  double GainDb() const { return (gainCode - kZeroDbRecordGain) / 10.0; }
  // The index is clamped to 0..kQRows-1 before the table lookup, so an index of -3 reads row 0 and
  // one past the end reads the last row.
  double Q() const { return values::QTable()[std::min(std::max(bandwidthIndex, 0), values::kQRows - 1)]; }
};

BandView Band(const CKTV_Data& model, int ch, int b) {
  // Bands lie back to back after the channel record's start, so band b begins b * kBandRecordSize
  // bytes in.
  const uint8_t* rec = model.Image().ChannelRecord(0, ch) + b * kBandRecordSize;
  return {bytes::GetI16(rec + kBandFrequency), bytes::GetI16(rec + kBandGain), bytes::GetI16(rec + kBandWidth),
          rec[kBandSlope], rec[kBandType]};
}

Json CrossoverJson(const CFilter& f) {
  return {{"type", f.CrossoverType()}, {"slope", f.Slope()}, {"frequency", f.Frequency()}};
}

Json BandJson(const CKTV_Data& model, int ch, int b) {
  const BandView v = Band(model, ch, b);
  // Each band carries both its raw codes and their dB and Q values; "active" is the inverse of the
  // output model's IsInactive, not a field of the raw record.
  return {{"frequency", v.frequency},       {"gain_code", v.gainCode}, {"gain_db", Number(v.GainDb())},
          {"bandwidth_index", v.bandwidthIndex}, {"q", Number(v.Q())},    {"type", v.type},
          {"slope", v.slope},               {"active", !model.Out(ch).Band(b).IsInactive()}};
}

Json ChannelJson(const CKTV_Data& model, int ch) {
  const CKTV_OutData& out = model.Out(ch);
  return {{"name", out.Name()},
          {"gain_code", out.Gain()},
          {"gain_db", out.Gain() - kChannelGainZeroDb},
          {"sound_on", out.SoundOn()},
          {"phase", out.Phase()},
          {"delay_code", out.Delay()},
          {"delay_ms", Number(delay::CodeToMs(out.Delay(), false))},
          {"eq_mode", out.EqMode()},
          {"highpass", CrossoverJson(out.HighPass())},
          {"lowpass", CrossoverJson(out.LowPass())},
          {"limiter",
           {{"threshold", out.LimiterThreshold()}, {"attack", out.LimiterAttack()}, {"release", out.LimiterRelease()}}},
          {"routing", JsonArray(kRoutingCount, [&](int i) { return out.RoutingLevel(i); })},
          {"bands", JsonArray(kBandCount, [&](int b) { return BandJson(model, ch, b); })}};
}

// Returns "?" for a negative index or one at or past count, so a corrupt code never indexes past
// the table.
const char* NameOr(const char* const* names, int count, int i) { return i >= 0 && i < count ? names[i] : "?"; }

const char* CrossoverTypeName(int type) {
  return NameOr(values::kCrossoverTypeNames.data(), static_cast<int>(values::kCrossoverTypeNames.size()), type);
}

// A slope code n is (n + 1) x 6 dB/octave: a crossover's 0..7 (8 is off), a
// shelf's 0..1. Empty for a code outside the kind's range.
std::string SlopeText(int code, int codes) {
  constexpr int kStepDbPerOctave = 6;
  // For example, code 3 with 8 codes gives "24 dB/oct", while code 8 gives an empty string.
  return code >= 0 && code < codes ? std::to_string((code + 1) * kStepDbPerOctave) + " dB/oct" : std::string();
}

std::string CrossoverSlopeText(int code) {
  constexpr int kCrossoverSlopes = 8;
  const std::string text = SlopeText(code, kCrossoverSlopes);
  // Code 8, or any code outside 0..7 including a negative one, is shown as "off".
  return text.empty() ? "off" : text;
}

// A peaking band has no slope.
std::string BandSlopeText(const BandView& v) {
  constexpr int kShelfSlopes = 2;
  // For a shelf, code 0 gives "6 dB/oct" and code 1 gives "12 dB/oct". A peaking band, or a shelf
  // code outside 0..1, is shown as "-".
  const std::string text = v.type == kPeakingType ? std::string() : SlopeText(v.slope, kShelfSlopes);
  return text.empty() ? "-" : text;
}

}  // namespace

std::string DumpJson(const CKTV_Data& model, const DumpParts& parts) {
  Json j = Json::object();
  if (parts.identification) j["identification"] = names::ToText(model.Image().IdentificationText());
  // The name and channels keys are always written; identification, system, speaker types and slots
  // are added only when parts asks for them.
  j["name"] = model.PresetName(kCurrentPresetSlot);
  if (parts.system) {
    j["system"] = {{"source", model.Source()},
                   {"master_volume", model.MasterVolume()},
                   {"master_sound", model.MasterSound()},
                   {"control_delay", model.ControlDelay()},
                   {"noise_gate", model.NoiseGate()}};
    j["speaker_types"] = JsonArray(kChannelCount, [&](int i) { return model.SpeakerType(i); });
    j["speaker_type_names"] =
        JsonArray(kChannelCount, [&](int i) { return std::string(values::SpeakerTypeName(model.SpeakerType(i))); });
  }
  // Slot i of the array holds PresetName(i + 1), so slotNames = 3 lists slots 1 to 3.
  if (parts.slotNames > 0) j["slots"] = JsonArray(parts.slotNames, [&](int i) { return model.PresetName(i + 1); });
  j["channels"] = JsonArray(kChannelCount, [&](int ch) { return ChannelJson(model, ch); });
  // Every text is valid UTF-8 by now; the handler only keeps a slip from aborting.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string DumpTable(const CKTV_Data& model, const DumpParts& parts) {
  std::ostringstream t;
  char line[256];
  if (parts.identification) t << "Identification: " << names::ToText(model.Image().IdentificationText()) << "\n";
  t << "Preset: \"" << model.PresetName(kCurrentPresetSlot) << "\"\n";
  if (parts.system) {
    std::snprintf(line, sizeof line, "Source %d, master volume %d, master sound %s, control delay %d, noise gate %d\n",
                  model.Source(), model.MasterVolume(), model.MasterSound() ? "on" : "off", model.ControlDelay(),
                  model.NoiseGate());
    t << line;
  }
  if (parts.slotNames > 0) {
    t << "Slots:";
    for (int s = 1; s <= parts.slotNames; ++s) t << " " << s << "=\"" << model.PresetName(s) << "\"";
    t << "\n";
  }
  // The limiter threshold is formatted with this range and the attack with {0, 106}, and neither
  // is read from the row tables.
  const display::EditRange threshold{0, 360, 0.1, 30.0};
  for (int ch = 0; ch < kChannelCount; ++ch) {
    const CKTV_OutData& out = model.Out(ch);
    // The release code is bounds-checked against kReleaseFactors, and any code outside the table
    // prints as "x0".
    const int release = out.LimiterRelease();
    // Channels are numbered from 1. Gain appears as both its code and its dB value, and a non-zero
    // phase prints as "Pol-". The format ends with "routing" so that the levels appended next
    // follow it on the same line.
    std::snprintf(line, sizeof line,
                  "\nCH%d %s \"%s\": gain %d (%ddB) %s, phase %s, delay %d (%s ms), %s\n"
                  "  high-pass %d Hz %s %s, low-pass %d Hz %s %s\n"
                  "  limiter %s, attack %s, release x%d\n  routing",
                  ch + 1, values::SpeakerTypeName(model.SpeakerType(ch)), out.Name().c_str(), out.Gain(),
                  out.Gain() - kChannelGainZeroDb, out.SoundOn() ? "on" : "muted", out.Phase() ? "Pol-" : "Pol+",
                  out.Delay(), delay::FormatDelay(out.Delay(), delay::kMilliseconds, false).c_str(),
                  out.EqMode() ? "GEQ" : "PEQ", out.HighPass().Frequency(),
                  CrossoverTypeName(out.HighPass().CrossoverType()),
                  CrossoverSlopeText(out.HighPass().Slope()).c_str(), out.LowPass().Frequency(),
                  CrossoverTypeName(out.LowPass().CrossoverType()),
                  CrossoverSlopeText(out.LowPass().Slope()).c_str(), display::Format(display::kThresholdDbu, out.LimiterThreshold(), threshold).c_str(),
                  display::Format(display::kAttack, out.LimiterAttack(), {0, 106}).c_str(),
                  release >= 0 && release < static_cast<int>(values::kReleaseFactors.size()) ? values::kReleaseFactors[release] : 0);
    t << line;
    for (int i = 0; i < static_cast<int>(kRoutingCount); ++i) t << " " << out.RoutingLevel(i);
    t << "\n  band      Hz     dB      Q  type        slope      active\n";
    for (int b = 0; b < kBandCount; ++b) {
      const BandView v = Band(model, ch, b);
      // Bands are numbered from 1, and the "active" column comes from the output model's
      // IsInactive.
      std::snprintf(line, sizeof line, "  %4d %7d %6.1f %6.3f  %-10s  %-9s  %s\n", b + 1, v.frequency, v.GainDb(),
                    v.Q(), NameOr(kBandTypes, 3, v.type), BandSlopeText(v).c_str(),
                    out.Band(b).IsInactive() ? "no" : "yes");
      t << line;
    }
  }
  return t.str();
}
