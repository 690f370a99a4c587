#pragma once
// tunerctl curve, sum and align: a channel's curve with its phase, the
// acoustic sum of chosen channels, and delays from the speakers' distances.

#include <CLI/CLI.hpp>

namespace cli {

class Tunerctl;
void AddAcousticCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
