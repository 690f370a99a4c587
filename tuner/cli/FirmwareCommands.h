#pragma once
// tunerctl's firmware commands: firmware FILE [--log], factory-reset [--yes].

#include "tuner/cli/Tunerctl.h"

namespace cli {

void AddFirmwareCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
