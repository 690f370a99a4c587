#pragma once
// Automatic equalisation: the 31 peaking bands (frequencies, gains and Q
// within the processor's codes) that bring a measured response closest to
// a target on the frequency grid, over the part of the channel's pass band
// (between its crossover frequencies) that the measurement covers; less
// than an octave of it is refused. The overall level is free: only the
// shape counts. A boost limit of 0 dB fits with cuts alone.

#include <optional>
#include <string>
#include <vector>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/model/BandCodes.h"

namespace eq {

struct FitOptions {
  double maxBoostDb = 6.0;  // no band, and no point of the bands' sum, above this
  int lowHz = 20;           // the channel's high-pass frequency
  int highHz = 20000;       // and its low-pass frequency
};

// Deviation from the target's shape once the mean offset is removed.
struct Residual {
  double rmsDb = 0;
  double maxDb = 0;
};

struct EqFit {
  std::string error;  // empty when fitted
  EqualiserCodes bands = FlatEqualiser();
  Residual before, after;
  double lowHz = 0, highHz = 0;  // the grid range fitted
  int passLowHz = 0, passHighHz = 0;  // the channel's pass band
  bool partial = false;           // the measurement leaves part of the pass band out
  std::optional<double> flatTargetDb;  // the level of the default (flat) target
  bool Ok() const { return error.empty(); }
};

// measured: the measurement's points; target: the target's points, or
// empty for flat at the measurement's average level in the fitted range.
EqFit FitEqualiser(const std::vector<ResponsePoint>& measured, const std::vector<ResponsePoint>& target,
                   const FitOptions& options);

// The bands whose sum follows a graphic equaliser's curve over the curve's
// range, up to the processor's largest boost; its overall level is left out
// as a preamp is.
EqFit FitGraphicCurve(const std::vector<ResponsePoint>& curve);

// Residual of measured + equaliser against target on grid points first..last.
Residual ResidualOf(const filters::Response& measured, const filters::Response& equaliser,
                    const filters::Response& target, int first, int last);

}  // namespace eq
