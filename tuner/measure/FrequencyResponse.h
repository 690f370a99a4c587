#pragma once
// Responses as the user reads them: magnitude in dB and phase in degrees,
// fractional-octave smoothing, the 241-point grid, the power average of
// several microphone positions.

#include <functional>
#include <vector>

#include "tuner/filters/FrequencyGrid.h"
#include "tuner/measure/ImpulseAnalysis.h"

namespace measure {

struct FrequencyResponse {
  std::vector<double> hz;
  std::vector<double> db;
  std::vector<double> degrees;  // -180 .. 180
};

// Width of the smoothing window in octaves at a frequency.
using SmoothingWidth = std::function<double(double hz)>;

// 1/n octave everywhere (n = 1 ... 48); n = 0 is no smoothing.
SmoothingWidth FractionalOctave(int n);
// 1/48 octave up to 100 Hz, widening evenly over the logarithm of the
// frequency to 1/3 octave at 10 kHz and above: room modes stay sharp, the
// fine comb of the treble is not mistaken for the speaker.
SmoothingWidth VariableSmoothing();

// Magnitude from the mean power in each window, phase from the mean of the
// complex values (the response's own delay taken out first, so that it
// turns slowly).
FrequencyResponse Smoothed(const Spectrum& spectrum, const SmoothingWidth& width);

// The response at the grid points: magnitude interpolated over the
// logarithm of the frequency, phase of the nearest point.
struct GridResponse {
  filters::Response db{};
  filters::Response degrees{};
};
GridResponse OnGrid(const FrequencyResponse& response);

// Power average of responses on the same frequencies; phase of the complex
// mean. Nothing when they differ in their frequencies.
Spectrum PowerAverage(const std::vector<Spectrum>& spectra);

}  // namespace measure
