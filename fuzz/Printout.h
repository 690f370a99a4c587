#pragma once
// The model printed as tunerctl prints it, cheaply enough for millions of
// runs: the table on every input (it reads every value the JSON reads,
// through the same lookups), the JSON, fifty times dearer, once for each set
// of texts it escapes (its own risk is text).

#include "tuner/cli/SettingsDump.h"
#include "tuner/model/CKTV_Data.h"

#include <string>
#include <unordered_set>

inline std::string textsOf(const CKTV_Data& model, const DumpParts& parts)
{
    std::string texts = model.Image().IdentificationText() + '\n' + model.PresetName(0);
    for (int slot = 1; slot <= parts.slotNames; ++slot)
        texts += '\n' + model.PresetName(slot);
    for (int channel = 0; channel < 10; ++channel)
        texts += '\n' + model.Out(channel).Name();
    return texts;
}

inline void printAsTunerctl(const CKTV_Data& model, const DumpParts& parts = {})
{
    (void)DumpTable(model, parts);
    // Texts already printed, with the kind of printout; bounded, forgotten when full.
    static std::unordered_set<std::string> printed;
    std::string key = std::to_string(parts.identification) + std::to_string(parts.system)
        + std::to_string(parts.slotNames) + '\n' + textsOf(model, parts);
    if (printed.count(key))
        return;
    if (printed.size() >= 100000)
        printed.clear();
    (void)DumpJson(model, parts);
    printed.insert(std::move(key));
}
