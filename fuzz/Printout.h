#pragma once
// The model printed as tunerctl prints it, cheaply enough for millions of
// runs: the table on every input (it reads every value the JSON reads,
// through the same lookups), the JSON, fifty times dearer, whenever the texts
// it escapes differ from the last ones it printed (its own risk is text).

#include "tuner/cli/SettingsDump.h"
#include "tuner/model/CKTV_Data.h"

#include <map>
#include <string>
#include <tuple>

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
    static std::map<std::tuple<bool, bool, int>, std::string> printedFor; // one per kind of printout
    std::string& printed = printedFor[{parts.identification, parts.system, parts.slotNames}];
    std::string texts = textsOf(model, parts);
    if (texts == printed)
        return;
    (void)DumpJson(model, parts);
    printed = std::move(texts);
}
