#pragma once
// A speaker as the microphone hears it at 1 m on its axis: second-order
// roll-offs at both ends of its band and its sensitivity, as biquads at the
// processor's rate so that the time and the frequency domain share them.

#include <complex>
#include <vector>

#include "tuner/sim/BiquadCascade.h"
#include "tuner/sim/CarDescription.h"

namespace sim {

class SpeakerModel {
 public:
  explicit SpeakerModel(const CarSpeaker& speaker);

  // The speaker's sound for its input at 96 kHz, in place.
  void Process(std::vector<double>& signal) const;
  std::complex<double> GainAt(double hz) const;

 private:
  std::vector<filters::BiquadSection> sections_;
  BiquadCascade cascade_;
  double level_;
};

}  // namespace sim
