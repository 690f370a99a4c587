#pragma once
// Filter-settings text as the common equaliser programs and measurement
// programs write it: "Preamp: -3 dB" and lines such as
// "Filter 3: ON PK Fc 125 Hz Gain -4.5 dB Q 2.871" (also "Filter:",
// PEQ, LS/LSC, HS/HSC, "BW Oct" in place of Q, shelves by slope such as
// "LS 6dB" or "HSC 9 dB"), and the graphic
// equaliser's "GraphicEQ: 20 -3.5; 21 -3.4; ..." (frequency and gain
// pairs). Pure text, no files.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tuner/equaliser/ResponseText.h"
#include "tuner/model/BandCodes.h"

namespace eq {

// One filter line that is on and of a kind the processor has.
struct TextFilter {
  std::string name;  // "Filter 3", or "Filter (line 7)" for an unnumbered one
  int type = filters::kPeaking;
  double frequency = 0;  // Hz
  double gainDb = 0;
  std::optional<double> q;
  std::optional<double> bandwidthOctaves;
  std::optional<double> slopeDbPerOctave;  // a shelf given by its slope
};

struct SkippedLine {
  int line;  // 1-based
  std::string text;
  std::string reason;
};

// The curve of a "GraphicEQ:" line: gains in dB at ascending frequencies.
struct GraphicCurve {
  int line;  // 1-based
  std::vector<ResponsePoint> points;
};

struct FilterText {
  std::vector<TextFilter> filters;  // in the order of the text
  std::optional<GraphicCurve> graphic;
  std::optional<double> preampDb;
  std::vector<SkippedLine> skipped;  // unknown lines, filters that are off or of another kind, bad curves
};

// Blank lines and "#" comments are neither filters nor skipped lines.
FilterText ParseFilterText(std::string_view text);

// "Preamp: 0 dB", then one line per band that is on and not at 0 dB, in
// band order: "Filter N: ON PK|LSC|HSC Fc F Hz Gain G dB Q Q", the line
// whose cookbook curve comes closest to the band's.
std::string FormatFilterText(const EqualiserCodes& bands);

// "PK", "LSC" or "HSC" for a band type.
const char* WrittenKind(int type);

}  // namespace eq
