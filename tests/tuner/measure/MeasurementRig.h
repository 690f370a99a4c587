#pragma once
// A measurement rig for the tests: the tuner's model, the simulated
// processor that follows it (each settle copies the channel records over,
// as the link would), a virtual car around that processor and the audio
// seam into it.

#include <memory>
#include <string>

#include "tuner/measure/MeasurementProcedure.h"
#include "tuner/measure/VirtualCarIO.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/sim/ProcessorSimulator.h"
#include "tuner/sim/VirtualCar.h"

namespace measuretest {

inline sim::CarDescription CarFrom(const std::string& json) {
  sim::CarDescription car;
  std::string error;
  if (!sim::CarDescription::Parse(json, car, error)) car.name = "unreadable: " + error;
  return car;
}

struct MeasurementRig {
  explicit MeasurementRig(const sim::CarDescription& description, uint64_t seed = 5)
      : car(description, processor, seed), audio(car) {
    edits::ChannelEdits e(model, false);
    for (int ch = 0; ch < layout::kChannelCount; ++ch) e.SetSoundOn(ch, 1);
    Settle();
  }

  // Every channel record of the model into the processor's live settings.
  bool Settle() {
    ++settles;
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      std::vector<uint8_t> record(layout::kChannelRecordSize);
      model.Out(ch).PackAll(record.data());
      processor.SetChannelRecord(0, ch, record);
    }
    return true;
  }

  measure::ModelAccess Access() {
    return {[this](const std::function<void(CKTV_Data&, bool)>& edit) { edit(model, false); }, [this] { return Settle(); }};
  }

  CKTV_Data model;
  ProcessorSimulator processor;
  sim::VirtualCar car;
  measure::VirtualCarIO audio;
  int settles = 0;
};

}  // namespace measuretest
