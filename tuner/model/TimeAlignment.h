#pragma once
// Delays from the distances between each speaker and the listening seat:
// every speaker is held back until the sound of the farthest one arrives,
// so that all of them arrive together. The one rule the alignment dialog
// and tunerctl share.

#include <optional>
#include <string>
#include <vector>

class CKTV_Data;
namespace edits {
class ChannelEdits;
}

namespace delay {

constexpr double kAlignDefaultCelsius = 20.0;
constexpr double kAlignLowestCelsius = -40.0, kAlignHighestCelsius = 60.0;
constexpr double kCentimetresPerInch = 2.54;

// Speed of sound in dry air, m/s: 343.2 at 20 degrees C.
double SpeedOfSound(double celsius);

struct SpeakerDistance {
  int channel;        // 0..9
  double centimetres; // to the listening seat
};

struct AlignedDelay {
  int channel;
  double ms;          // the exact delay the distances ask for
  int code;           // nearest delay code, within 0 ... 960
  double heldMs;      // what the processor holds: the code's delay
  bool clamped;       // the delay asked for is beyond the processor's 20 ms
};

// One delay per distance, in the order given; an error text (English) when
// a distance is negative or not a number or the temperature out of range.
struct Alignment {
  std::vector<AlignedDelay> delays;
  std::string error;
  bool Ok() const { return error.empty(); }
};
Alignment AlignToFarthest(const std::vector<SpeakerDistance>& distances, double celsius = kAlignDefaultCelsius);

// Sets each aligned channel's delay through e (a channel whose code already
// holds stays untouched); channels without a distance are left alone. The
// caller holds the link lock.
void SetAlignedDelays(edits::ChannelEdits& e, const CKTV_Data& model, const Alignment& a);

}  // namespace delay
