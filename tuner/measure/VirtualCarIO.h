#pragma once
// The virtual car behind the audio seam: what its microphone records while
// the simulated processor plays the signal. For tests and demos it can also
// lose its "device" part-way through a sweep.

#include "tuner/measure/AudioIO.h"
#include "tuner/sim/VirtualCar.h"

namespace measure {

class VirtualCarIO : public AudioIO {
 public:
  explicit VirtualCarIO(sim::VirtualCar& car) : car_(car) {}

  bool PlayAndRecord(const StereoSignal& signal, int rate, double extraSeconds, std::vector<float>& capture,
                     std::string& error) override;
  void MicrophoneAt(int position) override { position_ = position; }

  // The device goes away this many seconds into the next playback; < 0 never.
  void VanishAfter(double seconds) { vanishAfter_ = seconds; }

 private:
  sim::VirtualCar& car_;
  int position_ = 0;
  double vanishAfter_ = -1;
};

}  // namespace measure
