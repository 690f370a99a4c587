#pragma once
// The model printed as tunerctl prints it, cheaply enough for millions of
// runs. On every input: the table (it reads every value the JSON reads,
// through the same lookups), and the texts through the JSON printer, strict,
// since the dump counts on them being UTF-8 by then. The whole JSON, fifty
// times dearer, once for each kind of printout and set of kinds of texts:
// the printer's paths for a text depend on the kinds of bytes in it.

#include "tuner/cli/SettingsDump.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Names.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

inline std::vector<std::string> textsOf(const CKTV_Data& model, const DumpParts& parts)
{
    std::vector<std::string> texts{names::ToText(model.Image().IdentificationText()), model.PresetName(0)};
    for (int slot = 1; slot <= parts.slotNames; ++slot)
        texts.push_back(model.PresetName(slot));
    for (int channel = 0; channel < 10; ++channel)
        texts.push_back(model.Out(channel).Name());
    return texts;
}

// One letter per text: which of plain, control, quote or backslash, DEL and
// multi-byte characters it holds, and whether it is empty.
inline char byteKinds(const std::string& text)
{
    int kinds = text.empty() ? 1 : 0;
    for (unsigned char c : text)
        kinds |= c >= 0x80 ? 2 : c == 0x7f ? 4 : c < 0x20 ? 8 : c == '"' || c == '\\' ? 16 : 32;
    return char('0' + kinds);
}

inline void printAsTunerctl(const CKTV_Data& model, const DumpParts& parts = {})
{
    (void)DumpTable(model, parts);
    const std::vector<std::string> texts = textsOf(model, parts);
    (void)nlohmann::json(texts).dump(); // throws on a text that is not UTF-8
    // Kinds already printed; bounded, forgotten when full.
    static std::unordered_set<std::string> printed;
    std::string key = std::to_string(parts.identification) + std::to_string(parts.system)
        + std::to_string(parts.slotNames) + ':';
    std::set<char> kinds;
    for (const std::string& text : texts)
        kinds.insert(byteKinds(text));
    key.append(kinds.begin(), kinds.end());
    if (printed.count(key))
        return;
    if (printed.size() >= 100000)
        printed.clear();
    (void)DumpJson(model, parts);
    printed.insert(std::move(key));
}
