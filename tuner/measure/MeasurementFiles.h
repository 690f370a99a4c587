#pragma once
// The files of a measurement: impulse responses as WAV (32-bit float, mono)
// and responses as "frequency magnitude phase" text.

#include <string>
#include <vector>

#include "tuner/measure/FrequencyResponse.h"

namespace measure {

// False when the file cannot be written (an earlier file is kept).
bool WriteImpulseWav(const std::string& path, const std::vector<double>& ir, int rate);
// False with a message when the file is no mono WAV.
bool ReadImpulseWav(const std::string& path, std::vector<double>& ir, int& rate, std::string& error);

// The response from fromHz to toHz as text, comment lines first.
bool WriteResponseText(const std::string& path, const FrequencyResponse& response, double fromHz, double toHz,
                       const std::string& comment);

}  // namespace measure
