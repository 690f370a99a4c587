#pragma once
// tunerctl's preset file and preset slot commands:
//   preset save FILE | preset load FILE | preset show FILE [--json]
//   preset show FILE --curve CH [--band B]
//   slot list | slot recall N [--json] | slot store N NAME | slot delete N

#include <string>

#include "tuner/cli/Tunerctl.h"

namespace cli {

void AddPresetCommands(Tunerctl& ctl, CLI::App& app);

// The 241-point response of output channel 0..9 as CSV lines
// "frequency_hz,db": the sum of its filters (filter < 0), or filter 0..32 alone.
std::string CurveCsv(const CKTV_Data& model, int channel, int filter);

}  // namespace cli
