#pragma once
// tunerctl set and band: every value the window edits on a channel (gain,
// delay, mute, polarity, crossovers, limiter) and on one of its bands
// (frequency, gain, Q, type, slope, bypass), in the window's units and
// ranges and through the same edit service, several values as one edit.

#include <CLI/CLI.hpp>

namespace cli {

class Tunerctl;
void AddValueCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
