#pragma once
// The frame every tunerctl command runs in: the global options, the
// processor (USB or the simulator) and, for the commands that talk to it, a
// connected link whose read-back is done. A command group adds its
// subcommands with CLI11 and hands each one its work through one of the
// Run* methods; main() parses and runs the chosen work.
//
// Exit status of every command: 0 done, 1 refused or failed (the system's
// message on stderr), 2 wrong usage or an unreadable state file; every help
// text lists them.

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "tuner/link/LinkMessages.h"

class CKTVCommand;
class CKTV_Data;
class Connection;
class HidBackend;
class LinkEventQueue;
class ProcessorSimulator;
namespace presets {
class SlotOperations;
}

namespace cli {

constexpr int kExitDone = 0, kExitRefused = 1, kExitUsage = 2;

// A link to the processor, not connected yet: for commands that connect
// their own way (the firmware update). The owner's notifications arrive in
// events.
struct Link {
  CKTV_Data& model;
  CKTVCommand& engine;
  Connection& link;
  LinkEventQueue& events;
  const ProcessorSimulator* simulator;  // the simulated processor, nullptr on USB
};

// A connected processor whose live settings were read back into the model.
struct Session {
  CKTV_Data& model;
  CKTVCommand& engine;
  Connection& link;
  presets::SlotOperations& slots;
  // Runs the link until the notification msg was handled; false when the
  // link failed or nothing came in time.
  std::function<bool(int msg)> wait;
  const ProcessorSimulator* simulator;  // the simulated processor, nullptr on USB
  // Runs the link until every edit made so far was acknowledged (nothing
  // marked, nothing but a status poll queued); false when the link failed
  // or it took too long.
  std::function<bool()> settle;
};

// --linked on a command that edits: the edit follows the window's link rule
// as if the left/right pairs of matching speaker types (those `link` makes)
// were linked.
void AddLinkedFlag(CLI::App* command, bool& linked);
// Links those pairs in the model, copying nothing (the caller holds the link lock).
void LinkSpeakerPairs(CKTV_Data& model);

// The numbers `type set` takes, with their English names, for a help text.
std::string SpeakerTypeNumbersHelp();

class Tunerctl {
 public:
  // Adds the global options (--simulator[=STATEFILE], --chinese) to app.
  explicit Tunerctl(CLI::App& app);

  // The work of a subcommand, chosen when it is parsed.
  // Needs no processor (preset files).
  void RunOffline(CLI::App* command, std::function<int()> work);
  // Needs the backend only (listing devices).
  void RunOnBackend(CLI::App* command, std::function<int(HidBackend&)> work);
  // Connects first; precheck (optional) refuses before connecting with a
  // non-zero status. readyMsg is the notification after which work runs
  // (the read-back's end by default, WM_LINK_IDENTITY for identification).
  void RunConnected(CLI::App* command, std::function<int(Session&)> work, int readyMsg = WM_LINK_LIVE_OUTPUTS,
                    std::function<int()> precheck = {});

  // Gives the work a link that it connects itself.
  void RunLinked(CLI::App* command, std::function<int(Link&)> work);

  // Parses the command line and runs the chosen work; returns the exit status.
  int Main(int argc, char** argv);

 private:
  int WithBackend(const std::function<int(HidBackend&)>& work);
  int WithLink(HidBackend& backend, const std::function<int(Link&)>& work);
  int Talk(Link& link, const std::function<int(Session&)>& work, int readyMsg);

  CLI::App& app_;
  CLI::Option* simulator_ = nullptr;
  std::string stateFile_;
  bool chinese_ = false;
  std::function<int()> chosen_;
  const ProcessorSimulator* runningSimulator_ = nullptr;  // while WithBackend runs on the simulator
};

}  // namespace cli
