#pragma once
// Response of one equaliser band or crossover filter, modelled as a cascade
// of digital biquad sections at 96 kHz and evaluated on the grid: its
// magnitude, and its complex gain for phase and acoustic sums.

#include "tuner/filters/FrequencyGrid.h"

namespace filters {

// Type codes as stored in the filter objects and the band records.
enum FilterType : int { kPeaking = 0, kLowShelf = 1, kHighShelf = 2, kHighPass = 3, kLowPass = 4 };
enum CrossoverType : int { kLinkwitzRiley = 0, kBessel = 1, kButterworth = 2 };
constexpr int kSlopeOff = 8;

// Everything a response depends on. The design always uses the set frequency,
// never the applied one the device is walked towards.
struct FilterDesign {
  int type = kPeaking;
  int frequency = 1000;        // Hz
  double gain = 0.0;           // dB (bands)
  double bandwidth = 0.2;      // octaves (peaking bands)
  int crossoverType = kButterworth;
  int slope = 2;               // crossovers 0..7 (6..48 dB/oct), 8 off; shelves 0 or 1
  bool inactive = false;       // a band that is bypassed or switched off
};

inline bool operator==(const FilterDesign& a, const FilterDesign& b) {
  return a.type == b.type && a.frequency == b.frequency && a.gain == b.gain && a.bandwidth == b.bandwidth &&
         a.crossoverType == b.crossoverType && a.slope == b.slope && a.inactive == b.inactive;
}
inline bool operator!=(const FilterDesign& a, const FilterDesign& b) { return !(a == b); }

// One biquad section, already divided by a0. The curves and the virtual
// car's time-domain filters are built from the same sections.
struct BiquadSection {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};
constexpr int kMaxSections = 4;

// The filter's sections (at most kMaxSections, none when it is flat) and
// their count.
int DesignSections(const FilterDesign& design, BiquadSection* sections);
// A section's H(e^jw), given cos w and sin w.
std::complex<double> SectionGain(const BiquadSection& section, double cosW, double sinW);
// The filter's complex gain at any frequency, evaluated as on the grid.
std::complex<double> ComplexGainAt(const FilterDesign& design, double hz);

// Fills out with the filter's value in dB at every grid point.
void ComputeResponse(const FilterDesign& design, Response& out);

// The filter's complex gain H(e^jw) at every grid point (1 where it is flat),
// from the same sections as its magnitude.
void ComputeComplexResponse(const FilterDesign& design, ComplexResponse& out);
// inOut times the filter's complex gain: a cascade without a copy per filter.
void MultiplyComplexResponse(const FilterDesign& design, ComplexResponse& inOut);
// The filter's phase in degrees, -180 ... +180.
void ComputePhase(const FilterDesign& design, Response& degrees);

// Level in dB (silence floored, never -inf) and phase in degrees (-180 ...
// +180, 0 for silence) of complex gains.
void MagnitudeDb(const ComplexResponse& h, Response& db);
void PhaseDegrees(const ComplexResponse& h, Response& degrees);

}  // namespace filters
