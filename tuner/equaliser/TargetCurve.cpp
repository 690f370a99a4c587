#include "tuner/equaliser/TargetCurve.h"

#include <cmath>

#include "tuner/equaliser/Cookbook.h"
#include "tuner/filters/FilterResponse.h"
#include "tuner/equaliser/TextNumbers.h"
#include "tuner/model/Globals.h"

namespace eq {
namespace {
constexpr double kTiltPivotHz = 1000;
}  // namespace

filters::Response TargetCurve(const TargetShape& target) {
  filters::Response curve = target.file.empty() ? filters::Response{} : ResponseOnGrid(target.file);
  for (int i = 0; i < filters::kGridPoints; ++i) {
    curve[i] += target.tiltDbPerOctave * std::log2(filters::kGridHz[i] / kTiltPivotHz);
  }
  if (target.bassShelf && target.bassShelf->gainDb != 0) {
    // The smooth shelf of the common room-curve programs: cookbook, S = 1.
    const cookbook::Line shelf{filters::kLowShelf, target.bassShelf->hz, target.bassShelf->gainDb,
                               cookbook::kShelfDefaultQ};
    const filters::Response s = cookbook::Magnitude(shelf);
    for (int i = 0; i < filters::kGridPoints; ++i) curve[i] += s[i];
  }
  return curve;
}

std::string DescribeTarget(const TargetShape& target) {
  std::string text;
  const auto add = [&](const std::string& part) { text += (text.empty() ? "" : " + ") + part; };
  if (target.tiltDbPerOctave != 0) add(tr2("斜率 ", "tilt ") + FormatFixed(target.tiltDbPerOctave, 1) + tr2(" dB/倍频程", " dB/octave"));
  if (target.bassShelf && target.bassShelf->gainDb != 0) {
    add(tr2("低频搁架 ", "bass shelf ") + FormatFixed(target.bassShelf->gainDb, 1) + tr2(" dB, 低于 ", " dB below ") +
        FormatShort(target.bassShelf->hz, 1) + " Hz");
  }
  if (!target.file.empty()) add(tr2("文件", "file"));
  return text.empty() ? tr2("平直", "flat") : text;
}

}  // namespace eq
