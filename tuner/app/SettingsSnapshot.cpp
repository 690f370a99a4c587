#include "tuner/app/SettingsSnapshot.h"

#include "tuner/model/CKTV_Data.h"
#include "tuner/platform/Language.h"
#include "tuner/protocol/Frame.h"

namespace app {

namespace {

using Settings = CKTV_OutData::Settings;

bool FiltersDiffer(const Settings& a, const Settings& b, int first, int last) {
  for (int i = first; i <= last && i < int(a.filters.size()) && i < int(b.filters.size()); ++i) {
    if (a.filters[i] != b.filters[i]) return true;
  }
  return a.filters.size() != b.filters.size();
}

struct ChannelPart {
  const char* zh;
  const char* en;
  bool (*differs)(const Settings&, const Settings&);
};

const ChannelPart kChannelParts[] = {
    {"均衡", "EQ",
     [](const Settings& a, const Settings& b) {
       return a.eqMode != b.eqMode || FiltersDiffer(a, b, 0, ::layout::kBandCount - 1);
     }},
    {"分频", "crossover",
     [](const Settings& a, const Settings& b) {
       return FiltersDiffer(a, b, ::layout::kBandCount, ::layout::kBandCount + 1);
     }},
    {"增益", "gain", [](const Settings& a, const Settings& b) { return a.gain != b.gain || a.gainSilent != b.gainSilent; }},
    {"静音", "mute", [](const Settings& a, const Settings& b) { return a.soundOn != b.soundOn; }},
    {"相位", "phase", [](const Settings& a, const Settings& b) { return a.phase != b.phase; }},
    {"延时", "delay", [](const Settings& a, const Settings& b) { return a.delay != b.delay; }},
    {"限幅", "limiter",
     [](const Settings& a, const Settings& b) {
       return a.limiterThreshold != b.limiterThreshold || a.limiterAttack != b.limiterAttack ||
              a.limiterRelease != b.limiterRelease;
     }},
    {"输入混合", "input mix", [](const Settings& a, const Settings& b) { return a.routing != b.routing; }},
    {"名称", "name", [](const Settings& a, const Settings& b) { return a.name != b.name; }},
};

struct SystemPart {
  const char* zh;
  const char* en;
  bool (*differs)(const SettingsSnapshot&, const SettingsSnapshot&);
};

const SystemPart kSystemParts[] = {
    {"主音量", "master volume",
     [](const SettingsSnapshot& a, const SettingsSnapshot& b) { return a.masterVolume != b.masterVolume; }},
    {"主静音", "master mute",
     [](const SettingsSnapshot& a, const SettingsSnapshot& b) { return a.masterSound != b.masterSound; }},
    {"输入源", "input source", [](const SettingsSnapshot& a, const SettingsSnapshot& b) { return a.source != b.source; }},
    {"噪声门", "noise gate",
     [](const SettingsSnapshot& a, const SettingsSnapshot& b) { return a.noiseGate != b.noiseGate; }},
    {"控制延时", "control delay",
     [](const SettingsSnapshot& a, const SettingsSnapshot& b) { return a.controlDelay != b.controlDelay; }},
    {"喇叭类型", "speaker types", [](const SettingsSnapshot& a, const SettingsSnapshot& b) { return a.types != b.types; }},
};

}  // namespace

SettingsSnapshot SettingsSnapshot::Of(const CKTV_Data& model) {
  SettingsSnapshot s;
  for (int ch = 0; ch < ::layout::kChannelCount; ++ch) s.channels[ch] = model.Out(ch).Snapshot();
  s.types = model.SpeakerTypes();
  s.masterVolume = model.MasterVolume();
  s.masterSound = model.MasterSound();
  s.source = model.Source();
  s.noiseGate = model.NoiseGate();
  s.controlDelay = model.ControlDelay();
  return s;
}

void SettingsSnapshot::PutInto(CKTV_Data& model, bool mark) const {
  for (int ch = 0; ch < ::layout::kChannelCount; ++ch) model.Out(ch).Restore(channels[ch], mark);
  for (int i = 0; i < int(types.size()); ++i) model.SetSpeakerType(i, types[i]);
  model.SetMasterVolume(masterVolume);
  model.SetMasterSound(masterSound);
  model.SetSource(source);
  model.SetNoiseGate(noiseGate);
  model.SetControlDelay(controlDelay);
  if (!mark) return;
  model.MarkSystem(protocol::kItem144);
  model.MarkSystem(protocol::kItem150);
}

QStringList Differences(const SettingsSnapshot& processor, const SettingsSnapshot& form) {
  QStringList lines;
  for (int ch = 0; ch < ::layout::kChannelCount; ++ch) {
    QStringList parts;
    for (const ChannelPart& p : kChannelParts) {
      if (p.differs(processor.channels[ch], form.channels[ch])) parts << platform::text2(p.zh, p.en);
    }
    if (!parts.isEmpty()) lines << QString("CH%1: %2").arg(ch + 1).arg(parts.join(", "));
  }
  for (const SystemPart& p : kSystemParts) {
    if (p.differs(processor, form)) lines << platform::text2(p.zh, p.en);
  }
  return lines;
}

}  // namespace app
