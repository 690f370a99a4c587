#pragma once
// tunerctl's device commands: devices, identify, dump [--json].

#include "tuner/cli/Tunerctl.h"

namespace cli {

void AddDeviceCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
