#pragma once
// The same curve on both sides of a filter text: the processor's codes whose
// curve (its own response, tuner/filters) comes closest to a line's cookbook
// curve, and the line whose cookbook curve comes closest to a band's.
// Closeness is the RMS difference in dB over the 241-point grid.

#include <array>

#include "tuner/equaliser/Cookbook.h"
#include "tuner/model/BandCodes.h"

namespace eq {

// Widths tried first for a peaking band, as bandwidth indices (0.09 ... 3 octaves).
constexpr std::array<int, 12> kTrialWidths = {4, 8, 14, 22, 33, 48, 68, 95, 130, 180, 240, 295};

// Beyond this the processor cannot hold the line's shape.
constexpr double kCloseRmsDb = 0.5;
// Within this a curve counts as held: a band at the end of the width table
// still holds the line, an exported peaking line keeps the band's frequency.
constexpr double kHeldRmsDb = 0.1;

struct BandMatch {
  BandCodes codes;
  double rmsDb = 0;
};

struct LineMatch {
  cookbook::Line line;  // as a text holds it: 0.1 Hz, 0.1 dB, Q to three decimals
  double rmsDb = 0;
};

// A peaking line becomes a peaking band, a shelf a shelf of either slope.
BandMatch NearestBand(const cookbook::Line& line);
LineMatch NearestLine(const BandCodes& band);

filters::Response BandCurve(const BandCodes& band);
double RmsDifference(const filters::Response& a, const filters::Response& b);

}  // namespace eq
