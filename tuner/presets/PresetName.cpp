#include "tuner/presets/PresetName.h"

#include "tuner/model/Names.h"
#include "tuner/model/Notifier.h"

namespace presets {

std::string PresetNameOf(const std::string& name) { return names::CutText(name, kNameBytes); }

bool TellIfNameCut(const std::string& name) {
  const std::string kept = PresetNameOf(name);
  if (kept == name) return false;
  const std::string zh = "名称过长，已截为“" + kept + "”";
  const std::string en = "The name is too long; it was cut to \"" + kept + "\"";
  ShowMessage(zh.c_str(), en.c_str());
  return true;
}

}  // namespace presets
