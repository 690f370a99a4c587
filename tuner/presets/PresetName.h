#pragma once
// The one width of a preset name: a slot button, the form's header, a preset
// file's title and tunerctl all show a name cut the same way, and the user is
// told when a name was cut.

#include <cstddef>
#include <string>

namespace presets {

// GBK bytes of a preset name: what the processor gives back of a slot's name
// (it takes 15, but answers with 13).
constexpr size_t kNameBytes = 13;

// The name cut to kNameBytes in GBK, at whole characters.
std::string PresetNameOf(const std::string& name);

// Tells the user, through the installed notifier, that a name did not fit
// and what was kept of it; says nothing when it fits. True when it was cut.
bool TellIfNameCut(const std::string& name);

}  // namespace presets
