#include "tuner/app/CDSP550App.h"

#include <QApplication>
#include <QIcon>

#include <filesystem>
#include <system_error>

#include "tuner/app/AppResources.h"
#include "tuner/app/CDSP550Doc.h"
#include "tuner/app/CDSP550View.h"
#include "tuner/app/CMainFrame.h"
#include "tuner/app/MainForm.h"
#include "tuner/app/SkinArt.h"
#include "tuner/app/ViewLink.h"
#include "tuner/link/Connection.h"
#include "tuner/device/DeviceLock.h"
#include "tuner/platform/GuiNotifier.h"
#include "tuner/platform/Language.h"
#include "tuner/platform/MessageBox.h"
#include "tuner/sim/ProcessorSimulator.h"
#include "tuner/sim/SimHidBackend.h"

namespace app {

CDSP550App::CDSP550App() = default;

CDSP550App::~CDSP550App() { ExitInstance(); }

bool CDSP550App::InitInstance(const CommandLine& commandLine) {
  if (commandLine.registration || !commandLine.error.isEmpty()) return false;
  if (!LockSimulatorState(commandLine)) return false;
  // The program always starts in Chinese, whatever the system's locale.
  platform::setChinese(true);
  doc_ = std::make_unique<CDSP550Doc>();
  CreateAppResources();
  // Every other window's text in pixels too, so the screen's dpi changes nothing.
  QApplication::setFont(Resources().font12);
  graphMode_ = 3;
  graphChannel_ = 0;

  frame_ = std::make_unique<CMainFrame>();
  QIcon icon;
  for (int size : {16, 32, 48}) icon.addPixmap(art::ProgramIcon(size));
  frame_->setWindowIcon(icon);

  notifier_ = std::make_unique<platform::GuiNotifier>(frame_.get());
  view_ = new CDSP550View(*doc_, frame_.get());
  frame_->SetView(view_);
  frame_->SetCloseHandler([view = view_] {
    if (!view->Form()->AgreeToClose()) return false;
    view->ShutdownLink();
    return true;
  });
  view_->SetUseSimulator(commandLine.simulator, commandLine.simulatorState);
  view_->OnInitialUpdate();
  if (!LoadSimulatorState(commandLine)) return false;
  simulatorState_ = commandLine.simulatorState;

  if (commandLine.english) view_->ToggleLanguage();
  frame_->CenterOnScreen();
  frame_->show();
  return true;
}

ProcessorSimulator* CDSP550App::Simulator() const {
  return view_ && view_->Link() ? view_->Link()->Simulator() : nullptr;
}

bool CDSP550App::LockSimulatorState(const CommandLine& commandLine) {
  if (!commandLine.simulator || commandLine.simulatorState.isEmpty()) return true;
  const std::string lockFile = SimHidBackend::LockFileFor(commandLine.simulatorState.toStdString());
  if (DeviceLock::TakeFile(lockFile, &stateLock_) != DeviceLock::Outcome::kHeldElsewhere) return true;
  platform::setChinese(!commandLine.english);
  platform::messageBoxText(nullptr, QString::fromUtf8(InUseText()) + "\n" + commandLine.simulatorState);
  return false;
}

// The simulator's memory from its state file (a missing file: factory
// memory). A file there that cannot be read is told and the program ends
// without saving over it: a run on factory memory would replace the user's
// state at exit.
bool CDSP550App::LoadSimulatorState(const CommandLine& commandLine) {
  const QString& path = commandLine.simulatorState;
  ProcessorSimulator* sim = Simulator();
  if (!sim || path.isEmpty()) return true;
  std::error_code error;
  const std::filesystem::file_status entry =
      std::filesystem::symlink_status(std::filesystem::u8path(path.toStdString()), error);
  const bool missing = !std::filesystem::exists(entry) && (!error || error == std::errc::no_such_file_or_directory);
  if (missing || sim->Load(path.toStdString())) return true;
  platform::setChinese(!commandLine.english);
  platform::messageBoxText(nullptr, platform::text2("文件错误!", "error for file!") + "\n" + path);
  return false;
}

int CDSP550App::ExitInstance() {
  if (ProcessorSimulator* sim = Simulator(); sim && !simulatorState_.isEmpty()) {
    if (!sim->Save(simulatorState_.toStdString())) platform::messageBox(nullptr, "保存文件错误!", "save File Error!");
    simulatorState_.clear();
  }
  stateLock_.reset();
  notifier_.reset();
  frame_.reset();
  view_ = nullptr;
  doc_.reset();
  return 0;
}

}  // namespace app
