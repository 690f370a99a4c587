#include "tuner/cli/EqCommands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tuner/cli/Tunerctl.h"
#include "tuner/equaliser/EqActions.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/Globals.h"

namespace cli {
namespace {

constexpr double kMostShelfDb = 20;

// What the options of one command hold after parsing (CLI11 keeps
// references), and the files read before connecting.
struct EqArgs {
  int channel = 1;  // 1..10
  std::string file;
  std::string target;
  eq::FitOptions fit;
  eq::TargetShape shape;
  std::vector<double> bassShelf;  // Hz, dB
  eq::ImportPlan import;
  std::vector<eq::ResponsePoint> measured;
};

void PrintLines(const std::vector<std::string>& lines, FILE* to = stdout) {
  for (const std::string& line : lines) std::fprintf(to, "%s\n", line.c_str());
}

std::optional<std::string> ReadOrSay(const std::string& path) {
  std::optional<std::string> text = eq::ReadTextFile(path);
  if (!text) std::fprintf(stderr, "%s%s\n", tr2("无法读取 ", "cannot read "), path.c_str());
  return text;
}

// A frequency-response file read into points, or the reason it is not one.
bool ReadResponse(const std::string& path, std::vector<eq::ResponsePoint>& points) {
  const std::optional<std::string> text = ReadOrSay(path);
  if (!text) return false;
  eq::ResponseText parsed = eq::ParseResponseText(*text);
  if (!parsed.Ok()) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), parsed.error.c_str());
    return false;
  }
  points = std::move(parsed.points);
  return true;
}

// The whole equaliser of the channel (and its link group) as one edit,
// then waits until the processor has acknowledged it.
bool ApplyAndSettle(Session& s, int ch, const eq::EqualiserCodes& bands) {
  {
    LinkGuard hold(s.engine.Lock());
    edits::ChannelEdits(s.model, true).SetEqualiser(ch, bands);
  }
  return s.settle();
}

int Export(Session& s, const EqArgs& a) {
  std::string text;
  {
    LinkGuard hold(s.engine.Lock());
    text = eq::FormatFilterText(eq::ReadEqualiser(s.model.Out(a.channel - 1)));
  }
  if (a.file.empty()) {
    std::fputs(text.c_str(), stdout);
    return kExitDone;
  }
  if (!eq::WriteTextFile(a.file, text)) {
    std::fprintf(stderr, "%s%s\n", tr2("无法写入 ", "cannot write "), a.file.c_str());
    return kExitRefused;
  }
  return kExitDone;
}

int PlanImport(EqArgs& a) {
  const std::optional<std::string> text = ReadOrSay(a.file);
  if (!text) return kExitRefused;
  a.import = eq::PlanImport(*text);
  if (!a.import.mapped.refused) return kExitDone;
  PrintLines(eq::ImportSummary(a.import), stderr);
  return kExitRefused;
}

eq::ChannelContext ReadContext(Session& s, int ch) {
  LinkGuard hold(s.engine.Lock());
  return eq::ReadChannelContext(s.model.Out(ch));
}

int Import(Session& s, const EqArgs& a) {
  const eq::ChannelContext channel = ReadContext(s, a.channel - 1);
  if (!ApplyAndSettle(s, a.channel - 1, a.import.mapped.bands)) return kExitRefused;
  PrintLines(eq::ImportSummary(a.import, channel));
  return kExitDone;
}

int ReadFitFiles(EqArgs& a) {
  if (!ReadResponse(a.file, a.measured)) return kExitRefused;
  if (!a.target.empty() && !ReadResponse(a.target, a.shape.file)) return kExitRefused;
  if (a.bassShelf.size() == 2) {
    const eq::BassShelf shelf{a.bassShelf[0], a.bassShelf[1]};
    if (!(shelf.hz >= eq::kMinBandHz && shelf.hz <= eq::kMaxBandHz && std::abs(shelf.gainDb) <= kMostShelfDb)) {
      std::fprintf(stderr, "%s\n", tr2("--bass-shelf: 频率 20 - 20000 Hz, 增益 -20 - 20 dB", "--bass-shelf: HZ 20 - 20000, DB -20 - 20"));
      return kExitUsage;
    }
    a.shape.bassShelf = shelf;
  }
  return kExitDone;
}

int Fit(Session& s, const EqArgs& a) {
  const int ch = a.channel - 1;
  eq::FitOptions options = a.fit;
  const eq::ChannelContext channel = ReadContext(s, ch);
  eq::SetPassBand(options, channel);
  // The fit takes a while: the link runs on meanwhile.
  const eq::EqFit fit = eq::FitEqualiser(a.measured, a.shape, options);
  if (!fit.Ok()) {
    PrintLines(eq::FitSummary(fit, a.shape), stderr);
    return kExitRefused;
  }
  if (!ApplyAndSettle(s, ch, fit.bands)) return kExitRefused;
  PrintLines(eq::FitSummary(fit, a.shape, channel));
  return kExitDone;
}

void AddChannelArgument(CLI::App* command, EqArgs& a) {
  command->add_option("CH", a.channel, "output channel 1-10")->required()->check(CLI::Range(1, layout::kChannelCount));
}

}  // namespace

void AddEqCommands(Tunerctl& ctl, CLI::App& app) {
  CLI::App* group = app.add_subcommand("eq", "a channel's equaliser as filter text, and the automatic equalisation");
  group->require_subcommand(1);

  auto exported = std::make_shared<EqArgs>();
  CLI::App* exportCommand = group->add_subcommand(
      "export", "print channel CH's bands that are on as filter lines (\"Filter N: ON PK Fc ...\"), or write them to FILE");
  AddChannelArgument(exportCommand, *exported);
  exportCommand->add_option("FILE", exported->file, "the file to write (standard output without it)");
  ctl.RunConnected(exportCommand, [exported](Session& s) { return Export(s, *exported); });

  auto imported = std::make_shared<EqArgs>();
  CLI::App* importCommand = group->add_subcommand(
      "import", "set channel CH's equaliser (PEQ) from a filter-settings file: filters sorted by frequency to bands 1, 2, ...");
  AddChannelArgument(importCommand, *imported);
  importCommand->add_option("FILE", imported->file, "filter lines (Filter: ON PK|PEQ|LS|LSC|HS|HSC Fc ... Gain ... Q ...)")
      ->required();
  ctl.RunConnected(
      importCommand, [imported](Session& s) { return Import(s, *imported); }, WM_LINK_LIVE_OUTPUTS,
      [imported] { return PlanImport(*imported); });

  auto fitted = std::make_shared<EqArgs>();
  CLI::App* fitCommand = group->add_subcommand(
      "fit", "choose up to 31 bands of channel CH so that the measured response approaches the target between its crossovers");
  AddChannelArgument(fitCommand, *fitted);
  fitCommand->add_option("MEASUREMENT", fitted->file, "frequency response text: Hz and dB a line, * or # comments")
      ->required();
  fitCommand->add_option("--target", fitted->target, "target response in the same format (default: flat)");
  fitCommand->add_option("--tilt", fitted->shape.tiltDbPerOctave, "target tilt about 1 kHz, in dB/octave (default 0)")
      ->type_name("DB")
      ->check(CLI::Range(-6.0, 6.0));
  fitCommand->add_option("--bass-shelf", fitted->bassShelf, "target bass shelf: its corner in Hz and its gain in dB")
      ->type_name("HZ DB")
      ->expected(2);
  fitCommand->add_option("--max-boost", fitted->fit.maxBoostDb, "the most any band may boost, in dB (default 6)")
      ->type_name("DB")
      ->check(CLI::Range(0.0, 20.0));
  fitCommand->add_option("--headroom", fitted->fit.headroomDb,
                         "how far the target's level may lie from the measurement's average, in dB (default 10)")
      ->type_name("DB")
      ->check(CLI::Range(0.0, 40.0));
  fitCommand->add_option("--bands", fitted->fit.maxBands, "the most bands the fit may use (default 31)")
      ->type_name("N")
      ->check(CLI::Range(1, layout::kBandCount));
  ctl.RunConnected(
      fitCommand, [fitted](Session& s) { return Fit(s, *fitted); }, WM_LINK_LIVE_OUTPUTS,
      [fitted] { return ReadFitFiles(*fitted); });
}

}  // namespace cli
