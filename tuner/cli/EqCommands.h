#pragma once
// tunerctl eq export, import and fit: a channel's equaliser as filter text,
// a filter text into a channel, and the automatic equalisation of a channel
// from a measurement.

#include <CLI/CLI.hpp>

namespace cli {

class Tunerctl;
void AddEqCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
