/*
 * Implements the set and band commands. CLI11 collects the channel, band and KEY VALUE words into
 * a shared ValueArgs. ReadArgs runs as the precheck before connecting: it turns the words into
 * Settings through the row tables, checks the fixed ranges, and returns a usage or refused status.
 * After the read-back, SetValues works under the engine lock: it checks the rules that depend on
 * the channel's present values, applies every setting through a single ChannelEdits in the table's
 * order, waits for the processor to settle, and prints the values read back. Each Setting points
 * into a static row table, so a row's position sets both its apply order and its help order.
 */
#include "tuner/cli/ValueCommands.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tuner/cli/Tunerctl.h"
#include "tuner/filters/FilterResponse.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/DisplayFormat.h"
#include "tuner/model/Globals.h"
#include "tuner/model/SpeakerTypes.h"
#include "tuner/model/ValueTables.h"

namespace cli {
namespace {

constexpr int kChoice = -1;  // a row whose value is a word, not a number
constexpr int kNoBand = -1;
constexpr int kParametric = 0;
// Equal to the number of type names, so any type code at or past it, or below 0, counts as having
// no defined filter type.
constexpr int kUndefinedCrossover = static_cast<int>(values::kCrossoverTypeNames.size());

// A word the user types and the code it stands for.
struct Choice {
  std::string word;
  int code;
};

using Getter = int (*)(const CKTV_OutData& out, int band);
using Setter = void (*)(edits::ChannelEdits& e, int ch, int band, int code);

// One value a command sets: its key, how its text is read (a number in the
// window's unit and range, or one of the choices) and where it lives.
struct ValueRow {
  const char* key;
  const char* help;
  // A number row converts between its shown value and its code through display::ShownValue and
  // display::PositionOf with its range.
  int displayType;  // kChoice, or the window's edit type of the number
  display::EditRange range;
  const char* unit;
  // Used for printing values read back, the help's range ends and out-of-range limits.
  const char* format;  // of the number shown
  // Empty for number rows; a choice row matches these words case-insensitively.
  std::vector<Choice> choices;
  Getter get;
  Setter set;
};

ValueRow NumberRow(const char* key, const char* help, int type, display::EditRange range, const char* unit,
                   const char* format, Getter get, Setter set) {
  return {key, help, type, range, unit, format, {}, get, set};
}

ValueRow ChoiceRow(const char* key, const char* help, std::vector<Choice> choices, Getter get, Setter set) {
  return {key, help, kChoice, {}, "", "", std::move(choices), get, set};
}

// For mute, "on" is code 1 and silences the channel; for bypass, "on" switches the band off.
const std::vector<Choice> kOnOff = {{"on", 1}, {"off", 0}};

std::vector<Choice> CrossoverSlopes() {
  constexpr int kSlopes = 8, kOff = 8, kStepDb = 6;
  std::vector<Choice> slopes;
  // For example, the word "24" stands for code 3 and "48" for code 7; "off" stands for code 8.
  for (int code = 0; code < kSlopes; ++code) slopes.push_back({std::to_string((code + 1) * kStepDb), code});
  slopes.push_back({"off", kOff});
  return slopes;
}

std::vector<Choice> CrossoverTypes() {
  std::vector<Choice> types;
  for (size_t code = 0; code < values::kCrossoverTypeNames.size(); ++code) {
    // A type's code is its position in the names table.
    types.push_back({values::kCrossoverTypeNames[code], static_cast<int>(code)});
  }
  return types;
}

std::vector<Choice> ReleaseFactors() {
  std::vector<Choice> factors;
  for (size_t code = 0; code < values::kReleaseFactors.size(); ++code) {
    // The word is the factor's decimal text and the code is its index, so a release can only take
    // a value from the table.
    factors.push_back({std::to_string(values::kReleaseFactors[code]), static_cast<int>(code)});
  }
  return factors;
}

template <bool kHighPass>
const CFilter& Side(const CKTV_OutData& out) {
  return kHighPass ? out.HighPass() : out.LowPass();
}

// The crossover rows of one side; the types come before the slopes, as a
// slope is taken only under a defined type.
template <bool kHighPass>
ValueRow CrossoverRow(const char* key, const char* help) {
  return NumberRow(
      key, help, display::kCrossoverHz, display::kCrossoverRange, "Hz", "%.0f",
      [](const CKTV_OutData& o, int) { return Side<kHighPass>(o).Frequency(); },
      [](edits::ChannelEdits& e, int ch, int, int hz) {
        e.SetCrossoverFrequency(edits::Surface::kForm, ch, kHighPass, hz);
      });
}
template <bool kHighPass>
ValueRow CrossoverSlopeRow(const char* key, const char* help) {
  return ChoiceRow(
      key, help, CrossoverSlopes(), [](const CKTV_OutData& o, int) { return Side<kHighPass>(o).Slope(); },
      [](edits::ChannelEdits& e, int ch, int, int slope) {
        e.SetCrossoverSlope(edits::Surface::kForm, ch, kHighPass, slope);
      });
}
template <bool kHighPass>
ValueRow CrossoverTypeRow(const char* key, const char* help) {
  return ChoiceRow(
      key, help, CrossoverTypes(), [](const CKTV_OutData& o, int) { return Side<kHighPass>(o).CrossoverType(); },
      [](edits::ChannelEdits& e, int ch, int, int type) {
        e.SetCrossoverType(edits::Surface::kForm, ch, kHighPass, type);
      });
}

// In the order they are applied.
const std::vector<ValueRow>& ChannelRows() {
  // Built once on first use, and the rows' pointers stay valid afterwards. The order places types
  // and slopes before the hp and lp frequencies.
  static const std::vector<ValueRow> rows = {
      NumberRow(
          "gain", "the channel's gain", display::kGainDb, display::kChannelGainRange, "dB", "%.0f",
          [](const CKTV_OutData& o, int) { return o.IsGainSilent() ? 0 : o.Gain(); },
          [](edits::ChannelEdits& e, int ch, int, int code) { e.SetGain(ch, code); }),
      NumberRow(
          "delay", "the channel's delay", display::kDelayMs, display::kDelayRange, "ms", "%.3f",
          [](const CKTV_OutData& o, int) { return o.Delay(); },
          [](edits::ChannelEdits& e, int ch, int, int code) { e.SetDelay(ch, code); }),
      ChoiceRow(
          "mute", "silences the channel", kOnOff, [](const CKTV_OutData& o, int) { return o.SoundOn() ? 0 : 1; },
          [](edits::ChannelEdits& e, int ch, int, int mute) { e.SetSoundOn(ch, mute ? 0 : 1); }),
      ChoiceRow(
          "polarity", "the POL button", {{"normal", 0}, {"inverted", 1}},
          [](const CKTV_OutData& o, int) { return o.Phase(); },
          [](edits::ChannelEdits& e, int ch, int, int phase) { e.SetPhase(ch, phase); }),
      CrossoverTypeRow<true>("hp-type", "the high-pass filter's type"),
      CrossoverSlopeRow<true>("hp-slope", "the high-pass slope in dB/octave, or off"),
      CrossoverTypeRow<false>("lp-type", "the low-pass filter's type"),
      CrossoverSlopeRow<false>("lp-slope", "the low-pass slope in dB/octave, or off"),
      CrossoverRow<true>("hp", "the high-pass frequency, at most the low-pass one"),
      CrossoverRow<false>("lp", "the low-pass frequency, at least the high-pass one"),
      NumberRow(
          "limiter", "the limiter's threshold", display::kThresholdDbu, display::kThresholdRange, "dBu", "%.1f",
          [](const CKTV_OutData& o, int) { return o.LimiterThreshold(); },
          [](edits::ChannelEdits& e, int ch, int, int code) { e.SetLimiterThreshold(ch, code); }),
      NumberRow(
          "attack", "the limiter's attack time", display::kAttack, display::kAttackRange, "ms", "%g",
          [](const CKTV_OutData& o, int) { return o.LimiterAttack(); },
          [](edits::ChannelEdits& e, int ch, int, int code) { e.SetLimiterAttack(ch, code); }),
      ChoiceRow(
          "release", "the limiter's release, times its attack", ReleaseFactors(),
          [](const CKTV_OutData& o, int) { return o.LimiterRelease(); },
          [](edits::ChannelEdits& e, int ch, int, int code) { e.SetLimiterRelease(ch, code); }),
  };
  return rows;
}

const std::vector<ValueRow>& BandRows() {
  // Applied top to bottom, so a band's type is set before its slope and frequency, and bypass
  // comes after gain.
  static const std::vector<ValueRow> rows = {
      ChoiceRow(
          "type", "peaking, or a shelf below or above 2000 Hz",
          {{"peaking", filters::kPeaking}, {"low-shelf", filters::kLowShelf}, {"high-shelf", filters::kHighShelf}},
          [](const CKTV_OutData& o, int b) { return o.Band(b).Type(); },
          [](edits::ChannelEdits& e, int ch, int b, int type) { e.SetBandType(ch, b, type); }),
      ChoiceRow(
          "slope", "a shelf's slope in dB/octave", {{"6", 0}, {"12", 1}},
          [](const CKTV_OutData& o, int b) { return o.Band(b).Slope(); },
          [](edits::ChannelEdits& e, int ch, int b, int slope) { e.SetBandSlope(ch, b, slope); }),
      NumberRow(
          "freq", "the band's frequency", display::kFrequency, display::kBandFrequencyRange, "Hz", "%.0f",
          [](const CKTV_OutData& o, int b) { return o.Band(b).Frequency(); },
          [](edits::ChannelEdits& e, int ch, int b, int hz) { e.SetBandFrequency(ch, b, hz); }),
      NumberRow(
          "q", "the band's Q as the panel shows it", display::kBandQ, display::kBandQRange, "", "%.3f",
          [](const CKTV_OutData& o, int b) { return o.Band(b).BandwidthIndex(); },
          [](edits::ChannelEdits& e, int ch, int b, int index) { e.SetBandQ(ch, b, index); }),
      NumberRow(
          "gain", "the band's gain (0 switches it off)", display::kBandGain, display::kBandGainRange, "dB", "%.1f",
          [](const CKTV_OutData& o, int b) { return o.Band(b).GainCode(); },
          [](edits::ChannelEdits& e, int ch, int b, int code) { e.SetBandGain(ch, b, code); }),
      ChoiceRow(
          "bypass", "the band's BY button", kOnOff, [](const CKTV_OutData& o, int b) { return o.Band(b).IsInactive() ? 1 : 0; },
          [](edits::ChannelEdits& e, int ch, int b, int off) { e.SetBandOff(ch, b, off); }),
  };
  return rows;
}

std::string LowerWord(std::string text) {
  // The cast to unsigned char keeps bytes above 127 out of the negative range that std::tolower
  // does not accept.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Printed(const char* format, double v) {
  char text[48];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// A row with no unit (q) gets no trailing space.
std::string UnitAfter(const ValueRow& row) { return *row.unit ? std::string(" ") + row.unit : std::string(); }

std::string WithUnit(const ValueRow& row, double v) { return Printed(row.format, v) + UnitAfter(row); }

// One value of a command, as the processor's code.
struct Setting {
  const ValueRow* row;
  int code;
};

// What the user asked for, read and checked against the fixed ranges.
struct SettingsText {
  std::vector<Setting> settings;  // in the order given
  std::string error;
  int status = kExitDone;
};

// Returns the first setting with that key; ReadSettings has already refused repeated keys, so
// there is at most one.
const Setting* Find(const std::vector<Setting>& settings, const char* key) {
  for (const Setting& s : settings) {
    if (std::string(s.row->key) == key) return &s;
  }
  return nullptr;
}

bool Given(const std::vector<Setting>& settings, const char* key) { return Find(settings, key) != nullptr; }

// The value the settings give key, or what the channel holds.
int Effective(const std::vector<Setting>& settings, const char* key, int current) {
  const Setting* s = Find(settings, key);
  return s ? s->code : current;
}

const ValueRow& RowOf(const std::vector<ValueRow>& rows, const char* key) {
  // Called only with keys that the given table contains, so the search always finds a row.
  return *std::find_if(rows.begin(), rows.end(), [&](const ValueRow& r) { return std::string(r.key) == key; });
}

// "-6", "-6dB", "80Hz": a decimal number, its unit optional.
std::optional<double> ReadNumber(const std::string& text, const char* unit) {
  // Group 1 is the number and group 2 is whatever follows. The tail must be empty or match the
  // unit regardless of case. For example, "-6dB" for a dB row gives -6, "80hz" gives 80, "1e3" is
  // refused because "e3" is not "Hz", and any tail is refused for q.
  static const std::regex kNumber(R"(([+-]?(?:\d+\.?\d*|\.\d+))(.*))");
  std::smatch m;
  if (!std::regex_match(text, m, kNumber)) return std::nullopt;
  if (!m[2].str().empty() && LowerWord(m[2].str()) != LowerWord(unit)) return std::nullopt;
  const double v = std::strtod(m[1].str().c_str(), nullptr);  // a number too long for a double is infinite
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::string Words(const std::vector<Choice>& choices) {
  std::string text;
  // Joins the words in the table's order, for example "on|off".
  for (const Choice& c : choices) text += (text.empty() ? "" : "|") + LowerWord(c.word);
  return text;
}

std::string Keys(const std::vector<ValueRow>& rows) {
  std::string text;
  for (const ValueRow& r : rows) text += (text.empty() ? "" : ", ") + std::string(r.key);
  return text;
}

std::string OutOfRange(const std::string& where, const ValueRow& row, double v, double low, double high,
                       const char* why = "") {
  char text[256];
  // The value is printed with %g and its unit, and the limits with the row's own format, with the
  // unit only after the upper one.
  std::snprintf(text, sizeof text, tr2("%s %s %s 超出范围: 可设 %s 至 %s%s", "%s %s %s is out of range: allowed %s to %s%s"),
                where.c_str(), row.key, (Printed("%g", v) + UnitAfter(row)).c_str(), Printed(row.format, low).c_str(),
                WithUnit(row, high).c_str(), why);
  return text;
}

// Reads one value; an error and its status when it is no value of the row
// or outside the window's range.
std::optional<Setting> ReadSetting(const ValueRow& row, const std::string& value, const std::string& where,
                                   SettingsText& out) {
  // A word that is not one of the row's choices is a usage error (status 2).
  if (row.displayType == kChoice) {
    for (const Choice& c : row.choices) {
      if (LowerWord(value) == LowerWord(c.word)) return Setting{&row, c.code};
    }
    out.error = std::string(row.key) + tr2(" 取值为 ", " takes ") + Words(row.choices) + ": " + value;
    out.status = kExitUsage;
    return std::nullopt;
  }
  const std::optional<double> v = ReadNumber(value, row.unit);
  if (!v) {
    out.error = std::string(row.key) + tr2(" 取一个数", " takes a number") + (*row.unit ? std::string(" (") + row.unit + ")" : "") +
                ": " + value;
    out.status = kExitUsage;
    return std::nullopt;
  }
  // The two ends of the range may come out in either order once shown, so they are sorted into low
  // and high.
  const double a = display::ShownValue(row.displayType, row.range.minimum, row.range);
  const double b = display::ShownValue(row.displayType, row.range.maximum, row.range);
  const double low = std::min(a, b), high = std::max(a, b);
  if (*v < low || *v > high) {
    out.error = OutOfRange(where, row, *v, low, high);
    // A well-formed value outside the range is refused with status 1 instead of being clamped.
    out.status = kExitRefused;
    return std::nullopt;
  }
  // PositionOf turns the shown value back into the code the processor stores.
  return Setting{&row, display::PositionOf(row.displayType, *v, row.range)};
}

SettingsText ReadSettings(const std::vector<ValueRow>& rows, const std::vector<std::string>& words,
                          const std::string& where) {
  SettingsText out;
  // With an odd number of words, the last word is reported as the one that lacks a value.
  if (words.size() % 2 != 0) {
    out.error = tr2("应为成对的 名称 值: ", "expected KEY VALUE pairs: ") + words.back() + tr2(" 缺少值", " has no value");
    out.status = kExitUsage;
    return out;
  }
  std::set<std::string> seen;
  for (size_t i = 0; i < words.size(); i += 2) {
    // Keys are lowercased, so "GAIN" finds gain, and "gain" and "Gain" count as the same key given
    // twice.
    const std::string key = LowerWord(words[i]);
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ValueRow& r) { return key == r.key; });
    if (row == rows.end()) {
      out.error = tr2("未知的名称 ", "unknown key ") + words[i] + " (" + Keys(rows) + ")";
      out.status = kExitUsage;
      return out;
    }
    if (!seen.insert(key).second) {
      out.error = key + tr2(" 给了两次", " is given twice");
      out.status = kExitUsage;
      return out;
    }
    const std::optional<Setting> s = ReadSetting(*row, words[i + 1], where, out);
    // Reading stops at the first bad pair; out keeps the settings read so far, but its status is
    // no longer kExitDone.
    if (!s) return out;
    out.settings.push_back(*s);
  }
  return out;
}

// ---- the rules that depend on what the channel holds ----

std::string CrossoverRefusal(const CKTV_OutData& out, const std::vector<Setting>& s, const std::string& where) {
  const ValueRow& hpRow = RowOf(ChannelRows(), "hp");
  const ValueRow& lpRow = RowOf(ChannelRows(), "lp");
  // Each side takes the frequency given on the command line, or the channel's present one when
  // none is given.
  const int hp = Effective(s, "hp", out.HighPass().Frequency());
  const int lp = Effective(s, "lp", out.LowPass().Frequency());
  const double lowest = display::kCrossoverRange.minimum, highest = display::kCrossoverRange.maximum;
  // When hp is given and would end above lp, hp is blamed, with lp as its upper limit. Otherwise
  // lp is blamed, with hp as its lower limit. For example, with a present hp of 100, "lp 80" is
  // refused as below 100.
  if (hp > lp && Given(s, "hp")) {
    return OutOfRange(where, hpRow, hp, lowest, lp, tr2(" (不高于低通)", " (at most the low-pass)"));
  }
  if (hp > lp) return OutOfRange(where, lpRow, lp, hp, highest, tr2(" (不低于高通)", " (at least the high-pass)"));
  for (const char* side : {"hp", "lp"}) {
    const bool high = std::string(side) == "hp";
    const int type = Effective(s, high ? "hp-type" : "lp-type",
                               (high ? out.HighPass() : out.LowPass()).CrossoverType());
    // A slope needs the defined type that results from the command and the channel together, so
    // "hp-slope 24" on a channel with no hp type is refused unless hp-type is given too.
    if (Given(s, high ? "hp-slope" : "lp-slope") && (type < 0 || type >= kUndefinedCrossover)) {
      return where + " " + side + tr2("-slope 需要滤波器类型: 同时给出 ", "-slope needs a filter type: give ") + side +
             tr2("-type", "-type too");
    }
  }
  return {};
}

std::string BandRefusal(const CKTV_OutData& out, int b, const std::vector<Setting>& s, const std::string& where) {
  const CFilter& band = out.Band(b);
  const bool shapeGiven = Given(s, "freq") || Given(s, "q") || Given(s, "type") || Given(s, "slope");
  // In GEQ mode only gain and bypass may change; a frequency, Q, type or slope is refused.
  if (out.EqMode() != kParametric && shapeGiven) {
    return where + tr2(": 图示均衡模式下频段的频率、Q 和类型固定 (tunerctl eq mode CH peq)",
                       ": in GEQ mode the bands keep their frequencies, Qs and types (tunerctl eq mode CH peq)");
  }
  // The processor holds a bypassed band at 0 dB: its own gain lives only in
  // the window's session, so there is nothing here to switch back on.
  if (Effective(s, "bypass", 1) == 0 && !Given(s, "gain") && band.IsInactive() && band.Gain() == 0.0) {
    return where + tr2(": 该频段没有可恢复的增益 (处理器把旁通的频段存为 0 dB): 同时给出 gain",
                       ": the band has no gain to return to (the processor holds a bypassed band at 0 dB): give its gain");
  }
  // The type that the band will have after the edit decides both the slope rule and the shelf
  // frequency limit.
  const int type = Effective(s, "type", band.Type());
  if (Given(s, "slope") && type == filters::kPeaking) {
    return where + tr2(": 斜率只属于搁架滤波器, 该频段为峰值型", ": a slope is a shelf's; the band is peaking");
  }
  const int hz = Effective(s, "freq", band.Frequency());
  // A low shelf may not sit above kShelfSplitHz and a high shelf may not sit below it; the split
  // frequency itself suits either.
  const bool lowShelfTooHigh = type == filters::kLowShelf && hz > edits::kShelfSplitHz;
  const bool highShelfTooLow = type == filters::kHighShelf && hz < edits::kShelfSplitHz;
  if (!lowShelfTooHigh && !highShelfTooLow) return {};
  const ValueRow& freqRow = RowOf(BandRows(), "freq");
  const double lowest = display::kBandFrequencyRange.minimum, highest = display::kBandFrequencyRange.maximum;
  // If freq was given, it is blamed with the range its shelf type allows. Otherwise the message
  // asks for a freq that fits the new type.
  if (Given(s, "freq")) {
    return lowShelfTooHigh ? OutOfRange(where, freqRow, hz, lowest, edits::kShelfSplitHz, tr2(" (低搁架)", " (a low shelf)"))
                           : OutOfRange(where, freqRow, hz, edits::kShelfSplitHz, highest, tr2(" (高搁架)", " (a high shelf)"));
  }
  char text[200];
  std::snprintf(text, sizeof text,
                tr2("%s 在 %d Hz, 不能成为%s搁架 (须%s %d Hz): 同时给出 freq",
                    "%s at %d Hz cannot be a %s shelf (%s %d Hz): give its freq too"),
                where.c_str(), hz, lowShelfTooHigh ? tr2("低", "low") : tr2("高", "high"),
                lowShelfTooHigh ? tr2("不高于", "at most") : tr2("不低于", "at least"), edits::kShelfSplitHz);
  return text;
}

// A band bypassed here reads back at 0 dB in every later run.
void WarnOfLostGain(const CFilter& band, const std::vector<Setting>& s, const std::string& where) {
  // Only a bypass given as on leads to the note.
  if (Effective(s, "bypass", 0) != 1) return;
  const Setting* gain = Find(s, "gain");
  // Uses the gain given in the same command, otherwise the band's present gain, or 0 when the band
  // is already inactive. A gain of 0 prints nothing.
  const double db = gain ? display::ShownValue(display::kBandGain, gain->code, display::kBandGainRange)
                         : (band.IsInactive() ? 0.0 : band.Gain());
  if (db == 0.0) return;
  std::fprintf(stderr,
               tr2("注意: %s 的增益 %.1f dB 不会保留: 处理器把旁通的频段存为 0 dB\n",
                   "note: %s keeps its gain of %.1f dB in no later run: the processor holds a bypassed band at 0 dB\n"),
               where.c_str(), db);
}

// ---- applying and showing ----

int RowIndex(const std::vector<ValueRow>& rows, const Setting& s) { return static_cast<int>(s.row - rows.data()); }

// The settings in the rows' order; a high-pass raised above the low-pass it
// is given with goes after it, so that neither is clamped by the other's
// old frequency.
std::vector<Setting> InApplyOrder(const std::vector<ValueRow>& rows, std::vector<Setting> s, const CKTV_OutData& out) {
  // Keys are unique after ReadSettings, so the order is fully fixed even though std::sort is not
  // stable.
  std::sort(s.begin(), s.end(), [&](const Setting& a, const Setting& b) { return RowIndex(rows, a) < RowIndex(rows, b); });
  const auto hp = std::find_if(s.begin(), s.end(), [](const Setting& x) { return std::string(x.row->key) == "hp"; });
  // Both keys must be given and the new hp must lie above the present lp. For example, with
  // 100/1000 and "hp 2000 lp 8000", lp is set to 8000 first, and then hp 2000 fits under it.
  if (hp != s.end() && hp + 1 != s.end() && std::string((hp + 1)->row->key) == "lp" &&
      hp->code > out.LowPass().Frequency()) {
    std::iter_swap(hp, hp + 1);
  }
  return s;
}

std::string Shown(const ValueRow& row, const CKTV_OutData& out, int band) {
  // The value read back is the one the model holds after the edit, which may differ from the one
  // typed.
  const int code = row.get(out, band);
  if (row.displayType != kChoice) return WithUnit(row, display::ShownValue(row.displayType, code, row.range));
  for (const Choice& c : row.choices) {
    if (c.code == code) return LowerWord(c.word);
  }
  // A code that none of the row's choices stands for is shown as "?".
  return "?";
}

// What the options of set and band hold after parsing (CLI11 keeps references).
struct ValueArgs {
  // The required options overwrite these defaults before the work runs.
  int channel = 1;  // 1..10
  int band = 1;     // 1..31
  bool linked = false;
  std::vector<std::string> words;
  // Filled in by ReadArgs during the precheck and used by SetValues afterwards.
  SettingsText read;
};

std::string Where(const ValueArgs& a, bool isBand) {
  // For example, "CH3" for set, or "CH3 band 5" for band.
  return "CH" + std::to_string(a.channel) + (isBand ? tr2(" 频段 ", " band ") + std::to_string(a.band) : "");
}

int ReadArgs(ValueArgs& a, bool isBand) {
  a.read = ReadSettings(isBand ? BandRows() : ChannelRows(), a.words, Where(a, isBand));
  // An error is printed here, and its status is returned as the precheck's, so RunConnected never
  // connects.
  if (a.read.status != kExitDone) std::fprintf(stderr, "%s\n", a.read.error.c_str());
  return a.read.status;
}

int SetValues(Session& s, const ValueArgs& a, bool isBand) {
  const std::vector<ValueRow>& rows = isBand ? BandRows() : ChannelRows();
  const int ch = a.channel - 1;
  // kNoBand tells the setters that a channel row is being applied; the band rows are used only
  // with a real band.
  const int band = isBand ? a.band - 1 : kNoBand;
  const std::string where = Where(a, isBand);
  edits::EditReport report;
  {
    // The lock covers the checks and all edits, so they see a single consistent channel. Its scope
    // ends before settle, which takes the lock itself for each check.
    LinkGuard hold(s.engine.Lock());
    const CKTV_OutData& out = s.model.Out(ch);
    const std::string refusal = isBand ? BandRefusal(out, band, a.read.settings, where)
                                       : CrossoverRefusal(out, a.read.settings, where);
    if (!refusal.empty()) {
      std::fprintf(stderr, "%s\n", refusal.c_str());
      return kExitRefused;
    }
    if (isBand) WarnOfLostGain(out.Band(band), a.read.settings, where);
    if (a.linked) LinkSpeakerPairs(s.model);
    edits::ChannelEdits e(s.model, true);
    // Every setting goes through the same ChannelEdits, so the command reaches the processor as
    // one edit.
    for (const Setting& setting : InApplyOrder(rows, a.read.settings, out)) setting.row->set(e, ch, band, setting.code);
    // The report is kept past the lock so that channels changed through a link can be listed
    // afterwards.
    report = e.Report();
  }
  // When the processor does not acknowledge in time, the status is refused, and nothing is printed
  // to stdout.
  if (!s.settle()) return kExitRefused;
  LinkGuard hold(s.engine.Lock());
  std::string line = where + ":";
  // Printed in the order the user typed them, each value read back from the model after settling.
  for (const Setting& setting : a.read.settings) {
    line += (line.back() == ':' ? " " : ", ") + std::string(setting.row->key) + " " +
            Shown(*setting.row, s.model.Out(ch), band);
  }
  std::printf("%s\n", line.c_str());
  std::string linked;
  for (int other = 0; other < layout::kChannelCount; ++other) {
    // The edited channel is left out, so only partners changed by the link rule are listed.
    if (other != ch && report.Changed(other)) linked += " CH" + std::to_string(other + 1);
  }
  if (!linked.empty()) std::printf("%s%s\n", tr2("联调:", "linked:"), linked.c_str());
  return kExitDone;
}

std::string KeysHelp(const char* title, const std::vector<ValueRow>& rows) {
  std::string text = title;
  for (const ValueRow& r : rows) {
    std::string values;
    if (r.displayType == kChoice) {
      values = Words(r.choices);
    } else {
      const double a = display::ShownValue(r.displayType, r.range.minimum, r.range);
      const double b = display::ShownValue(r.displayType, r.range.maximum, r.range);
      // Each number row's range is shown low to high in its own format, with the unit after the
      // upper end.
      values = Printed(r.format, std::min(a, b)) + " to " + WithUnit(r, std::max(a, b));
    }
    char line[160];
    // Pads the key to 9 columns and the values to 34, so the help text follows in a column.
    std::snprintf(line, sizeof line, "\n  %-9s %-34s %s", r.key, values.c_str(), r.help);
    text += line;
  }
  return text;
}

void AddValueCommand(Tunerctl& ctl, CLI::App* command, bool isBand) {
  // CLI11 keeps references into args, and both callbacks hold the shared_ptr, so args outlives
  // this function for as long as the app can run them.
  auto args = std::make_shared<ValueArgs>();
  // CLI11 checks the range 1 to kChannelCount before anything runs; SetValues subtracts 1 from the
  // channel, and for band from the band too.
  command->add_option("CH", args->channel, "output channel 1-10")->required()->check(CLI::Range(1, layout::kChannelCount));
  if (isBand) {
    command->add_option("B", args->band, "band 1-31")->required()->check(CLI::Range(1, layout::kBandCount));
  }
  command->add_option("VALUES", args->words, "KEY VALUE ..., listed below")->required();
  AddLinkedFlag(command, args->linked);
  // The keys help goes before the footer the command already has, which holds the exit statuses.
  command->footer(KeysHelp(isBand ? "Keys of band (a number's unit may follow it: 1000Hz, -3.5dB):"
                                  : "Keys of set (a number's unit may follow it: -6dB, 1.25ms, 80Hz):",
                           isBand ? BandRows() : ChannelRows()) +
                  "\n\n" + command->get_footer());
  // Passing ReadArgs as the precheck means that wrong keys or values fail before the processor is
  // opened.
  ctl.RunConnected(
      command, [args, isBand](Session& s) { return SetValues(s, *args, isBand); }, WM_LINK_LIVE_OUTPUTS,
      [args, isBand] { return ReadArgs(*args, isBand); });
}

}  // namespace

void AddValueCommands(Tunerctl& ctl, CLI::App& app) {
  // Channel rows, with no band argument.
  AddValueCommand(ctl,
                  app.add_subcommand("set", "set values of channel CH, e.g. set 3 gain -6 delay 1.25 hp 80 hp-slope 24; "
                                            "all of them go to the processor as one edit"),
                  false);
  // Band rows, with a required band B.
  AddValueCommand(ctl,
                  app.add_subcommand("band", "set values of band B of channel CH's equaliser, e.g. band 3 5 freq 1000 "
                                             "gain -3.5 q 1.414"),
                  true);
}

}  // namespace cli
