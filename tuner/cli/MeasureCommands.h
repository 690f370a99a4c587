#pragma once
// tunerctl measure: sweeps through the processor, recorded by a sound card
// or the virtual car, written as impulse responses, responses, arrival
// times and a JSON summary; measure show reads such a folder back.

#include <CLI/CLI.hpp>

namespace cli {

class Tunerctl;
void AddMeasureCommands(Tunerctl& ctl, CLI::App& app);

}  // namespace cli
