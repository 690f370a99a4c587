#pragma once
// What a listener hears where several speakers meet: each channel's complex
// gain on the grid (its filters, level, polarity and delay) and the complex
// sum of a set of channels, so that crossovers that cancel show as notches.

#include <vector>

#include "tuner/filters/FilterResponse.h"

namespace filters {

// One output channel on its way to its speaker.
struct ChannelPath {
  std::vector<FilterDesign> filters;  // bands, high-pass, low-pass
  double gainDb = 0.0;
  bool inverted = false;
  double delaySeconds = 0.0;
  bool silent = false;  // muted, or its gain switched off
};

// The filters alone, the curve the graph draws for the channel.
void FiltersComplex(const ChannelPath& path, ComplexResponse& out);
// Filters, polarity and delay (a delay of t turns the phase by -360 f t
// degrees): the channel without its level.
void TurnedComplex(const ChannelPath& path, ComplexResponse& out);
// The channel's level as a factor of amplitude; zero when silent.
double LevelFactor(const ChannelPath& path);
// TurnedComplex times LevelFactor.
void ChannelComplex(const ChannelPath& path, ComplexResponse& out);
// Phase of the filters with polarity and delay, in degrees (-180 ... +180).
void ChannelPhase(const ChannelPath& path, Response& degrees);
// ChannelComplex at any frequency.
std::complex<double> ChannelGainAt(const ChannelPath& path, double hz);
// Adds a channel's turned response at its level to sum.
void AddToSum(const ComplexResponse& turned, double level, ComplexResponse& sum);
// The complex sum of the channels' ChannelComplex.
void SumOfChannels(const std::vector<ChannelPath>& paths, ComplexResponse& out);

}  // namespace filters
