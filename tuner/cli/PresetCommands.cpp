#include "tuner/cli/PresetCommands.h"

#include <cstdio>
#include <memory>

#include "tuner/cli/SettingsDump.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/presets/SlotOperations.h"

using presets::PresetFormat;

namespace cli {
namespace {

constexpr int kLastFilter = layout::kBandCount + 1;  // 31 high-pass, 32 low-pass
constexpr int kStoredNamesShown = layout::kStoredRecordCount;

// What the options of one command hold after parsing (CLI11 keeps references).
struct PresetArgs {
  std::string file;
  int slot = 0;
  std::string name;
  bool json = false;
  int curveChannel = 0;  // 1..10
  int curveBand = -1;    // 0..32
};

PresetFormat FormatOf(const PresetArgs& a) { return *presets::FormatOfPath(a.file); }

// The preset file argument: its extension, exactly as written, picks the format.
void AddFileArgument(CLI::App* command, PresetArgs& a) {
  command->add_option("FILE", a.file, ".dsps (one preset) or .dspa (all presets)")
      ->required()
      ->check(CLI::Validator(
          [](std::string& path) {
            return presets::FormatOfPath(path) ? std::string() : "not a .dsps or .dspa file: " + path;
          },
          "FILE.dsps|FILE.dspa"));
}

void AddSlotArgument(CLI::App* command, PresetArgs& a) {
  command->add_option("N", a.slot, "slot 1-6")->required()->check(CLI::Range(1, presets::kSlotCount));
}

DumpParts ChannelsOnly() {
  DumpParts parts;
  parts.identification = false;
  parts.system = false;
  parts.slotNames = 0;
  return parts;
}

void PrintChannels(const CKTV_Data& model, bool json, const DumpParts& parts) {
  std::fputs((json ? DumpJson(model, parts) : DumpTable(model, parts)).c_str(), stdout);
}

// Waits for a queued batch's final notification.
int Finished(Session& s, const presets::BatchStart& batch, int msg) {
  return batch.queued && s.wait(msg) ? kExitDone : kExitRefused;
}

// preset show: decodes the file without any device and prints it.
int ShowPresetFile(const PresetArgs& a) {
  const PresetFormat format = FormatOf(a);
  const std::optional<std::vector<uint8_t>> file = presets::ReadFile(a.file, format);
  if (!file) return kExitRefused;
  CKTV_Data model;
  presets::Apply(format, *file, model, false);
  if (a.curveChannel != 0) {
    std::fputs(CurveCsv(model, a.curveChannel - 1, a.curveBand).c_str(), stdout);
    return kExitDone;
  }
  DumpParts parts = ChannelsOnly();
  if (format == PresetFormat::kAll) {
    parts.system = true;
    parts.slotNames = kStoredNamesShown;
  }
  PrintChannels(model, a.json, parts);
  return kExitDone;
}

int SavePreset(Session& s, const PresetArgs& a) {
  if (FormatOf(a) == PresetFormat::kSingle) return s.slots.SaveCurrentPreset(a.file).ok ? kExitDone : kExitRefused;
  if (Finished(s, s.slots.BackUpAllSlots(a.file), WM_LINK_SLOTS_READ) != kExitDone) return kExitRefused;
  return s.slots.OnSlotsRead().ok ? kExitDone : kExitRefused;
}

int LoadPreset(Session& s, const PresetArgs& a) {
  const presets::PresetOutcome loaded = s.slots.LoadFile(a.file);
  return loaded.ok ? Finished(s, loaded.batch, WM_LINK_BATCH_DONE) : kExitRefused;
}

int ListSlots(Session& s) {
  LinkGuard hold(s.engine.Lock());
  for (int slot = 1; slot <= presets::kSlotCount; ++slot) std::printf("%d %s\n", slot, s.model.PresetName(slot).c_str());
  return kExitDone;
}

int RecallSlot(Session& s, const PresetArgs& a) {
  if (Finished(s, s.slots.LoadSlot(a.slot).batch, WM_LINK_LIVE_OUTPUTS) != kExitDone) return kExitRefused;
  LinkGuard hold(s.engine.Lock());
  PrintChannels(s.model, a.json, ChannelsOnly());
  return kExitDone;
}

void AddPresetGroup(Tunerctl& ctl, CLI::App& app) {
  CLI::App* preset = app.add_subcommand("preset", "preset files");
  preset->require_subcommand(1);

  auto save = std::make_shared<PresetArgs>();
  CLI::App* saveCommand = preset->add_subcommand(
      "save", "save the live setting (.dsps) or back up all six slots with the live setting (.dspa)");
  AddFileArgument(saveCommand, *save);
  ctl.RunConnected(saveCommand, [save](Session& s) { return SavePreset(s, *save); });

  auto load = std::make_shared<PresetArgs>();
  CLI::App* loadCommand = preset->add_subcommand(
      "load", "send a .dsps as the live setting, or a .dspa as the live setting and all six slots");
  AddFileArgument(loadCommand, *load);
  ctl.RunConnected(
      loadCommand, [load](Session& s) { return LoadPreset(s, *load); }, WM_LINK_LIVE_OUTPUTS,
      [load] { return presets::ReadFile(load->file, FormatOf(*load)) ? kExitDone : kExitRefused; });

  auto show = std::make_shared<PresetArgs>();
  CLI::App* showCommand = preset->add_subcommand(
      "show", "print a preset file like dump (no device needed), or with --curve the response of a channel as CSV");
  AddFileArgument(showCommand, *show);
  CLI::Option* json = showCommand->add_flag("--json", show->json, "one JSON object instead of the table");
  CLI::Option* curve =
      showCommand
          ->add_option("--curve", show->curveChannel,
                       "print the response of channel CH as CSV frequency_hz,db: the sum of its filters")
          ->type_name("CH")
          ->check(CLI::Range(1, layout::kChannelCount))
          ->excludes(json);
  showCommand->add_option("--band", show->curveBand, "with --curve: filter B alone (0-30 bands, 31 high-pass, 32 low-pass)")
      ->type_name("B")
      ->check(CLI::Range(0, kLastFilter))
      ->needs(curve);
  ctl.RunOffline(showCommand, [show] { return ShowPresetFile(*show); });
}

void AddSlotGroup(Tunerctl& ctl, CLI::App& app) {
  CLI::App* slot = app.add_subcommand("slot", "the processor's six preset slots");
  slot->require_subcommand(1);

  ctl.RunConnected(slot->add_subcommand("list", "print the names of the six slots"), ListSlots);

  auto recall = std::make_shared<PresetArgs>();
  CLI::App* recallCommand =
      slot->add_subcommand("recall", "read slot N into the live setting and print its channels like dump");
  AddSlotArgument(recallCommand, *recall);
  recallCommand->add_flag("--json", recall->json, "one JSON object instead of the table");
  ctl.RunConnected(recallCommand, [recall](Session& s) { return RecallSlot(s, *recall); });

  auto store = std::make_shared<PresetArgs>();
  CLI::App* storeCommand = slot->add_subcommand(
      "store", "store the live setting in slot N under NAME (cut to whole characters within 13 GBK bytes, as the "
               "processor keeps it, and said so; put -- before a NAME that starts with -)");
  AddSlotArgument(storeCommand, *store);
  storeCommand->add_option("NAME", store->name, "the slot's name")->required();
  ctl.RunConnected(
      storeCommand, [store](Session& s) { return Finished(s, s.slots.SaveSlot(store->slot, store->name).batch, WM_LINK_BATCH_DONE); },
      WM_LINK_LIVE_OUTPUTS, [store] { return presets::CheckSlotName(store->name) ? kExitDone : kExitRefused; });

  auto remove = std::make_shared<PresetArgs>();
  CLI::App* deleteCommand = slot->add_subcommand("delete", "delete slot N's name (its channels stay)");
  AddSlotArgument(deleteCommand, *remove);
  ctl.RunConnected(deleteCommand, [remove](Session& s) {
    return Finished(s, s.slots.DeleteSlot(remove->slot), WM_LINK_BATCH_DONE);
  });
}

}  // namespace

void AddPresetCommands(Tunerctl& ctl, CLI::App& app) {
  AddPresetGroup(ctl, app);
  AddSlotGroup(ctl, app);
}

std::string CurveCsv(const CKTV_Data& model, int channel, int filter) {
  const CKTVEQ& eq = model.Out(channel).Filters();
  filters::Response response{};
  if (filter < 0) eq.Sum(response);
  else response = eq.Filter(filter).Response();
  std::string csv;
  char line[64];
  for (int i = 0; i < filters::kGridPoints; ++i) {
    std::snprintf(line, sizeof line, "%.6g,%.4f\n", filters::kGridHz[i], response[i] == 0.0 ? 0.0 : response[i]);
    csv += line;
  }
  return csv;
}

}  // namespace cli
