#include "tuner/cli/DeviceCommands.h"

#include <cstdio>

#include "tuner/cli/SettingsDump.h"
#include "tuner/cli/Tunerctl.h"
#include "tuner/link/CKTVCommand.h"
#include "tuner/link/Connection.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/sim/ProcessorSimulator.h"

namespace cli {
namespace {

int ListDevices(HidBackend& backend) {
  int found = 0;
  for (const HidDeviceInfo& d : backend.Enumerate()) {
    if (!usb_id::Matches(d)) continue;
    std::printf("%s  %04x:%04x  version %04x\n", d.path.c_str(), d.vendorId, d.productId, d.version);
    ++found;
  }
  if (found == 0) {
    std::fprintf(stderr, "%s\n", NoProcessorText());
    return kExitRefused;
  }
  return kExitDone;
}

}  // namespace

void AddDeviceCommands(Tunerctl& ctl, CLI::App& app) {
  ctl.RunOnBackend(app.add_subcommand("devices", "list the processors present on USB (path, ids, version)"),
                   ListDevices);

  ctl.RunConnected(
      app.add_subcommand("identify", "connect and print the processor's identification"),
      [](Session& s) {
        LinkGuard hold(s.engine.Lock());
        std::printf("%s\n", s.model.Image().IdentificationText().c_str());
        // The simulated processor says whether its firmware was updated.
        const std::string note = s.simulator ? s.simulator->FirmwareNote() : std::string();
        if (!note.empty()) std::printf("%s\n", note.c_str());
        return kExitDone;
      },
      WM_LINK_IDENTITY);

  CLI::App* dump = app.add_subcommand(
      "dump", "connect, read the live settings back and print them as a table, or with --json as one JSON object");
  const CLI::Option* json = dump->add_flag("--json", "one JSON object (see README) instead of the table");
  ctl.RunConnected(dump, [json](Session& s) {
    LinkGuard hold(s.engine.Lock());
    std::fputs((json->count() > 0 ? DumpJson(s.model) : DumpTable(s.model)).c_str(), stdout);
    return kExitDone;
  });
}

}  // namespace cli
