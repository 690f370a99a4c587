#include "tuner/cli/FirmwareCommands.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tuner/link/FirmwareUpdate.h"
#include "tuner/link/HeadlessView.h"
#include "tuner/link/LinkEventQueue.h"
#include "tuner/model/Globals.h"

namespace cli {
namespace {

// Longer than any stage's wait: the pump reports a silent device before this.
constexpr auto kSilenceLimit = std::chrono::seconds(60);
constexpr int kBarWidth = 40;

struct FirmwareArgs {
  std::string file;
  bool log = false;
};

// The status line and, on a terminal, a progress bar redrawn in place under it.
class Progress {
 public:
  explicit Progress(int range) : range_(range > 0 ? range : 1), terminal_(isatty(STDOUT_FILENO) == 1) {}

  void Line(const char* text) {
    Clear();
    std::printf("%s\n", text);
    Draw();
  }
  void Set(int position) {
    position_ = std::min(position, range_);
    Draw();
  }
  void Finish() { Clear(); }
  // The update is done: the bar stays, full.
  void Complete() {
    position_ = range_;
    Draw();
    if (drawn_) std::printf("\n");
    drawn_ = false;
  }

 private:
  void Clear() {
    if (terminal_ && drawn_) std::printf("\r\033[K");
    drawn_ = false;
  }
  void Draw() {
    if (!terminal_) return;
    const int filled = position_ * kBarWidth / range_;
    std::printf("\r[%s%s] %3d%%", std::string(filled, '#').c_str(), std::string(kBarWidth - filled, ' ').c_str(),
                position_ * 100 / range_);
    std::fflush(stdout);
    drawn_ = true;
  }

  int range_;
  int position_ = 0;
  bool terminal_;
  bool drawn_ = false;
};

// Lines of --log, written on the pump thread. Each is announced through the
// link's own event queue, so it is printed in order with the status texts.
class PacketLog {
 public:
  static constexpr int kMsgPacketWritten = 0x8100;  // wParam = line number

  explicit PacketLog(LinkEventQueue& events) : events_(events) {}

  void Add(int stage, const std::vector<uint8_t>& payload) {
    static const char kHex[] = "0123456789abcdef";
    std::string line = std::to_string(stage) + ":";
    for (uint8_t b : payload) {
      line += kHex[b >> 4];
      line += kHex[b & 0x0F];
    }
    size_t number;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      number = lines_.size();
      lines_.push_back(std::move(line));
    }
    events_.Post(kMsgPacketWritten, static_cast<intptr_t>(number), 0);
  }
  std::string Line(intptr_t number) {
    std::lock_guard<std::mutex> hold(mutex_);
    return lines_.at(static_cast<size_t>(number));
  }

 private:
  LinkEventQueue& events_;
  std::mutex mutex_;
  std::deque<std::string> lines_;
};

// The last stage's status says what the completion line says: the result is
// printed once, when the update is done.
bool IsResult(firmware::UpdateStatus status) {
  return status == firmware::UpdateStatus::kUpdated || status == firmware::UpdateStatus::kControllerEnd;
}

void PrintStatus(Progress& progress, firmware::UpdateStatus status) {
  if (const char* text = firmware::StatusText(status)) progress.Line(text);
}

int Fail(Progress& progress) {
  progress.Finish();
  std::fprintf(stderr, "%s\n", UnableToConnectText());
  return kExitRefused;
}

int UpdateFirmware(Link& l, const FirmwareArgs& a) {
  firmware::FirmwareUpdate update(l.link);
  PacketLog log(l.events);
  if (a.log) update.SetPacketObserver([&log](int stage, const std::vector<uint8_t>& p) { log.Add(stage, p); });
  if (!update.Load(a.file)) return kExitRefused;
  Progress progress(update.ProgressRange());
  const bool opened =
      update.SearchAndOpen([&progress] { PrintStatus(progress, firmware::UpdateStatus::kSearching); });
  if (!opened) return Fail(progress);
  std::optional<firmware::UpdateStatus> shown;
  for (;;) {
    const std::optional<LinkEvent> e = l.events.WaitNext(kSilenceLimit);
    if (!e) {
      l.link.Disconnect();
      return Fail(progress);
    }
    if (e->msg == PacketLog::kMsgPacketWritten) {
      progress.Line(log.Line(e->wParam).c_str());
      continue;
    }
    if (e->msg == WM_LINK_UPDATE_STATUS) {
      // A stage repeats its status with each packet; a line tells a change.
      const auto status = static_cast<firmware::UpdateStatus>(e->wParam);
      if (!IsResult(status) && status != shown) PrintStatus(progress, status);
      shown = status;
    } else if (e->msg == WM_LINK_UPDATE_PROGRESS) {
      progress.Set(static_cast<int>(e->wParam));
    }
    switch (HandleLinkEvent(l.link, *e)) {
      case LinkOutcome::kUpdateDone:
        progress.Complete();
        std::printf("%s\n", firmware::CompletedText());
        return kExitDone;
      case LinkOutcome::kLinkLost:
        return Fail(progress);
      default:
        break;
    }
  }
}

// The design's Yes/No question on the terminal; only "y" or "yes" agree.
bool AgreesToFactoryReset() {
  std::printf("%s [y/N] ", firmware::FactoryResetQuestion());
  std::fflush(stdout);
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "是";
}

}  // namespace

void AddFirmwareCommands(Tunerctl& ctl, CLI::App& app) {
  auto update = std::make_shared<FirmwareArgs>();
  CLI::App* firmwareCommand = app.add_subcommand(
      "firmware", "update the processor (.dsp) or its hand controller (.contr) from FILE, with the update's status "
                  "texts and, on a terminal, a progress bar");
  firmwareCommand->add_option("FILE", update->file, "the firmware image")->required();
  firmwareCommand->add_flag("--log", update->log,
                            "print every packet written: the stage in decimal, ':', the payload in hex");
  ctl.RunLinked(firmwareCommand, [update](Link& l) { return UpdateFirmware(l, *update); });

  auto yes = std::make_shared<bool>(false);
  CLI::App* resetCommand = app.add_subcommand(
      "factory-reset", "restore the processor's factory settings (all its data is lost) after a yes/no question");
  resetCommand->add_flag("--yes", *yes, "do not ask");
  ctl.RunConnected(
      resetCommand,
      [](Session& s) {
        return firmware::RestoreFactorySettings(s.link) && s.wait(WM_LINK_BATCH_DONE) ? kExitDone : kExitRefused;
      },
      WM_LINK_LIVE_OUTPUTS, [yes] { return *yes || AgreesToFactoryReset() ? kExitDone : kExitRefused; });
}

}  // namespace cli
