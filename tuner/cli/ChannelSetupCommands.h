#pragma once
// tunerctl type, link and routing: speaker types, the left/right link and
// the input routing matrix, by the same rules and texts as the tuner's form.

#include <CLI/CLI.hpp>

namespace cli {

class Tunerctl;
void AddChannelSetupCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
