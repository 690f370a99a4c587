/*
 * Plays the processor's firmware loader. Take receives each stage packet, answers out-of-order
 * stages with a resend, collects data payloads in receiving_, and on an end stage copies them into
 * the DSP or controller image. last_ holds the last accepted stage; an end resets it to 0, so only
 * a prepare stage can start the next update. The caller owns LoaderFaults, which can stall, refuse
 * or slow stages, and Take counts refusals down in it.
 */
#include "tuner/sim/FirmwareLoader.h"

#include <algorithm>

#include "tuner/protocol/FirmwareImage.h"
#include "tuner/protocol/FirmwarePackets.h"

using namespace firmware;

namespace {

// The stage each stage may follow (0: it starts an update).
struct Order {
  int stage;
  int after;
  int orAfter;
};

// Data stages may follow themselves. Prepare stages have no predecessor, so each starts an update
// and can restart one at any point.
constexpr Order kOrder[] = {
    {kStagePrepare, 0, 0},
    {kStageStart, kStagePrepare, 0},
    {kStageData, kStageStart, kStageData},
    {kStageEnd, kStageData, 0},
    {kStageControllerPrepare, 0, 0},
    {kStageControllerClean, kStageControllerPrepare, 0},
    {kStageControllerData, kStageControllerClean, kStageControllerData},
    {kStageControllerEnd, kStageControllerData, 0},
};

// Counts 0xFF bytes from the end, up to window. A payload ending 12 FF FF gives 2, and a window of
// size - 1 never counts the first byte.
size_t TrailingFill(const std::vector<uint8_t>& bytes, size_t window) {
  size_t n = 0;
  while (n < window && n < bytes.size() && bytes[bytes.size() - 1 - n] == 0xFF) ++n;
  return n;
}

}  // namespace

bool FirmwareLoader::IsStage(int item) {
  return std::any_of(std::begin(kOrder), std::end(kOrder), [item](const Order& o) { return o.stage == item; });
}

// A stage missing from kOrder is never in order.
bool FirmwareLoader::InOrder(int stage) const {
  for (const Order& o : kOrder) {
    if (o.stage != stage) continue;
    return o.after == 0 || last_ == o.after || (o.orAfter != 0 && last_ == o.orAfter);
  }
  return false;
}

// The loader cannot tell the image's own trailing 0xFF bytes from the
// padding of the last packet, so any split of them is accepted.
bool FirmwareLoader::ChecksumMatches(uint8_t sent) const {
  const uint8_t whole = Checksum(receiving_.data(), receiving_.size());
  if (sent == whole) return true;
  // The second form is the full checksum with every bit flipped. It is accepted only when the last
  // data packet ended in 0xFF bytes.
  return lastPacketFill_ > 0 && sent == static_cast<uint8_t>(whole ^ 0xFF);
}

// Faults are checked before order. A stalled stage is never answered and is not counted down,
// while a refused stage uses up one of refuseTimes per packet.
FirmwareLoader::Answer FirmwareLoader::Take(int stage, const std::vector<uint8_t>& payload, LoaderFaults& faults) {
  Answer a;
  if (stage == faults.stallStage) {
    a.verdict = Verdict::kSilent;
    return a;
  }
  if (stage == faults.refuseStage && faults.refuseTimes > 0) {
    --faults.refuseTimes;
    a.verdict = Verdict::kResend;
    return a;
  }
  if (!InOrder(stage)) {
    a.verdict = Verdict::kResend;
    return a;
  }
  switch (stage) {
    case kStagePrepare:
    case kStageControllerPrepare:
      receiving_.clear();
      // Only the DSP prepare asks the simulator to restart into the loader.
      a.restart = stage == kStagePrepare;
      break;
    case kStageStart:
    case kStageControllerClean:
      a.delayMs = faults.slowStageMs;
      break;
    case kStageData:
    case kStageControllerData:
      receiving_.insert(receiving_.end(), payload.begin(), payload.end());
      // Each data packet overwrites the count, so only the last packet's trailing fill counts at
      // the end.
      lastPacketFill_ = TrailingFill(payload, payload.size() - 1);
      break;
    case kStageEnd:
      // An empty or wrong end leaves last_ at the data stage, so the end can be sent again.
      if (payload.empty() || !ChecksumMatches(payload[0])) {
        a.verdict = Verdict::kResend;
        return a;
      }
      dsp_ = receiving_;
      a.finished = true;
      break;
    case kStageControllerEnd:
      // The controller image is kept without a checksum test.
      controller_ = receiving_;
      a.finished = true;
      break;
    default:
      break;
  }
  // Clearing last_ after an end means only a prepare stage is in order next.
  last_ = a.finished ? 0 : stage;
  if (a.finished) ++completed_;
  return a;
}
