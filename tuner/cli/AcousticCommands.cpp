#include "tuner/cli/AcousticCommands.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tuner/cli/Tunerctl.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/ChannelPaths.h"
#include "tuner/model/Globals.h"
#include "tuner/model/TimeAlignment.h"
#include "tuner/model/ValueTables.h"

namespace cli {
namespace {

// What the options hold after parsing (CLI11 keeps references).
struct AcousticArgs {
  int channel = 1;  // 1..10
  bool phase = false;
  bool csv = false;
  bool json = false;
  std::vector<int> channels;
  std::vector<std::string> distances;
  double celsius = delay::kAlignDefaultCelsius;
};

// Columns of a printed curve: one value per grid point each.
struct Column {
  std::string name;
  const filters::Response* values;
};

// No "-0.00" for a flat curve's rounding noise.
double Shown(double v) { return std::fabs(v) < 0.005 ? 0.0 : v; }

void PrintColumns(const std::vector<Column>& columns, bool csv) {
  std::printf(csv ? "frequency_hz" : "%10s", csv ? "" : "Hz");
  for (const Column& c : columns) std::printf(csv ? ",%s" : "%10s", c.name.c_str());
  std::printf("\n");
  for (int i = 0; i < filters::kGridPoints; ++i) {
    std::printf(csv ? "%.1f" : "%10.1f", filters::kGridHz[i]);
    for (const Column& c : columns) std::printf(csv ? ",%.2f" : "%10.2f", Shown((*c.values)[i]));
    std::printf("\n");
  }
}

int PrintCurve(Session& s, const AcousticArgs& a) {
  const int ch = a.channel - 1;
  filters::Response db, degrees;
  {
    LinkGuard hold(s.engine.Lock());
    const CKTV_OutData& out = s.model.Out(ch);
    out.Filters().Sum(db);
    filters::ChannelPath path = acoustics::PathOf(out);
    filters::ChannelPhase(path, degrees);
  }
  const std::string name = "CH" + std::to_string(a.channel);
  std::vector<Column> columns = {{name + (a.csv ? "_db" : " dB"), &db}};
  if (a.phase) columns.push_back({name + (a.csv ? "_deg" : " deg"), &degrees});
  PrintColumns(columns, a.csv);
  return kExitDone;
}

nlohmann::ordered_json Rounded(const filters::Response& r) {
  nlohmann::ordered_json values = nlohmann::ordered_json::array();
  for (double v : r) values.push_back(std::round(Shown(v) * 100) / 100);
  return values;
}

int PrintSum(Session& s, const AcousticArgs& a) {
  std::vector<int> members;
  for (int ch : a.channels) members.push_back(ch - 1);
  acoustics::SumCurves sum;
  {
    LinkGuard hold(s.engine.Lock());
    sum = acoustics::SumOf(s.model, members);
  }
  if (a.json) {
    nlohmann::ordered_json grid = nlohmann::ordered_json::array();
    for (double hz : filters::kGridHz) grid.push_back(hz);
    const nlohmann::ordered_json out = {
        {"channels", a.channels}, {"frequency_hz", grid}, {"db", Rounded(sum.db)}, {"degrees", Rounded(sum.degrees)}};
    std::printf("%s\n", out.dump(2).c_str());
    return kExitDone;
  }
  PrintColumns({{a.csv ? "sum_db" : "dB", &sum.db}, {a.csv ? "sum_deg" : "deg", &sum.degrees}}, a.csv);
  return kExitDone;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The channel that stands at a position: "CH3", or a speaker type's name in
// either language (the type a channel carries); -1 when none does.
int ChannelAt(const CKTV_Data& model, const std::string& position) {
  const std::string wanted = Lower(position);
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    const int type = model.SpeakerType(ch);
    if (wanted == "ch" + std::to_string(ch + 1)) return ch;
    if (type == 0) continue;
    if (wanted == Lower(values::SpeakerTypeName(type, false)) || position == values::SpeakerTypeName(type, true)) {
      return ch;
    }
  }
  return -1;
}

struct DistanceText {
  std::string position;
  double centimetres = 0;
};

// "POSITION=CM", or an empty position when the text is not one.
DistanceText ParseDistance(const std::string& text) {
  const size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) return {};
  const std::string number = text.substr(eq + 1);
  char* end = nullptr;
  const double cm = std::strtod(number.c_str(), &end);
  if (*end != '\0' || !std::isfinite(cm) || cm < 0) return {};
  return {text.substr(0, eq), cm};
}

std::string CheckDistance(const std::string& text) {
  return ParseDistance(text).position.empty() ? "expected POSITION=CM with a distance of 0 or more: " + text : "";
}

// The distances by channel, in the order given; a message and false when a
// position is not in use or given twice.
bool ResolveDistances(const CKTV_Data& model, const AcousticArgs& a, std::vector<delay::SpeakerDistance>& out) {
  std::set<int> seen;
  for (const std::string& text : a.distances) {
    const DistanceText d = ParseDistance(text);
    const int ch = ChannelAt(model, d.position);
    if (ch < 0) {
      std::fprintf(stderr, tr2("没有通道在位置 %s\n", "no channel is at position %s\n"), d.position.c_str());
      return false;
    }
    if (!seen.insert(ch).second) {
      std::fprintf(stderr, tr2("CH%d 的距离给了两次\n", "CH%d has two distances\n"), ch + 1);
      return false;
    }
    out.push_back({ch, d.centimetres});
  }
  return true;
}

int Align(Session& s, const AcousticArgs& a) {
  std::vector<delay::SpeakerDistance> distances;
  std::vector<std::string> typeNames;
  delay::Alignment alignment;
  {
    LinkGuard hold(s.engine.Lock());
    if (!ResolveDistances(s.model, a, distances)) return kExitRefused;
    for (const delay::SpeakerDistance& d : distances) {
      typeNames.push_back(values::SpeakerTypeName(s.model.SpeakerType(d.channel)));
    }
    alignment = delay::AlignToFarthest(distances, a.celsius);
    if (!alignment.Ok()) {
      std::fprintf(stderr, "%s\n", alignment.error.c_str());
      return kExitUsage;
    }
    edits::ChannelEdits e(s.model, true);
    delay::SetAlignedDelays(e, s.model, alignment);
  }
  if (!s.settle()) return kExitRefused;
  for (size_t i = 0; i < alignment.delays.size(); ++i) {
    const delay::AlignedDelay& d = alignment.delays[i];
    std::printf("CH%d %s: %.0f cm, delay %.3f ms (code %d)%s\n", d.channel + 1, typeNames[i].c_str(),
                distances[i].centimetres, d.heldMs, d.code, d.clamped ? tr2(", 已限制为 20 ms", ", limited to 20 ms") : "");
  }
  return kExitDone;
}

}  // namespace

void AddAcousticCommands(Tunerctl& ctl, CLI::App& app) {
  auto args = std::make_shared<AcousticArgs>();
  CLI::App* curve = app.add_subcommand("curve", "channel CH's curve as the graph draws it (dB, and its phase)");
  curve->add_option("CH", args->channel, "output channel 1-10")->required()->check(CLI::Range(1, 10));
  curve->add_flag("--phase", args->phase, "add the phase in degrees, with the channel's polarity and delay");
  curve->add_flag("--csv", args->csv, "CSV with a header line");
  ctl.RunConnected(curve, [args](Session& s) { return PrintCurve(s, *args); });

  CLI::App* sum = app.add_subcommand(
      "sum", "what the channels CH ... give together: level and phase of their sum, with gains, polarities, delays and mutes");
  sum->add_option("CH", args->channels, "output channels 1-10, each once")
      ->required()
      ->check(CLI::Range(1, 10));
  auto* csv = sum->add_flag("--csv", args->csv, "CSV with a header line");
  sum->add_flag("--json", args->json, "one JSON object {channels, frequency_hz, db, degrees}")->excludes(csv);
  ctl.RunConnected(sum, [args](Session& s) { return PrintSum(s, *args); }, WM_LINK_LIVE_OUTPUTS, [args] {
    std::set<int> unique(args->channels.begin(), args->channels.end());
    if (unique.size() == args->channels.size()) return kExitDone;
    std::fprintf(stderr, "%s\n", tr2("每个通道只能给一次", "give each channel once"));
    return kExitUsage;
  });

  CLI::App* align = app.add_subcommand(
      "align", "set the delays from each speaker's distance to the seat, so all arrive with the farthest");
  align->add_option("--distance", args->distances, "POSITION=CM: a speaker type's name (FL-Tweeter) or CH1-CH10")
      ->required()
      ->check(CheckDistance);
  align->add_option("--temperature", args->celsius, "air temperature in degrees C (default 20: 343.2 m/s)")
      ->check(CLI::Range(delay::kAlignLowestCelsius, delay::kAlignHighestCelsius));
  ctl.RunConnected(align, [args](Session& s) { return Align(s, *args); });
}

}  // namespace cli
