// tunerctl measure where the build had no FFT, WAV or sound library: the
// command says so instead of being unknown.

#include <cstdio>

#include "tuner/cli/MeasureCommands.h"
#include "tuner/cli/Tunerctl.h"
#include "tuner/model/Globals.h"

namespace cli {

void AddMeasureCommands(Tunerctl& ctl, CLI::App& app) {
  CLI::App* measure = app.add_subcommand("measure", "measure channels with sweeps (not built into this tunerctl)");
  measure->allow_extras();
  ctl.RunOffline(measure, [] {
    std::fprintf(stderr, "%s\n", tr2("此 tunerctl 未包含测量功能 (缺少 FFTW3、libsndfile 或 PortAudio)",
                                     "this tunerctl was built without measuring (FFTW3, libsndfile or PortAudio missing)"));
    return kExitRefused;
  });
}

}  // namespace cli
