#pragma once
// Every value of the form that a read-back replaces: the ten channels, the
// speaker types and the system items 144 and 150. The form keeps one as
// the processor last held it, to name what a read-back would replace and to
// send the form's own values instead when the user says so.

#include <QStringList>

#include <array>

#include "tuner/model/CKTV_OutData.h"
#include "tuner/model/SpeakerTypes.h"

class CKTV_Data;

namespace app {

struct SettingsSnapshot {
  std::array<CKTV_OutData::Settings, ::layout::kChannelCount> channels;
  speaker_types::TypeTable types{};
  int masterVolume = 0, masterSound = 0, source = 0, noiseGate = 0, controlDelay = 0;

  // Call both under the link lock.
  static SettingsSnapshot Of(const CKTV_Data& model);
  // With mark, what differs from the model is marked for sending (the
  // system items included).
  void PutInto(CKTV_Data& model, bool mark) const;
};

// What `form` holds that `processor` does not, one line per channel or
// system value, in the current language ("CH3: EQ, gain"); empty when they
// agree.
QStringList Differences(const SettingsSnapshot& processor, const SettingsSnapshot& form);

}  // namespace app
