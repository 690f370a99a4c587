#pragma once
// Deconvolution of a capture by one channel of the measurement signal: the
// impulse response of the path from that channel to the microphone, on the
// capture's own time base (sample 0 = the first sample of the capture).

#include <complex>
#include <map>
#include <memory>
#include <vector>

#include "tuner/measure/Fft.h"

namespace measure {

class Deconvolver {
 public:
  // excitation: the channel as played; lowHz..highHz: the band it covers.
  // Outside the band the inverse is held near zero, so noise there is not
  // lifted into the response.
  Deconvolver(std::vector<float> excitation, int rate, double lowHz, double highHz);
  ~Deconvolver();

  // Impulse response of Size() = FastFftSize(capture length) samples; times
  // after the last sample of the capture wrap round to the end (distortion
  // products, ahead of the direct sound, land there).
  std::vector<double> Deconvolve(const std::vector<float>& capture);

  // The regularised inverse spectrum for a transform of `size` samples.
  const std::vector<std::complex<double>>& InverseSpectrum(int size);

 private:
  struct Transform {
    std::unique_ptr<RealFft> fft;
    std::vector<std::complex<double>> inverse;
  };
  Transform& TransformOf(int size);

  std::vector<float> excitation_;
  int rate_;
  double lowHz_, highHz_;
  std::map<int, Transform> transforms_;
  std::vector<std::complex<double>> spectrum_;  // scratch
};

}  // namespace measure
