#pragma once
// The steps of an equaliser export, import and fit that tunerctl and the
// tuner's window share: reading and writing the text files, the plan of an
// import, the channel's pass band, and the lines that tell the user what
// was done.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tuner/equaliser/EqFit.h"
#include "tuner/equaliser/EqImport.h"
#include "tuner/equaliser/FilterText.h"
#include "tuner/equaliser/ResponseText.h"
#include "tuner/equaliser/TargetCurve.h"

class CKTV_OutData;

namespace eq {

// The text of a regular file (at most 64 MB); nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const std::string& path);
// Replaces the file; false (the old file kept) when that fails.
bool WriteTextFile(const std::string& path, const std::string& text);

struct ImportPlan {
  FilterText text;
  EqImport mapped;                // the bands to set, or why nothing is set
  std::optional<EqFit> graphic;   // how the bands follow a GraphicEQ curve
};
// Filter lines map to bands one by one; a GraphicEQ curve is fitted with
// the 31 bands. A text with neither, or with both, is refused.
ImportPlan PlanImport(std::string_view text);

// What an import or a fit must know of the channel, read under the link lock.
struct ChannelContext {
  // The channel's high-pass and low-pass frequencies (a crossover switched
  // off bounds nothing).
  int passLowHz = kMinBandHz, passHighHz = kMaxBandHz;
  bool equaliserFlat = true;
};
ChannelContext ReadChannelContext(const CKTV_OutData& out);

// The fit's range: the channel's pass band.
void SetPassBand(FitOptions& options, const ChannelContext& channel);

// What was mapped, clamped and skipped (control bytes shown escaped), the
// preamp left alone, and bands that fall outside the channel's pass band.
std::vector<std::string> ImportSummary(const ImportPlan& plan, const ChannelContext& channel = {});
// The fitted range and target, the residual before and after (and where it
// stays too large), the dips left alone and the bands chosen; warnings for
// a channel whose equaliser was not flat (the measurement has it in) and for
// bands outside its pass band.
std::vector<std::string> FitSummary(const EqFit& fit, const TargetShape& target, const ChannelContext& channel = {});

}  // namespace eq
