// The preset file readers (.dsps and .dspa): validation of any bytes, and a
// valid file with arbitrary values applied to the model and printed as
// `tunerctl preset show` does (see Printout.h). The first byte picks the format.

#include "fuzz/Overlay.h"
#include "fuzz/Printout.h"
#include "fuzz/QuietNotifier.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/presets/PresetFile.h"

#include <cstdlib>

using presets::PresetFormat;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietNotifier quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const PresetFormat format = data[0] & 1 ? PresetFormat::kAll : PresetFormat::kSingle;
    ++data, --size;
    // One model for every input (building one costs more than a run): a load
    // writes every record it reads and applies them all.
    static CKTV_Data model;
    const std::vector<uint8_t> raw(data, data + size);
    static const std::vector<uint8_t> factory[2] = {presets::Encode(PresetFormat::kSingle, model),
                                                    presets::Encode(PresetFormat::kAll, model)};
    const std::vector<uint8_t> file =
        presets::IsValid(format, raw) ? raw : overlaid(factory[format == PresetFormat::kAll], data, size);
    if (!presets::IsValid(format, file))
        return 0;
    presets::Apply(format, file, model, false);
    const DumpParts parts{false, format == PresetFormat::kAll, format == PresetFormat::kAll ? 20 : 0};
    printAsTunerctl(model, parts);
    // What was loaded saves as a valid file again.
    if (!presets::IsValid(format, presets::Encode(format, model)))
        std::abort();
    return 0;
}
