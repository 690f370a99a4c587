#pragma once
// Automatic equalisation: up to 31 peaking bands (frequencies, gains and
// widths from the processor's own code tables) that bring a measured
// response closest to a target on the frequency grid, over the part of the
// channel's pass band (between its crossover frequencies) that the
// measurement covers; less than an octave of it is refused.
//
// The target's level is chosen by the fit, within a headroom of the
// measurement's average level. Bands are added and refined while that
// lowers the residual. A larger boost limit never gives a larger residual
// than a smaller one on the way to it (0, 3, 6, 12 dB): each limit starts
// from the answer of the one below, which stays valid. A dip too deep and
// too narrow to be a response an equaliser can fill (a cancellation) is left
// alone and named.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/equaliser/TargetCurve.h"
#include "tuner/model/BandCodes.h"

namespace eq {

struct FitOptions {
  double maxBoostDb = 6.0;   // no band, and no point of the bands' sum, above this
  double headroomDb = 10.0;  // the target's level lies within this of the measurement's average
  int maxBands = layout::kBandCount;
  int lowHz = 20;     // the channel's high-pass frequency
  int highHz = 20000;  // and its low-pass frequency
};

// Deviation of measured + equaliser from the target at its chosen level.
struct Residual {
  double rmsDb = 0;
  double maxDb = 0;
};

// A dip deeper than kDeepDipDb and narrower than a third of an octave.
struct Dip {
  double hz = 0;       // its bottom
  double depthDb = 0;  // below the lower of its two sides
  double lowHz = 0, highHz = 0;  // the points left out of the fit
};

constexpr double kDeepDipDb = 10.0;
constexpr double kAcceptableRmsDb = 1.5;  // a residual above this is told, with where

struct EqFit {
  std::string error;  // empty when fitted
  EqualiserCodes bands = FlatEqualiser();
  Residual before, after;  // before: the target at the measurement's own level
  double lowHz = 0, highHz = 0;  // the grid range fitted
  int passLowHz = 0, passHighHz = 0;  // the channel's pass band
  bool partial = false;            // the measurement leaves part of the pass band out
  double targetLevelDb = 0;        // added to the target's shape
  std::vector<Dip> dips;           // left alone
  std::optional<std::pair<double, double>> worstHz;  // where a residual above kAcceptableRmsDb lies
  int BandsUsed() const;
  bool Ok() const { return error.empty(); }
};

EqFit FitEqualiser(const std::vector<ResponsePoint>& measured, const TargetShape& target, const FitOptions& options);

// The bands whose sum follows a graphic equaliser's curve over the curve's
// range, up to the processor's largest boost; its overall level is left out
// as a preamp is.
EqFit FitGraphicCurve(const std::vector<ResponsePoint>& curve);

}  // namespace eq
