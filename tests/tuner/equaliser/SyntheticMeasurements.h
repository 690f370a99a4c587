#pragma once
// Measurements made up for the fit's tests and its benchmark.

#include <cmath>
#include <vector>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/model/BandCodes.h"

namespace synthetic {

// Ten peaking bands within +-12 dB, spread over the audio band.
inline eq::EqualiserCodes TenKnownBands() {
  eq::EqualiserCodes known = eq::FlatEqualiser();
  const int hz[10] = {35, 70, 130, 250, 480, 900, 1700, 3300, 6500, 12500};
  const int gain[10] = {8, -12, 6, -5, 12, -9, 4, -7, 10, -3};
  const int width[10] = {60, 30, 95, 45, 20, 70, 130, 40, 25, 100};
  for (int b = 0; b < 10; ++b) known[b] = {filters::kPeaking, hz[b], 200 + gain[b] * 10, width[b], 0};
  return known;
}

// A measurement at the grid frequencies: level minus the response of bands.
inline std::vector<eq::ResponsePoint> InverseOf(const eq::EqualiserCodes& bands, double level) {
  const filters::Response r = eq::EqualiserResponse(bands);
  std::vector<eq::ResponsePoint> points;
  for (int i = 0; i < filters::kGridPoints; ++i) points.push_back({filters::kGridHz[i], level - r[i]});
  return points;
}

// A car-like response at 1/200-octave steps: broad ripple and two deep
// narrow notches (-25 dB, about 1/12 octave wide) at 160 and 2400 Hz.
inline std::vector<eq::ResponsePoint> NotchedMeasurement() {
  std::vector<eq::ResponsePoint> measured;
  for (double hz = 20; hz <= 20000; hz *= 1.0035) {
    const double octave = std::log2(hz / 1000);
    double level = 80 + 4 * std::sin(octave * 2.1) + 2.5 * std::cos(octave * 5.3);
    for (double notch : {160.0, 2400.0}) level -= 25 * std::exp(-std::pow(std::log2(hz / notch) * 24, 2));
    measured.push_back({hz, level});
  }
  return measured;
}

}  // namespace synthetic
