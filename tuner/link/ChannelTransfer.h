#pragma once
// Commands that carry a channel's values at once, outside the pending scan:
// its channel block (sound on, phase, gain, delay, mode) and its whole
// record. Shared by the form and tunerctl; the caller holds the link lock.

#include <memory>

class CKTV_Data;
class CKTVCommand;
struct CSendData;

namespace transfer {

// Block 31 of channel ch packed and built; its mark is cleared.
std::unique_ptr<CSendData> ChannelBlockCommand(CKTV_Data& model, CKTVCommand& engine, int ch);
// The whole live record of channel ch packed and built. Its marks are
// cleared, except those of filters still walking their frequency up, which
// the scan must finish.
std::unique_ptr<CSendData> WholeRecordCommand(CKTV_Data& model, CKTVCommand& engine, int ch);
// Channel ch sent whole with its sound off around the transfer.
void QueueWholeMuted(CKTV_Data& model, CKTVCommand& engine, int ch);
// Nothing marked and nothing queued but a status poll: every edit made so
// far has been acknowledged by the processor.
bool Settled(CKTV_Data& model, CKTVCommand& engine);

}  // namespace transfer
