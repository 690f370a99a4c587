/*
 * Runs a measurement of several channels at several microphone positions. Run calls Prepare to
 * pick a timing reference and save the routing, then visits each position and each planned channel
 * in turn. For each one it routes the inputs, checks the level with a pink-noise burst, plays the
 * sweep and analyses it. Restore puts the saved routing back once the loop ends, even after a
 * failure. All the sweeps' arrival fits then share one drift slope, and each channel's gated,
 * calibrated spectra are power-averaged over the positions.
 */
#include "tuner/measure/MeasurementProcedure.h"

#include <algorithm>
#include <array>

#include "tuner/measure/CaptureCheck.h"
#include "tuner/measure/PinkNoise.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/ChannelEdits.h"
#include "tuner/model/Globals.h"
#include "tuner/model/ValueTables.h"

namespace measure {
namespace {

constexpr double kLevelCheckSeconds = 0.5;
constexpr double kNoiseUnderSweepDb = 6;  // pink noise's RMS under the sweep's peak
constexpr double kExtraSeconds = 0.5;     // recorded after the signal (the player's start latency)
// A fixed seed makes every level-check burst the same noise.
constexpr uint64_t kNoiseSeed = 1;

std::string ChannelName(int ch) { return "CH" + std::to_string(ch + 1); }

// Matches by substring of the type's name, so any name containing "Tweeter" counts.
bool NamesKind(int type, const char* kind) {
  return std::string(values::SpeakerTypeName(type, false)).find(kind) != std::string::npos;
}

}  // namespace

int DefaultReferenceChannel(const CKTV_Data& model) {
  // All channels are searched for a tweeter before any midrange, so a tweeter on a later channel
  // wins over a midrange on an earlier one; -1 when neither is found.
  for (const char* kind : {"Tweeter", "Midrange"}) {
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      if (NamesKind(model.SpeakerType(ch), kind)) return ch;
    }
  }
  return -1;
}

MeasurementProcedure::MeasurementProcedure(ModelAccess model, AudioIO& audio, MeasurementPlan plan)
    : model_(std::move(model)), audio_(audio), plan_(std::move(plan)), analyser_(plan_.sweep) {}

void MeasurementProcedure::Say(const std::string& line) const {
  if (status) status(line);
}

bool MeasurementProcedure::Prepare(std::string& error) {
  model_.locked([&](CKTV_Data& model, bool) {
    // A negative referenceChannel asks for a default; the choice is written back into plan_, and
    // RouteFor reads it from there.
    if (plan_.referenceChannel < 0) plan_.referenceChannel = DefaultReferenceChannel(model);
    if (plan_.referenceChannel < 0) {
      error = tr2("没有高音或中音通道可作定时参考: 请指定参考通道", "no channel type names a tweeter or midrange for the timing reference: choose the reference channel");
      return;
    }
    std::vector<int> needed = plan_.channels;
    // The reference channel is checked as well, since every sweep routes the reference input to
    // it.
    needed.push_back(plan_.referenceChannel);
    for (int ch : needed) {
      const CKTV_OutData& out = model.Out(ch);
      if (out.SoundOn() == 0 || out.IsGainSilent()) {
        error = ChannelName(ch) + tr2(" 已静音: 请先打开它", " is muted: switch it on first");
        return;
      }
    }
    // Takes a fresh snapshot of every routing level of every channel on each Prepare; Restore
    // reads two inputs of it.
    savedRouting_.clear();
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      std::array<int, 16> levels{};
      for (int input = 0; input < layout::kRoutingCount; ++input) levels[input] = model.Out(ch).RoutingLevel(input);
      savedRouting_.push_back(levels);
    }
  });
  return error.empty();
}

bool MeasurementProcedure::RouteFor(int channel, std::string& error) {
  model_.locked([&](CKTV_Data& model, bool connected) {
    edits::ChannelEdits e(model, connected);
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      // Routes the measured input to one channel at 100 and the reference input to the reference
      // channel at 100, with 0 everywhere else; levels that are already right are not rewritten.
      const int measured = ch == channel ? 100 : 0, reference = ch == plan_.referenceChannel ? 100 : 0;
      if (model.Out(ch).RoutingLevel(kMeasuredInput) != measured) e.SetRoutingLevel(ch, kMeasuredInput, measured);
      if (model.Out(ch).RoutingLevel(kReferenceInput) != reference) e.SetRoutingLevel(ch, kReferenceInput, reference);
    }
  });
  if (model_.settle()) return true;
  error = tr2("处理器未确认路由设置", "the processor did not take the routing");
  return false;
}

void MeasurementProcedure::Restore() {
  // Nothing is restored when Prepare stopped before saving.
  if (savedRouting_.empty()) return;
  model_.locked([&](CKTV_Data& model, bool connected) {
    edits::ChannelEdits e(model, connected);
    for (int ch = 0; ch < layout::kChannelCount; ++ch) {
      // RouteFor changes only these two inputs, so only they are put back.
      for (int input : {kMeasuredInput, kReferenceInput}) {
        if (model.Out(ch).RoutingLevel(input) != savedRouting_[ch][input]) e.SetRoutingLevel(ch, input, savedRouting_[ch][input]);
      }
    }
  });
  if (!model_.settle()) Say(tr2("警告: 处理器未确认恢复的路由", "warning: the processor did not confirm the restored routing"));
}

bool MeasurementProcedure::CheckLevel(std::string& error) {
  const SweepSettings& s = plan_.sweep;
  PinkNoise noise(s.levelDbfs - kNoiseUnderSweepDb, kNoiseSeed);
  // E.g. 24000 samples at 48 kHz.
  const size_t samples = static_cast<size_t>(kLevelCheckSeconds * s.rate);
  // Noise plays on the first channel of the pair only; the second stays silent.
  const StereoSignal burst{noise.Next(samples), std::vector<float>(samples, 0.0f)};
  std::vector<float> capture;
  if (!audio_.PlayAndRecord(burst, s.rate, kExtraSeconds, capture, error)) return false;
  error = LevelProblem(capture);
  return error.empty();
}

bool MeasurementProcedure::MeasureOne(int channel, int position, SweepMeasurement& out, std::string& error) {
  const std::string where = ChannelName(channel) + tr2(", 位置 ", ", position ") + std::to_string(position + 1);
  Say(where + tr2(": 电平检查", ": level check"));
  // Routing comes before the level check, so the burst plays through the channel about to be
  // swept.
  if (!RouteFor(channel, error) || !CheckLevel(error)) return false;
  Say(where + tr2(": 扫频", ": sweep"));
  std::vector<float> capture;
  if (!audio_.PlayAndRecord(analyser_.Signal(), plan_.sweep.rate, kExtraSeconds, capture, error)) return false;
  return analyser_.Analyse(capture, out, error);
}

bool MeasurementProcedure::Run(std::vector<ChannelMeasurement>& out, std::string& error) {
  out.clear();
  if (!Prepare(error)) return false;
  for (int ch : plan_.channels) out.push_back({ch, {}, {}, 0});
  bool ok = true;
  // ok ends both loops at the first failure; a cancelled position stops before any of its sweeps
  // run.
  for (int position = 0; ok && position < plan_.positions; ++position) {
    audio_.MicrophoneAt(position);
    if (beforePosition && !beforePosition(position)) {
      error = CancelledText();
      ok = false;
    }
    for (size_t i = 0; ok && i < out.size(); ++i) {
      SweepMeasurement m;
      if (!MeasureOne(out[i].channel, position, m, error)) {
        // The channel and position go in front of whatever message came back.
        error = ChannelName(out[i].channel) + tr2(", 位置 ", ", position ") + std::to_string(position + 1) + ": " + error;
        ok = false;
      } else {
        out[i].positions.push_back(std::move(m));
      }
    }
  }
  Restore();
  if (!ok) {
    // On failure every partial result is dropped, so callers never see part of a run.
    out.clear();
    return false;
  }
  // One clock played every sweep: its drift is taken out of every arrival alike.
  std::vector<ArrivalFit> fits;
  for (const ChannelMeasurement& c : out) {
    for (const SweepMeasurement& m : c.positions) fits.push_back(m.arrival);
  }
  const double slope = CommonSlope(fits);
  for (ChannelMeasurement& c : out) {
    std::vector<Spectrum> spectra;
    double arrivals = 0;
    for (SweepMeasurement& m : c.positions) {
      // Each sweep's arrival is read at 1 kHz with the shared slope taken out.
      m.arrivalSeconds = m.arrival.At(slope);
      Spectrum s = SpectrumOf(m.impulse, m.rate, {m.DirectInImpulse(), plan_.gateSeconds});
      ApplyCalibration(plan_.calibration, s);
      spectra.push_back(std::move(s));
      arrivals += m.arrivalSeconds;
    }
    c.response = PowerAverage(spectra);
    // A channel's arrival is the plain mean of its arrivals over the positions.
    c.arrivalSeconds = arrivals / c.positions.size();
  }
  return true;
}

}  // namespace measure
