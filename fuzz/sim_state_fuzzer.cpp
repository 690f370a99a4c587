// The processor simulator's state-file reader: any bytes, and a valid state
// with arbitrary memory, loaded and then read back and printed as
// `tunerctl --simulator=STATE dump` does.

#include "fuzz/Overlay.h"
#include "fuzz/Printout.h"
#include "fuzz/QuietNotifier.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/sim/ProcessorSimulator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietNotifier quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once (a run costs less than building them): a state load replaces
    // the whole memory, and the model takes the whole image.
    static ProcessorSimulator sim;
    static CKTV_Data model;
    static const std::vector<uint8_t> factory = ProcessorSimulator().State();
    const std::vector<uint8_t> raw(data, data + size);
    const std::vector<uint8_t> state = sim.LoadState(raw) ? raw : overlaid(factory, data, size);
    if (!sim.LoadState(state))
        return 0;
    // The memory saves as it was loaded.
    const size_t memoryEnd = ProcessorSimulator::StateSize();
    if (!std::equal(state.begin(), state.begin() + long(memoryEnd), sim.State().begin()))
        std::abort();
    for (int slot = 0; slot <= ProcessorSimulator::kSlots; ++slot) {
        (void)sim.SlotName(slot);
        for (int channel = 0; channel < 10; ++channel)
            (void)sim.ChannelRecord(slot, channel);
    }
    (void)sim.Identity();
    std::memcpy(model.Image().Data(), state.data() + (memoryEnd - ParamImage::Size()), ParamImage::Size());
    model.ApplyPreset(0, false);
    printAsTunerctl(model);
    return 0;
}
