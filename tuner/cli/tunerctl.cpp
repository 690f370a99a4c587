// tunerctl: the command-line front end of the tuner core. Each command group
// adds its subcommands here.

#include "tuner/cli/AcousticCommands.h"
#include "tuner/cli/ChannelSetupCommands.h"
#include "tuner/cli/Console.h"
#include "tuner/cli/DeviceCommands.h"
#include "tuner/cli/EqCommands.h"
#include "tuner/cli/FirmwareCommands.h"
#include "tuner/cli/MeasureCommands.h"
#include "tuner/cli/PresetCommands.h"
#include "tuner/cli/Tunerctl.h"

int main(int argc, char** argv) {
  cli::PrepareConsole();
  CLI::App app("tunerctl: tunes the processor from the command line", "tunerctl");
  cli::Tunerctl ctl(app);
  cli::AddDeviceCommands(ctl, app);
  cli::AddPresetCommands(ctl, app);
  cli::AddFirmwareCommands(ctl, app);
  cli::AddChannelSetupCommands(ctl, app);
  cli::AddEqCommands(ctl, app);
  cli::AddAcousticCommands(ctl, app);
  cli::AddMeasureCommands(ctl, app);
  return ctl.Main(argc, argv);
}
