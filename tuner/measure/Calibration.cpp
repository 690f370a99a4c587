/*
 * Reads a microphone calibration through the shared response-text parser and divides it out of
 * measured spectra. LoadCalibration reads the file with a size limit and passes the text to
 * ParseCalibration. ApplyCalibration interpolates the level, and the phase when there is one, at
 * each bin of the spectrum and divides the bin by that complex gain.
 */
#include "tuner/measure/Calibration.h"
#include "tuner/measure/Pi.h"

#include <algorithm>
#include <cmath>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/files/DataFile.h"
#include "tuner/model/Globals.h"

namespace measure {
namespace {

// The largest file ReadRegular is asked to read: 4 MiB.
constexpr size_t kLargestFile = 4 << 20;

// values interpolated at hz over the logarithm of the frequency.
double Interpolated(const std::vector<double>& freqs, const std::vector<double>& values, double hz) {
  if (hz <= freqs.front()) return values.front();
  if (hz >= freqs.back()) return values.back();
  // Example: with freqs 100 and 200 and hz 141, share is log(1.41)/log(2), about 0.5, so the
  // result lies halfway between the two values.
  const size_t above = std::upper_bound(freqs.begin(), freqs.end(), hz) - freqs.begin();
  const size_t below = above - 1;
  const double share = std::log(hz / freqs[below]) / std::log(freqs[above] / freqs[below]);
  return values[below] + share * (values[above] - values[below]);
}

}  // namespace

bool ParseCalibration(std::string_view text, Calibration& out, std::string& error) {
  const eq::ResponseText parsed = eq::ParseResponseText(text);
  if (!parsed.Ok()) {
    error = tr2("不是话筒校准文件: ", "not a microphone calibration: ") + parsed.error;
    return false;
  }
  out = {};
  // Phase is kept only when every point has one, so degrees is either empty or as long as hz.
  const bool phase = std::all_of(parsed.points.begin(), parsed.points.end(), [](const eq::ResponsePoint& p) { return p.degrees.has_value(); });
  for (const eq::ResponsePoint& p : parsed.points) {
    out.hz.push_back(p.hz);
    out.db.push_back(p.db);
    if (phase) out.degrees.push_back(*p.degrees);
  }
  return true;
}

bool LoadCalibration(const std::string& path, Calibration& out, std::string& error) {
  const auto bytes = datafile::ReadRegular(path, kLargestFile);
  if (!bytes) {
    error = tr2("无法读取话筒校准文件 ", "cannot read the microphone calibration ") + path;
    return false;
  }
  if (!ParseCalibration(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void ApplyCalibration(const Calibration& c, Spectrum& s) {
  if (c.hz.empty()) return;
  for (size_t k = 0; k < s.hz.size(); ++k) {
    // Bins at 0 Hz or below are skipped, because the interpolation takes the logarithm of the
    // frequency.
    if (s.hz[k] <= 0) continue;
    const double db = Interpolated(c.hz, c.db, s.hz[k]);
    const double radians = c.degrees.empty() ? 0.0 : Interpolated(c.hz, c.degrees, s.hz[k]) * kPi / 180;
    // Dividing by the polar gain removes the microphone's level and phase. A +3 dB point divides
    // the bin's magnitude by about 1.41.
    s.values[k] /= std::polar(std::pow(10.0, db / 20), radians);
  }
}

}  // namespace measure
