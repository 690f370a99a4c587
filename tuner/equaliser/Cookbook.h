#pragma once
// The curves that parametric-equaliser programs draw for a filter line: the
// cookbook biquads (peaking, low shelf, high shelf), with Q as those
// programs mean it, evaluated on the grid at the processor's 96 kHz rate.
// The processor's own bands follow other formulas (tuner/filters); files
// exchanged with other programs are matched against these curves.

#include "tuner/filters/FrequencyGrid.h"

namespace eq::cookbook {

constexpr double kSampleRate = 96000;
// Q of a shelf with slope S = 1, the steepest without overshoot: what a
// shelf line without a Q means.
constexpr double kShelfDefaultQ = 0.70710678118654752;

struct Line {
  int type = 0;  // filters::kPeaking, kLowShelf or kHighShelf
  double hz = 1000;
  double gainDb = 0;
  double q = kShelfDefaultQ;
};

// The line's magnitude in dB at every grid point.
filters::Response Magnitude(const Line& line);

// The peaking Q of a bandwidth in octaves at a frequency (the cookbook's
// bandwidth between the bilinear-warped half-gain points).
double QOfBandwidth(double octaves, double hz);

// The shelf Q of a slope S at a gain; S above the largest real one for that
// gain gives S = 1.
double ShelfQOfSlope(double slope, double gainDb);

}  // namespace eq::cookbook
