#pragma once
// Fixed tables of the parameter model and the texts of their codes.

#include <array>
#include <string>

namespace values {

constexpr int kQRows = 296;
// The limiter's release as a multiple of its attack, by release code.
constexpr std::array<int, 6> kReleaseFactors = {2, 4, 6, 8, 16, 32};
// Crossover filter types by code.
constexpr std::array<const char*, 3> kCrossoverTypeNames = {"Linkwitz-Riley", "Bessel", "Butterworth"};
constexpr int kSpeakerTypeCount = 25;

// Q of peaking bandwidth 0.05 + 0.01 n octaves, three decimals, descending.
const std::array<double, kQRows>& QTable();
// Bandwidth in octaves of index n.
inline double BandwidthOfIndex(int n) { return 0.05 + 0.01 * n; }
// The Q of index n (clamped to the table) as every text shows it: the
// panel, the graph's caption and tunerctl.
std::string QText(int n);
// First index whose Q is not above q; the last index when none.
int QLookup(double q);

// Speaker-type name in the given or the current language; empty when out of range.
const char* SpeakerTypeName(int index, bool chinese);
const char* SpeakerTypeName(int index);

// Crossover slopes: codes 0..7 are 6 ... 48 dB/Oct, code 8 (filters::kSlopeOff) is off.
constexpr int kCrossoverSlopeCount = 9;
// Text of a crossover slope code in the given language; empty when out of range.
const char* CrossoverSlopeText(int slope, bool chinese);

// Slope text of a shelving band: "6dB/Oct", "12dB/Oct" or empty.
std::string ShelfSlopeText(int slope);

}  // namespace values
