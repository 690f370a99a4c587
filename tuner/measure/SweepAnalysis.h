#pragma once
// One capture of the measurement signal made into a measurement: the
// impulse responses of the measured channel and of the timing reference,
// and the arrival of the direct sound timed from the reference's, so that
// playback latency and separate clocks cancel.

#include <memory>
#include <string>
#include <vector>

#include "tuner/measure/Deconvolution.h"
#include "tuner/measure/ImpulseAnalysis.h"
#include "tuner/measure/MeasurementSignal.h"

namespace measure {

// The impulse responses kept start this long before the timing
// reference's direct sound and last kImpulseSeconds.
constexpr double kImpulseLeadSeconds = 0.1;
constexpr double kImpulseSeconds = 0.5;

struct SweepMeasurement {
  int rate = 0;
  std::vector<double> impulse;    // the measured channel
  std::vector<double> reference;  // the reference speaker, on the same time base
  double impulseStartSeconds = 0;  // the impulses' first sample after the reference's direct sound (about -kImpulseLeadSeconds)
  double arrivalSeconds = 0;      // direct sound after the reference's direct sound (mean over frequency)
  ArrivalFit arrival;             // the same, bin by bin
  double peakDbfs = 0;            // of the capture
  double signalToNoiseDb = 0;     // the impulse's peak over its noise

  // Where the direct sound is in the impulse responses.
  double DirectInImpulse() const { return arrivalSeconds - impulseStartSeconds; }
};

class SweepAnalyser {
 public:
  explicit SweepAnalyser(const SweepSettings& settings);

  const SweepSettings& Settings() const { return settings_; }
  const StereoSignal& Signal() const { return signal_; }
  // False with a message (nothing measured) when the capture is cut short,
  // clipped, silent, or the reference or the channel was not heard.
  bool Analyse(const std::vector<float>& capture, SweepMeasurement& out, std::string& error);

 private:
  SweepSettings settings_;
  StereoSignal signal_;
  Deconvolver measured_;
  Deconvolver reference_;
};

}  // namespace measure
