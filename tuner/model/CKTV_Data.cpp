/*
 * Owns the parameter image and the objects that mirror it, and moves values between them. The
 * Apply methods read records into the objects, PackAll writes them back, and NextPending picks one
 * marked item per call, packs its block into the live record and returns what to send. System
 * items 144 and 150 go first, then the channels in index order, each in a fixed element order. A
 * walked filter stays marked after a step, so later calls send the same element again until its
 * frequency arrives. System values are read and written directly in the image.
 */
#include "tuner/model/CKTV_Data.h"

#include <algorithm>

#include "tuner/model/Bytes.h"
#include "tuner/model/FieldText.h"
#include "tuner/model/Names.h"

using namespace layout;

namespace {
// The two system item numbers that have marks; other item numbers are ignored.
constexpr int kItemSystem = 144, kItemSystem150 = 150;
constexpr int kMaxSource = 5;
constexpr int kMaxHz = 20000, kMinHz = 20;
constexpr int kClampedChannels = 6;  // CH1..CH6 have their crossovers clamped on apply
}  // namespace

// Each channel is linked into the groups, then the image's live records are applied without
// walking, so the objects start equal to the image.
CKTV_Data::CKTV_Data() : image_(std::make_unique<ParamImage>()) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    outputs_[ch] = std::make_unique<CKTV_OutData>(ch);
    groups_.SetChannel(ch, outputs_[ch].get());
  }
  ApplyOutputs();
}

void CKTV_Data::ApplyOutputs() { ApplyOutputChannels(false); }

void CKTV_Data::ApplyOutputChannels(bool walk) {
  for (int ch = 0; ch < kChannelCount; ++ch) {
    uint8_t* rec = image_->ChannelRecord(0, ch);
    // Before applying, channels 0..5 have their high-pass frequency capped at 20 kHz and their
    // low-pass raised to at least 20 Hz, in the image itself; a stored 25000 becomes 20000.
    if (ch < kClampedChannels) {
      uint8_t* xo = rec + kCrossover;
      bytes::PutI16(xo, std::min<int>(bytes::GetI16(xo), kMaxHz));
      bytes::PutI16(xo + 4, std::max<int>(bytes::GetI16(xo + 4), kMinHz));
    }
    outputs_[ch]->Apply(rec, walk);
  }
}

void CKTV_Data::ApplyPreset(int slotNumber, bool walk) {
  if (slotNumber == 0 || slotNumber == 6) effect_.Apply(image_->EffectRecord(0), walk);
  mic_.Apply(image_->InputRecord(0, 0), walk);
  music_.Apply(image_->InputRecord(0, 1), walk);
  ApplyOutputChannels(walk);
}

void CKTV_Data::PackAll() {
  effect_.Pack(image_->EffectRecord(0));
  mic_.Pack(image_->InputRecord(0, 0));
  music_.Pack(image_->InputRecord(0, 1));
  for (int ch = 0; ch < kChannelCount; ++ch) outputs_[ch]->PackAll(image_->ChannelRecord(0, ch));
}

PendingCommand CKTV_Data::Element(int channel, int element) {
  // Packs only the chosen element into that channel's live record; the command names it for the
  // frame engine.
  outputs_[channel]->PackElement(image_->ChannelRecord(0, channel), element);
  PendingCommand c;
  c.kind = PendingCommand::kElementWrite;
  c.channel = channel;
  c.element = element;
  return c;
}

PendingCommand CKTV_Data::NextPending() {
  PendingCommand system;
  system.kind = PendingCommand::kSystemWrite;
  // System items come first, one per call, 144 before 150.
  if (pending144_) {
    pending144_ = 0;
    system.item = kItemSystem;
    return system;
  }
  if (pending150_) {
    pending150_ = 0;
    system.item = kItemSystem150;
    return system;
  }
  // Within a channel: name, channel block, crossover, routing, limiter, bands.
  struct FlagElement {
    CKTV_OutData::PendingFlag flag;
    int element;
  };
  for (int ch = 0; ch < kChannelCount; ++ch) {
    CKTV_OutData& out = *outputs_[ch];
    auto take = [&](CKTV_OutData::PendingFlag f) {
      if (!out.IsPending(f)) return false;
      out.ClearPending(f);
      return true;
    };
    if (take(CKTV_OutData::kPendName)) return Element(ch, kElemName);
    if (take(CKTV_OutData::kPendChannel)) return Element(ch, kElemChannel);
    // Both crossover filters share one element: if either is pending, each pending one steps and
    // both halves are sent. A filter short of its target stays pending, so the next call sends
    // this element again.
    if (out.HighPass().IsPending() || out.LowPass().IsPending()) {
      if (out.HighPass().IsPending()) out.HighPass().WalkStep();
      if (out.LowPass().IsPending()) out.LowPass().WalkStep();
      return Element(ch, kElemCrossover);
    }
    static constexpr FlagElement kLater[] = {{CKTV_OutData::kPendRoutingLow, kElemRoutingLow},
                                             {CKTV_OutData::kPendRoutingHigh, kElemRoutingHigh},
                                             {CKTV_OutData::kPendLimiter, kElemLimiter}};
    for (const FlagElement& fe : kLater) {
      if (take(fe.flag)) return Element(ch, fe.element);
    }
    // Bands come last, lowest index first; a band's element number is its index.
    for (int b = 0; b < kBandCount; ++b) {
      if (out.Band(b).IsPending()) {
        out.Band(b).WalkStep();
        return Element(ch, b);
      }
    }
  }
  // With nothing marked, the default command is a status poll.
  return PendingCommand{};
}

void CKTV_Data::ResetPending() {
  for (auto& out : outputs_) out->ClearAllPending();
}

bool CKTV_Data::AnyPending() const {
  if (pending144_ || pending150_) return true;
  for (const auto& out : outputs_) {
    if (out->AnyPending()) return true;
  }
  return false;
}

void CKTV_Data::MarkSystem(int item) {
  if (item == kItemSystem) pending144_ = 1;
  if (item == kItemSystem150) pending150_ = 1;
}

bool CKTV_Data::IsSystemPending(int item) const {
  // Any other item number reads as not pending.
  return item == kItemSystem ? pending144_ != 0 : item == kItemSystem150 ? pending150_ != 0 : false;
}

// A stored source above 5 reads as 5.
int CKTV_Data::Source() const { return std::min<int>(image_->Block144()[kSysSource], kMaxSource); }
// These setters change only the image, and a single byte for most; the caller marks the item with
// MarkSystem for it to be sent.
void CKTV_Data::SetSource(int source) { image_->Block144()[kSysSource] = static_cast<uint8_t>(source); }
int CKTV_Data::ControlDelay() const { return image_->Block144()[kSysControlDelay]; }
void CKTV_Data::SetControlDelay(int value) { image_->Block144()[kSysControlDelay] = static_cast<uint8_t>(value); }
// Master volume is a 16-bit little-endian field; the others are single bytes.
int CKTV_Data::MasterVolume() const { return bytes::GetI16(image_->Block144() + kSysMasterVolume); }
void CKTV_Data::SetMasterVolume(int volume) { bytes::PutI16(image_->Block144() + kSysMasterVolume, volume); }
int CKTV_Data::MasterSound() const { return image_->Block144()[kSysMasterSound]; }
void CKTV_Data::SetMasterSound(int on) { image_->Block144()[kSysMasterSound] = static_cast<uint8_t>(on); }
int CKTV_Data::NoiseGate() const { return image_->Block150()[kSys150NoiseGate]; }
void CKTV_Data::SetNoiseGate(int value) { image_->Block150()[kSys150NoiseGate] = static_cast<uint8_t>(value); }
int CKTV_Data::SpeakerType(int channel) const { return image_->SpeakerTypes()[channel]; }
void CKTV_Data::SetSpeakerType(int channel, int type) { image_->SpeakerTypes()[channel] = static_cast<uint8_t>(type); }

speaker_types::TypeTable CKTV_Data::SpeakerTypes() const {
  speaker_types::TypeTable types{};
  // Copies as many bytes from the image as the table holds.
  std::copy_n(image_->SpeakerTypes(), types.size(), types.begin());
  return types;
}

std::string CKTV_Data::PresetName(int slot) const {
  return names::ToText(fields::ReadField(image_->Record(slot) + kPresetName, kNameFieldSize));
}

bool CKTV_Data::SetPresetName(int slot, const std::string& name) {
  std::string bytes;
  // The name is converted to GBK and limited to one byte less than the field; if conversion fails,
  // the record is not touched.
  if (!names::NameToGbk(name, kNameFieldSize - 1, &bytes)) return false;
  fields::WriteCut(image_->Record(slot) + kPresetName, kNameFieldSize, bytes);
  return true;
}
