#pragma once
// A whole measurement: for each microphone position and each channel, the
// processor's first left/right input pair is routed so that its left plays
// only on the measured channel and its right only on the reference speaker,
// a level check and the sweep are played and recorded, and the capture is
// analysed. The routing is restored exactly afterwards, also after an error
// or a cancel.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tuner/measure/AudioIO.h"
#include "tuner/measure/Calibration.h"
#include "tuner/measure/SweepAnalysis.h"

class CKTV_Data;

namespace measure {

constexpr int kMeasuredInput = 6;   // routing row of the signal's left
constexpr int kReferenceInput = 7;  // and of its right

// The model as the procedure edits it: `locked` runs an edit under the link
// lock (connected: whether edits are marked for sending); `settle` waits
// until the processor has every edit made so far.
struct ModelAccess {
  std::function<void(const std::function<void(CKTV_Data& model, bool connected)>&)> locked;
  std::function<bool()> settle;
};

struct MeasurementPlan {
  std::vector<int> channels;  // 0..9
  int positions = 1;
  SweepSettings sweep;
  int referenceChannel = -1;  // 0..9, or -1: the first tweeter or midrange the channel types name
  Calibration calibration;    // empty: none
  double gateSeconds = 0;     // > 0: responses only this long after the direct sound
};

struct ChannelMeasurement {
  int channel = 0;
  std::vector<SweepMeasurement> positions;
  Spectrum response;          // calibrated, power average of the positions, own delay out of the phase
  double arrivalSeconds = 0;  // mean over the positions, after the timing reference
};

// The first channel whose type names a tweeter, else a midrange; -1 when none does.
int DefaultReferenceChannel(const CKTV_Data& model);

class MeasurementProcedure {
 public:
  MeasurementProcedure(ModelAccess model, AudioIO& audio, MeasurementPlan plan);

  // A line for the user at each step.
  std::function<void(const std::string&)> status;
  // Before each microphone position (0 ...): false cancels the measurement.
  std::function<bool(int position)> beforePosition;

  // False with a message when anything failed; nothing in out is then a result.
  bool Run(std::vector<ChannelMeasurement>& out, std::string& error);
  int ReferenceChannel() const { return plan_.referenceChannel; }

 private:
  bool Prepare(std::string& error);
  bool MeasureOne(int channel, int position, SweepMeasurement& out, std::string& error);
  bool RouteFor(int channel, std::string& error);
  bool CheckLevel(std::string& error);
  void Restore();
  void Say(const std::string& line) const;

  ModelAccess model_;
  AudioIO& audio_;
  MeasurementPlan plan_;
  SweepAnalyser analyser_;
  std::vector<std::array<int, 16>> savedRouting_;
};

}  // namespace measure
