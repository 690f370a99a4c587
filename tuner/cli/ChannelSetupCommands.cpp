#include "tuner/cli/ChannelSetupCommands.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tuner/cli/Tunerctl.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/link/ChannelTransfer.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/Globals.h"
#include "tuner/model/SpeakerTypes.h"
#include "tuner/model/ValueTables.h"
#include "tuner/protocol/Frame.h"

namespace cli {
namespace {

namespace st = speaker_types;
constexpr int kLiveSlot = 0;

// What the options of one command hold after parsing (CLI11 keeps references).
struct SetupArgs {
  int channel = 1;  // 1..10
  int type = 0;
  std::string reset;
  std::string from;
  int input = 1;  // 1..16
  int level = 0;
  bool json = false;
};

void PrintType(int ch, int type) { std::printf("CH%d: %d %s\n", ch + 1, type, values::SpeakerTypeName(type)); }

void PrintTypes(const CKTV_Data& model) {
  for (int ch = 0; ch < layout::kChannelCount; ++ch) PrintType(ch, model.SpeakerType(ch));
}

// Sends the type table and waits until every marked block went out too.
int SendTypesAndSettle(Session& s) {
  {
    LinkGuard hold(s.engine.Lock());
    s.engine.Add(s.engine.SystemWrite(protocol::kItemSpeakerTypes, kLiveSlot));
  }
  return s.settle() ? kExitDone : kExitRefused;
}

int SetType(Session& s, const SetupArgs& a) {
  const int ch = a.channel - 1;
  {
    LinkGuard hold(s.engine.Lock());
    // Its own type again: its crossover and input mix stay as they are.
    if (s.model.SpeakerType(ch) == a.type) {
      PrintType(ch, a.type);
      return kExitDone;
    }
    const int blocker = st::BlockingChannel(s.model.SpeakerTypes(), ch, a.type);
    if (blocker >= 0) {
      std::fprintf(stderr, tr2("类型 %d (%s) 不能用于 CH%d: CH%d 为 %s\n", "type %d (%s) is not available for CH%d: CH%d is %s\n"),
                   a.type, values::SpeakerTypeName(a.type), ch + 1, blocker + 1,
                   values::SpeakerTypeName(s.model.SpeakerType(blocker)));
      return kExitRefused;
    }
    edits::ChannelEdits(s.model, true).AssignSpeakerType(ch, a.type);
  }
  const int status = SendTypesAndSettle(s);
  if (status == kExitDone) PrintType(ch, a.type);
  return status;
}

int ResetTypes(Session& s, const SetupArgs& a) {
  {
    LinkGuard hold(s.engine.Lock());
    edits::ChannelEdits(s.model, true).ResetSpeakerTypes(a.reset == "default");
  }
  const int status = SendTypesAndSettle(s);
  if (status == kExitDone) {
    LinkGuard hold(s.engine.Lock());
    PrintTypes(s.model);
  }
  return status;
}

int LinkChannels(Session& s, const SetupArgs& a) {
  const bool fromLeft = a.from == "left";
  std::vector<int> copied;
  {
    LinkGuard hold(s.engine.Lock());
    const st::PairTable pairs = st::BuildPairs(s.model.SpeakerTypes());
    if (!st::AnyEnabled(pairs)) {
      std::fprintf(stderr, "%s\n", tr2("无通道可以联调", "No channels can be linked!"));
      return kExitRefused;
    }
    copied = edits::ChannelEdits(s.model, true).LinkPairs(pairs, fromLeft);
    for (int ch : copied) transfer::QueueWholeMuted(s.model, s.engine, ch);
    for (const st::PairLink& p : pairs) {
      if (!p.enabled) continue;
      std::printf("CH%d -> CH%d\n", (fromLeft ? p.left : p.right) + 1, (fromLeft ? p.right : p.left) + 1);
    }
  }
  return s.settle() ? kExitDone : kExitRefused;
}

int SetRouting(Session& s, const SetupArgs& a) {
  const int ch = a.channel - 1;
  const int input = a.input - 1;
  {
    LinkGuard hold(s.engine.Lock());
    std::array<int, layout::kRoutingCount> levels{};
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) levels[i] = s.model.Out(ch).RoutingLevel(i);
    levels[input] = a.level;
    edits::ChannelEdits(s.model, true).SetRoutingLevels(ch, input, levels);
  }
  if (!s.settle()) return kExitRefused;
  std::printf("CH%d input %d: %d\n", ch + 1, input + 1, a.level);
  return kExitDone;
}

int ShowRouting(Session& s, const SetupArgs& a) {
  LinkGuard hold(s.engine.Lock());
  if (a.json) {
    nlohmann::json rows = nlohmann::json::array();
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      nlohmann::json row = nlohmann::json::array();
      for (size_t i = 0; i < layout::kRoutingCount; ++i) row.push_back(s.model.Out(ch).RoutingLevel(i));
      rows.push_back(row);
    }
    std::printf("%s\n", nlohmann::json{{"routing", rows}}.dump(2).c_str());
    return kExitDone;
  }
  std::printf("%-6s", "");
  for (size_t i = 0; i < layout::kRoutingCount; ++i) std::printf("%5zu", i + 1);
  std::printf("\n");
  for (int ch = 0; ch < layout::kChannelCount; ++ch) {
    std::printf("%-6s", ("CH" + std::to_string(ch + 1)).c_str());
    for (size_t i = 0; i < layout::kRoutingCount; ++i) std::printf("%5d", s.model.Out(ch).RoutingLevel(i));
    std::printf("\n");
  }
  return kExitDone;
}

}  // namespace

void AddChannelSetupCommands(Tunerctl& ctl, CLI::App& app) {
  auto args = std::make_shared<SetupArgs>();
  CLI::App* type = app.add_subcommand("type", "speaker types of the output channels");
  type->require_subcommand(1);
  type->footer(SpeakerTypeNumbersHelp() + "\n\n" + type->get_footer());  // "set" inherits it
  CLI::App* set = type->add_subcommand("set", "give channel CH the speaker type TYPE, with its crossover and input mix");
  set->add_option("CH", args->channel, "output channel 1-10")->required()->check(CLI::Range(1, 10));
  set->add_option("TYPE", args->type, "speaker type 0-24 (listed below; 0 = empty)")
      ->required()
      ->check(CLI::Range(0, st::kTypeCount - 1));
  ctl.RunConnected(set, [args](Session& s) { return SetType(s, *args); });

  CLI::App* reset = type->add_subcommand("reset", "every channel's type and input mix: the factory table, or empty");
  reset->add_option("WHICH", args->reset, "default or empty")->required()->check(CLI::IsMember({"default", "empty"}));
  ctl.RunConnected(reset, [args](Session& s) { return ResetTypes(s, *args); });

  CLI::App* link = app.add_subcommand(
      "link", "pair the left and right channels of matching speaker types and copy one side over the other");
  link->add_option("--from", args->from, "the side copied over the other")
      ->required()
      ->check(CLI::IsMember({"left", "right"}));
  ctl.RunConnected(link, [args](Session& s) { return LinkChannels(s, *args); });

  CLI::App* routing = app.add_subcommand("routing", "the input routing matrix (levels 0-100)");
  routing->require_subcommand(1);
  CLI::App* route = routing->add_subcommand("set", "set the level of input INPUT on channel CH");
  route->add_option("CH", args->channel, "output channel 1-10")->required()->check(CLI::Range(1, 10));
  route->add_option("INPUT", args->input, "input 1-16")->required()->check(CLI::Range(1, 16));
  route->add_option("LEVEL", args->level, "level 0-100")->required()->check(CLI::Range(0, 100));
  ctl.RunConnected(route, [args](Session& s) { return SetRouting(s, *args); });
  CLI::App* show = routing->add_subcommand("show", "print the 10 x 16 matrix");
  show->add_flag("--json", args->json, "one JSON object {\"routing\": [[16 levels] x 10]}");
  ctl.RunConnected(show, [args](Session& s) { return ShowRouting(s, *args); });
}

}  // namespace cli
