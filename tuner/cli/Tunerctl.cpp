/*
 * Builds the frame every command runs in. The constructor registers the global options, and each
 * Run* method installs a CLI11 callback that only stores a closure in chosen_; Main parses first
 * and then runs that closure, so no work starts until the whole command line has been read. The
 * closures nest: WithBackend picks USB or the simulator and loads and saves the simulator's state
 * file around the work. WithLink builds the model, engine, event queue and connection for a single
 * run and disconnects afterwards. Talk connects and waits for the ready notification before
 * handing over a Session. runningSimulator_ is set only while simulator work runs, and WithLink
 * reads it.
 */
#include "tuner/cli/Tunerctl.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tuner/link/ChannelTransfer.h"
#include "tuner/link/Connection.h"
#include "tuner/link/HeadlessView.h"
#include "tuner/link/HidapiBackend.h"
#include "tuner/link/LinkEventQueue.h"
#include "tuner/link/UserClaims.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Globals.h"
#include "tuner/model/SpeakerTypes.h"
#include "tuner/model/ValueTables.h"
#include "tuner/presets/SlotOperations.h"
#include "tuner/sim/SimHidBackend.h"

namespace cli {
namespace {

// Both RunLink and Settle allow this long, each measured from its own start.
constexpr int kConnectTimeoutMs = 15000;

// The numbers listed here match kExitDone, kExitRefused and kExitUsage.
constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  done\n"
    "  1  refused: no processor answered, it is in use by another program, or the processor, a file, a name or a\n"
    "     value was refused (the message says which)\n"
    "  2  wrong usage, or a state path that cannot be read (named before anything runs)";

// Why the simulator's state path cannot serve, or nothing when it names a
// readable file or one still to be made in an existing folder. Told before
// anything runs, as a run on a factory-fresh processor would only fail at
// its save.
std::optional<std::string> StatePathProblem(const std::string& stateFile) {
  namespace fs = std::filesystem;
  // u8path reads the option's text as UTF-8.
  const fs::path path = fs::u8path(stateFile);
  std::error_code error;
  // symlink_status looks at a link itself rather than its target; a path that does not exist yet
  // is not an error, since Save may create it.
  const fs::file_status entry = fs::symlink_status(path, error);
  if (error && error != std::errc::no_such_file_or_directory) return error.message();
  if (fs::is_symlink(entry)) {
    // A link is accepted only when its target exists; a dangling link is reported, and any other
    // error is passed on as its message.
    if (fs::exists(fs::status(path, error))) return std::nullopt;
    if (!error || error == std::errc::no_such_file_or_directory) return tr2("链接指向不存在的文件", "a link to nothing");
    return error.message();
  }
  // Anything that already exists at the path passes this check; whether it holds simulator state
  // is decided later by Load.
  if (fs::exists(entry)) return std::nullopt;
  // A bare name such as "state.bin" is checked against the current folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::file_status parent = fs::status(folder, error);
  if (error) return error.message();
  if (!fs::is_directory(parent)) return tr2("所在文件夹不是文件夹", "its folder is no folder");
  return std::nullopt;
}

// Runs the owner's side of the link until the wanted notification was
// handled; false when the link failed or nothing came in time.
bool RunLink(Connection& link, LinkEventQueue& events, int wantedMsg, LinkOutcome* outcome) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Waits only for the time left before the single deadline, so events that keep arriving cannot
    // extend the wait.
    const std::optional<LinkEvent> e = events.WaitNext(left);
    if (!e) return false;
    // The identity notification ends the wait before HandleLinkEvent sees it, and outcome keeps
    // its earlier value.
    if (e->msg == wantedMsg && wantedMsg == WM_LINK_IDENTITY) return true;
    *outcome = HandleLinkEvent(link, *e);
    // These outcomes end the wait at once; Talk gives kOldFirmware its own message and treats the
    // rest as an inability to connect.
    if (*outcome == LinkOutcome::kLinkLost || *outcome == LinkOutcome::kWrongDevice ||
        *outcome == LinkOutcome::kOldFirmware) {
      return false;
    }
    if (e->msg == wantedMsg) return true;
  }
}

bool Settle(Connection& link, LinkEventQueue& events, CKTV_Data& model, CKTVCommand& engine, LinkOutcome* outcome) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
  for (;;) {
    {
      // The lock is held only for the check and released before waiting, so events are handled
      // without it.
      LinkGuard hold(engine.Lock());
      if (transfer::Settled(model, engine)) return true;
    }
    // The deadline is tested after the settled check, so a model that settles exactly at the
    // deadline still counts as settled.
    if (std::chrono::steady_clock::now() > end) return false;
    if (const std::optional<LinkEvent> e = events.WaitNext(std::chrono::milliseconds(20))) {
      *outcome = HandleLinkEvent(link, *e);
      // Only a lost link stops settling early; any other outcome keeps polling, with waits of at
      // most 20 ms, until the deadline.
      if (*outcome == LinkOutcome::kLinkLost) return false;
    }
  }
}

}  // namespace

void AddLinkedFlag(CLI::App* command, bool& linked) {
  command->add_flag("--linked", linked,
                    "as the window while linked: the left/right partner of the channel's speaker type takes the "
                    "values the link shares (bands, crossovers, gain, polarity, limiter)");
}

void LinkSpeakerPairs(CKTV_Data& model) {
  for (const speaker_types::PairLink& p : speaker_types::BuildPairs(model.SpeakerTypes())) {
    // The right channel joins the left one's group, and disabled pairs are left as they are.
    if (p.enabled) model.Groups().SetGroup(p.right, model.Groups().Group(p.left));
  }
}

std::string SpeakerTypeNumbersHelp() {
  constexpr int kPerLine = 4;
  std::string text = "Speaker types (type set CH TYPE):";
  for (int type = 0; type < speaker_types::kTypeCount; ++type) {
    // Four types go on each line, so types 0 to 3 share the first line and 4 to 7 the second.
    text += (type % kPerLine == 0 ? "\n  " : ", ") + std::to_string(type) + " " + values::SpeakerTypeName(type, false);
  }
  return text;
}

Tunerctl::Tunerctl(CLI::App& app) : app_(app) {
  // A bare --simulator must not take the command as its state file.
  simulator_ = app.add_option("--simulator", stateFile_,
                              "talk to the built-in processor simulator, not USB; with =STATEFILE its memory is "
                              "loaded from STATEFILE when it exists and saved back to it at the end; STATEFILE.lock beside "
                              "it shows the processor in use")
                   ->expected(0, 1)
                   ->allow_extra_args(false)
                   ->type_name("[=STATEFILE]");
  app.add_flag("--chinese", chinese_, "show the system's texts in Chinese");
  // Exactly one subcommand must be given, otherwise parsing fails with a usage status.
  app.require_subcommand(1);
  app.fallthrough();  // the global options may also follow the command
  // Inherited by every command added later; Main adds the type numbers.
  app.footer(kExitStatusHelp);
}

void Tunerctl::RunOffline(CLI::App* command, std::function<int()> work) {
  // The callback only records the work; it runs from Main once parsing has finished.
  command->callback([this, work] { chosen_ = work; });
}

void Tunerctl::RunOnBackend(CLI::App* command, std::function<int(HidBackend&)> work) {
  command->callback([this, work] { chosen_ = [this, work] { return WithBackend(work); }; });
}

void Tunerctl::RunConnected(CLI::App* command, std::function<int(Session&)> work, int readyMsg,
                            std::function<int()> precheck) {
  // precheck runs before the backend is opened, so a rejected argument returns its status without
  // touching USB or the simulator's state file.
  command->callback([this, work, readyMsg, precheck] {
    chosen_ = [this, work, readyMsg, precheck] {
      if (precheck) {
        if (const int refused = precheck()) return refused;
      }
      // The work is wrapped in three layers: backend, then a fresh link, then Talk's connect and
      // read-back.
      return WithBackend([&](HidBackend& backend) {
        return WithLink(backend, [&](Link& link) { return Talk(link, work, readyMsg); });
      });
    };
  });
}

void Tunerctl::RunLinked(CLI::App* command, std::function<int(Link&)> work) {
  command->callback([this, work] {
    chosen_ = [this, work] { return WithBackend([&](HidBackend& backend) { return WithLink(backend, work); }); };
  });
}

int Tunerctl::Main(int argc, char** argv) {
  // Set before parsing so that --help shows the exit statuses followed by the speaker type
  // numbers.
  app_.footer(std::string(kExitStatusHelp) + "\n\n" + SpeakerTypeNumbersHelp());
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app_.exit prints the help or the error. Help returns 0 and maps to kExitDone; every other
    // parse error maps to kExitUsage.
    return app_.exit(e) == 0 ? kExitDone : kExitUsage;
  }
  if (chinese_) g_bChinese = 1;
  // With no chosen work the status is kExitUsage.
  return chosen_ ? chosen_() : kExitUsage;
}

int Tunerctl::WithBackend(const std::function<int(HidBackend&)>& work) {
  // Without --simulator the work talks to USB through hidapi.
  if (!*simulator_) {
    HidapiBackend backend;
    return work(backend);
  }
  auto sim = std::make_shared<ProcessorSimulator>();
  if (!stateFile_.empty()) {
    std::optional<std::string> problem = StatePathProblem(stateFile_);
    std::error_code missing;
    // A state file is loaded only when it exists. A missing file in an existing folder starts a
    // fresh simulator, which Save then creates.
    if (!problem && std::filesystem::exists(std::filesystem::u8path(stateFile_), missing) && !sim->Load(stateFile_)) {
      problem = tr2("无法从中读取模拟器状态", "no simulator state can be read from it");
    }
    if (problem) {
      // A bad state path stops the run with kExitUsage before any work runs.
      std::fprintf(stderr, "%s %s: %s\n", tr2("文件错误!", "error for file!"), stateFile_.c_str(), problem->c_str());
      return kExitUsage;
    }
  }
  SimHidBackend backend(sim, stateFile_);
  // WithLink reads this pointer, and it is cleared as soon as the work returns.
  runningSimulator_ = sim.get();
  const int status = work(backend);
  runningSimulator_ = nullptr;
  // A run refused the processor (in use elsewhere) has touched nothing, and
  // must not write the state the running program will save.
  if (!stateFile_.empty() && backend.WasOpened() && !sim->Save(stateFile_)) {
    std::fprintf(stderr, "%s %s\n", tr2("保存文件错误!", "save File Error!"), stateFile_.c_str());
    // A failed save replaces the work's status with kExitUsage.
    return kExitUsage;
  }
  return status;
}

int Tunerctl::WithLink(HidBackend& backend, const std::function<int(Link&)>& work) {
  // The user claims store is opened only on USB; with the simulator the connection gets nullptr.
  const std::unique_ptr<SettingsStore> claims = runningSimulator_ ? nullptr : OpenUserClaims();
  CKTV_Data model;
  CKTVCommand engine(model);
  LinkEventQueue events;
  // The engine posts its notifications to events, which RunLink and Settle drain.
  engine.SetOwner(&events);
  Connection connection(engine, backend, claims.get());
  Link link{model, engine, connection, events, runningSimulator_};
  const int status = work(link);
  // A work that returns early still leaves the link disconnected.
  if (connection.IsConnected()) connection.Disconnect();
  return status;
}

int Tunerctl::Talk(Link& parts, const std::function<int(Session&)>& work, int readyMsg) {
  Connection& link = parts.link;
  if (!link.ConnectFirst()) {
    // A failed first connect returns kExitRefused with a message chosen by the transport.
    std::fprintf(stderr, "%s\n", ConnectFailureText(link.Transport()));
    return kExitRefused;
  }
  LinkOutcome outcome = LinkOutcome::kNone;
  // The same wait closure and outcome variable are shared with Session, so the command's later
  // waits report through the same outcome.
  const auto wait = [&](int msg) { return RunLink(link, parts.events, msg, &outcome); };
  if (!wait(readyMsg)) {
    if (link.IsConnected()) link.Disconnect();
    std::fprintf(stderr, "%s\n", outcome == LinkOutcome::kOldFirmware ? OldFirmwareText() : UnableToConnectText());
    return kExitRefused;
  }
  // SlotOperations asks the connection whether it is still connected each time it needs to know.
  presets::SlotOperations slots(parts.engine, [&link] { return link.IsConnected(); });
  const auto settle = [&] { return Settle(link, parts.events, parts.model, parts.engine, &outcome); };
  Session session{parts.model, parts.engine, link, slots, wait, parts.simulator, settle};
  return work(session);
}

}  // namespace cli
