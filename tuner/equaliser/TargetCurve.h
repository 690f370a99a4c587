#pragma once
// The curve a channel is tuned towards, as a shape on the frequency grid
// (its level is chosen by whoever fits to it): flat, a tilt in dB/octave
// about 1 kHz, a bass shelf, a curve from a file in the measurement text
// form, or these added together. Pure maths.

#include <optional>
#include <string>
#include <vector>

#include "tuner/equaliser/ResponseText.h"

namespace eq {

struct BassShelf {
  double hz = 100;     // the shelf's corner
  double gainDb = 0;   // below it, relative to above it
};

struct TargetShape {
  double tiltDbPerOctave = 0;
  std::optional<BassShelf> bassShelf;
  std::vector<ResponsePoint> file;  // empty: no file
};

// The shape in dB at every grid point.
filters::Response TargetCurve(const TargetShape& target);

// "flat", or what makes the shape: "tilt -1.0 dB/octave + bass shelf 6.0 dB
// below 100 Hz + file".
std::string DescribeTarget(const TargetShape& target);

}  // namespace eq
