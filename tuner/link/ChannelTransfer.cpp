#include "tuner/link/ChannelTransfer.h"

#include "tuner/link/CKTVCommand.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/protocol/Frame.h"

namespace transfer {
namespace {
constexpr int kLiveSlot = 0;
}

std::unique_ptr<CSendData> ChannelBlockCommand(CKTV_Data& model, CKTVCommand& engine, int ch) {
  CKTV_OutData& out = model.Out(ch);
  out.PackElement(model.Image().ChannelRecord(kLiveSlot, ch), layout::kElemChannel);
  out.ClearPending(CKTV_OutData::kPendChannel);
  return engine.ElementWrite(protocol::kOutput, ch, layout::kElemChannel);
}

std::unique_ptr<CSendData> WholeRecordCommand(CKTV_Data& model, CKTVCommand& engine, int ch) {
  CKTV_OutData& out = model.Out(ch);
  out.PackAll(model.Image().ChannelRecord(kLiveSlot, ch));
  for (int f = 0; f < CKTV_OutData::kPendCount; ++f) out.ClearPending(static_cast<CKTV_OutData::PendingFlag>(f));
  CKTVEQ& eq = out.Filters();
  for (int i = 0; i < eq.Count(); ++i) {
    if (eq.Filter(i).AppliedFrequency() == eq.Filter(i).Frequency()) eq.Filter(i).ClearPending();
  }
  return engine.BlockWrite(kLiveSlot, protocol::kOutput, ch, true, false);
}

void QueueWholeMuted(CKTV_Data& model, CKTVCommand& engine, int ch) {
  CKTV_OutData& out = model.Out(ch);
  const int saved = out.SoundOn();
  out.SetSoundOn(0, false);
  engine.Add(ChannelBlockCommand(model, engine, ch));
  engine.Add(WholeRecordCommand(model, engine, ch));
  out.SetSoundOn(saved, false);
  engine.Add(ChannelBlockCommand(model, engine, ch));
}

bool Settled(CKTV_Data& model, CKTVCommand& engine) {
  if (model.AnyPending()) return false;
  const CSendData* head = engine.Head();
  return !head || (engine.Count() == 1 && head->data == engine.StatusPoll()->data);
}

}  // namespace transfer
