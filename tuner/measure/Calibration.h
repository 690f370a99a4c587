#pragma once
// A measurement microphone's calibration: the text its maker ships (a
// "frequency dB [phase]" line per point, a "Sens Factor" line and other
// notes above them), taken out of every measured response.

#include <string>
#include <string_view>
#include <vector>

#include "tuner/measure/ImpulseAnalysis.h"

namespace measure {

struct Calibration {
  std::vector<double> hz;
  std::vector<double> db;
  std::vector<double> degrees;  // empty when the file gives no phase
};

// False with a message naming the line when the text is not a calibration.
bool ParseCalibration(std::string_view text, Calibration& out, std::string& error);
bool LoadCalibration(const std::string& path, Calibration& out, std::string& error);

// What the microphone adds, divided out of every bin: the levels (and
// phases) interpolated over the logarithm of the frequency, held at the
// ends of the file's range.
void ApplyCalibration(const Calibration& calibration, Spectrum& spectrum);

}  // namespace measure
