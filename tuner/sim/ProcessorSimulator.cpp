/*
 * Plays the processor on USB. ReceiveReport gathers host reports into one command, HandleFrame
 * parses it and answers against a ParamImage of settings, and Reply queues each answer as timed
 * reports that TakeReport hands back. One mutex guards all state. writable_ wakes writers held by
 * stalledWrites, and replyReady_ wakes readers. A generation counter, bumped on each
 * disappearance, voids older opens. State and LoadState save the memory image behind a magic
 * prefix with an optional count of firmware updates.
 */
#include "tuner/sim/ProcessorSimulator.h"

#include <cstring>

#include "tuner/model/Bytes.h"
#include "tuner/files/DataFile.h"
#include "tuner/protocol/BlockAddress.h"

using namespace protocol;
using Clock = std::chrono::steady_clock;

namespace {
// kMagicSize leaves out the terminating NUL.
constexpr char kStateMagic[] = "TUNERSIM1\n";
constexpr size_t kMagicSize = sizeof kStateMagic - 1;
constexpr size_t kNameReplySize = 15;
constexpr size_t kStatusReplySize = 8;
// Optional tail of a state file: the number of completed firmware updates.
constexpr char kUpdatesTag[] = "FWUP";
// A 4-byte tag plus a 4-byte count: 8 bytes.
constexpr size_t kUpdatesTail = sizeof kUpdatesTag - 1 + 4;
}  // namespace

ProcessorSimulator::ProcessorSimulator() : memory_(std::make_unique<ParamImage>()) {
  RestoreFactorySettings();
}

// Slots 1 to kSlots start as copies of record 0 with their names cleared, and the identification
// is reset to kDefaultIdentity.
void ProcessorSimulator::RestoreFactorySettings() {
  memory_->FillFactoryDefaults();
  for (int s = 1; s <= kSlots; ++s) {
    std::memcpy(memory_->Record(s), memory_->Record(0), layout::kPresetRecordSize);
    std::memset(memory_->Record(s) + layout::kPresetName, 0, layout::kNameFieldSize);
  }
  std::memset(memory_->Identification(), 0, layout::kIdentificationSize);
  std::memcpy(memory_->Identification(), kDefaultIdentity, std::strlen(kDefaultIdentity));
}

// ------------------------------------------------------------- USB side

void ProcessorSimulator::ReceiveReport(const uint8_t* report) {
  // The observer is copied under the lock and called after it is released, so it may call back
  // into the simulator without deadlocking.
  std::optional<Command> handled;
  std::function<void(const Command&)> observer;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    RefreshPlug();
    if (!plugged_) return;
    const uint8_t* data = report + 1;
    // A command starts at the beginning of a report; anything else between
    // commands is padding.
    if (incoming_.empty() && data[0] != kSync) return;
    // Whole reports are appended, padding included. CommandLength of 0, or a frame longer than
    // what has arrived, means waiting for more reports.
    incoming_.insert(incoming_.end(), data, data + kReportData);
    const size_t length = CommandLength(incoming_.data(), incoming_.size());
    if (length == 0 || incoming_.size() < length) return;
    // The countdown advances once per complete command. At zero the device vanishes without
    // answering, and no replug is scheduled.
    if (faults_.unplugAfterCommands > 0 && --faults_.unplugAfterCommands == 0) {
      replugAt_.reset();
      Vanish();
      return;
    }
    handled = HandleFrame(incoming_.data(), length);
    // Bytes after the frame in its last report are dropped with the buffer.
    incoming_.clear();
    observer = observer_;
  }
  if (handled && observer) observer(*handled);
}

// The call waits while stalledWrites is set; SetFaults wakes it. On timeout the report is not
// taken and false is returned.
bool ProcessorSimulator::ReceiveReport(const uint8_t* report, int timeoutMs) {
  {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!writable_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !faults_.stalledWrites; })) {
      return false;
    }
  }
  ReceiveReport(report);
  return true;
}

// An unparsable frame gets a zeroed resend header. A pending resendRequests fault answers a valid
// command with a resend without handling it. Only handled commands are counted and reach the
// observer.
std::optional<Command> ProcessorSimulator::HandleFrame(const uint8_t* frame, size_t n) {
  const std::optional<Command> c = ParseCommand(frame, n);
  if (!c) {
    Reply({kResend, 0, 0, 0, 0});
    return std::nullopt;
  }
  if (faults_.resendRequests > 0) {
    --faults_.resendRequests;
    Reply(AnswerTo(*c, kResend));
    return std::nullopt;
  }
  Handle(*c);
  ++commands_;
  return c;
}

// The loop re-reads the plug state on every wake, because Vanish notifies waiting readers. The
// result is 1 with report filled, or 0 on timeout or when unplugged.
int ProcessorSimulator::TakeReport(uint8_t* report, int timeoutMs) {
  std::unique_lock<std::mutex> hold(mutex_);
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    RefreshPlug();
    if (!plugged_) return 0;
    const auto now = Clock::now();
    if (!outgoing_.empty() && outgoing_.front().ready <= now) break;
    if (now >= end) return 0;
    replyReady_.wait_until(hold, outgoing_.empty() ? end : std::min(end, outgoing_.front().ready));
  }
  std::memcpy(report, outgoing_.front().report.data(), kReportSize);
  const bool restart = outgoing_.front().restartAfter;
  outgoing_.pop_front();
  // The restart comes after the report is copied out, so the host reads the answer before the
  // device drops.
  if (restart) Restart();
  return 1;
}

// The silent fault drops the whole reply. corruptChecksums flips bits of the reply's
// second-to-last byte, once per count.
void ProcessorSimulator::Reply(const ReplyHeader& h, const uint8_t* payload, size_t n, int delayMs,
                               bool restartAfter) {
  if (faults_.silent) return;
  std::vector<uint8_t> reply = BuildReply(h, payload, n);
  if (faults_.corruptChecksums > 0) {
    --faults_.corruptChecksums;
    reply[reply.size() - 2] ^= 0x5A;
  }
  size_t replyEnd = 0;
  const std::vector<Report> reports = SplitIntoReports(OnTheWire(reply, &replyEnd));
  // All reports of one reply share one ready time: the fault delay plus the stage's own.
  const auto ready = Clock::now() + std::chrono::milliseconds(faults_.replyDelayMs + delayMs);
  // The restart flag goes on the report holding byte replyEnd - 1, the first copy's last byte, so
  // a doubled copy is not what triggers it.
  const size_t first = outgoing_.size();
  for (const Report& r : reports) outgoing_.push_back({ready, r, false});
  // The restart follows the reply itself, not a copy that nobody reads.
  outgoing_[first + (replyEnd - 1) / kReportData].restartAfter = restartAfter;
  replyReady_.notify_all();
}

// splitReplies puts zeros first, so the reply starts at offset kReportData - splitReplies %
// kReportData and crosses a report boundary. Stray bytes follow. replyEnd marks the end of the
// first copy, before any doubled copy.
std::vector<uint8_t> ProcessorSimulator::OnTheWire(const std::vector<uint8_t>& reply, size_t* replyEnd) const {
  std::vector<uint8_t> stream;
  if (faults_.splitReplies > 0) stream.assign(kReportData - faults_.splitReplies % kReportData, 0);
  stream.insert(stream.end(), faults_.strayBytes.begin(), faults_.strayBytes.end());
  stream.insert(stream.end(), reply.begin(), reply.end());
  *replyEnd = stream.size();
  if (faults_.doubledReplies) stream.insert(stream.end(), reply.begin(), reply.end());
  return stream;
}

void ProcessorSimulator::Acknowledge(const Command& c) { Reply(AnswerTo(c, kAck)); }

void ProcessorSimulator::Data(const Command& c, const uint8_t* payload, size_t n) {
  // The emptyDataReplies fault keeps the data header but drops the payload.
  Reply(AnswerTo(c, kData), payload, faults_.emptyDataReplies ? 0 : n);
}

// ---------------------------------------------------------------- memory

// The processor keeps the live settings, its six slots and the effect slots.
uint8_t* ProcessorSimulator::Record(int type, int slot, int channel, size_t* size) {
  // The live record (slot 0), slots 1 to kSlots and effect slots are accepted. size is set only
  // when a record is returned.
  if (!ParamImage::IsEffectSlot(slot) && (slot < 0 || slot > kSlots)) return nullptr;
  const BlockAddress a = AddressOf(*memory_, type, slot, channel);
  *size = a.wireSize;
  return a.record;
}

void ProcessorSimulator::Handle(const Command& c) {
  if (c.operation == kWrite) HandleWrite(c);
  else if (c.operation == kRead) HandleRead(c);
  else Reply(AnswerTo(c, kResend));
}

// A silent verdict sends nothing. The restart flag rides on the reply, so the device restarts only
// after the host has read it.
void ProcessorSimulator::HandleStage(const Command& c) {
  const FirmwareLoader::Answer a = loader_.Take(c.item, c.payload, faults_.loader);
  const uint8_t code = a.verdict == FirmwareLoader::Verdict::kAck ? kAck : kResend;
  if (a.verdict != FirmwareLoader::Verdict::kSilent) Reply(AnswerTo(c, code), nullptr, 0, a.delayMs, a.restart);
}

void ProcessorSimulator::HandleWrite(const Command& c) {
  const size_t n = c.payload.size();
  // Stage items are tried before the plain system items.
  if (c.type == kSystem && FirmwareLoader::IsStage(c.item)) return HandleStage(c);
  if (c.type == kSystem) {
    switch (c.item) {
      // At most the block's size is copied, and a shorter payload leaves the rest of the block as
      // it was.
      case kItem144: std::memcpy(memory_->Block144(), c.payload.data(), std::min(n, layout::kBlock144Size)); break;
      case kItemSpeakerTypes:
        std::memcpy(memory_->SpeakerTypes(), c.payload.data(), std::min(n, layout::kSpeakerTypesSize));
        break;
      case kItem150: std::memcpy(memory_->Block150(), c.payload.data(), std::min(n, layout::kBlock150Size)); break;
      case kItem64: std::memcpy(memory_->Block64(), c.payload.data(), std::min(n, layout::kBlock64Size)); break;
      case kItemSlotName:
        if (c.slot <= kSlots) {
          std::memcpy(memory_->Record(c.slot) + layout::kPresetName, c.payload.data(),
                      std::min(n, layout::kNameFieldSize));
        }
        break;
      // The identification is read up to its field size, factory settings are restored, and it is
      // written back, so a reset keeps the device's identity.
      case kItemFactoryReset: {
        const std::string identity(reinterpret_cast<const char*>(memory_->Identification()),
                                   strnlen(reinterpret_cast<const char*>(memory_->Identification()),
                                           layout::kIdentificationSize));
        RestoreFactorySettings();
        std::memset(memory_->Identification(), 0, layout::kIdentificationSize);
        std::memcpy(memory_->Identification(), identity.data(), identity.size());
        break;
      }
      default: break;
    }
    // Every system write is acknowledged, unknown items included.
    Acknowledge(c);
    return;
  }
  size_t size = 0;
  uint8_t* record = Record(c.type, c.slot, c.item, &size);
  if (record) {
    // An element write carries one 8-byte element, a block write the block.
    const size_t at = n == layout::kElementSize ? c.element * layout::kElementSize : 0;
    if (at + n <= size) std::memcpy(record + at, c.payload.data(), n);
  }
  Acknowledge(c);
}

void ProcessorSimulator::HandleRead(const Command& c) {
  if (c.type == kSystem) {
    // Only the first three bytes are set, and the volume keeps only its low byte.
    uint8_t status[kStatusReplySize] = {};
    switch (c.item) {
      case kItemStatus: {
        const uint8_t* sys = memory_->Block144();
        status[0] = static_cast<uint8_t>(bytes::GetI16(sys + layout::kSysMasterVolume));
        status[1] = sys[layout::kSysMasterSound];
        status[2] = sys[layout::kSysSource];
        return Data(c, status, sizeof status);
      }
      case kItem144: return Data(c, memory_->Block144(), layout::kBlock144Size);
      case kItemSpeakerTypes: return Data(c, memory_->SpeakerTypes(), layout::kSpeakerTypesSize);
      case kItem150: return Data(c, memory_->Block150(), layout::kBlock150Size);
      case kItem64: return Data(c, memory_->Block64(), layout::kBlock64Size);
      case kItemIdentification: return Data(c, memory_->Identification(), layout::kIdentificationSize);
      case kItemSlotName:
        if (c.slot <= kSlots) return Data(c, memory_->Record(c.slot) + layout::kPresetName, kNameReplySize);
        break;
      default: break;
    }
    return Data(c, nullptr, 0);  // a request this firmware does not know
  }
  size_t size = 0;
  const uint8_t* record = Record(c.type, c.slot, c.item, &size);
  // An unknown address gets a data reply with no payload.
  if (!record) return Data(c, nullptr, 0);
  Data(c, record, size);
}

// ------------------------------------------------------- plugging, state

void ProcessorSimulator::RefreshPlug() const {
  if (!plugged_ && replugAt_ && Clock::now() >= *replugAt_) {
    plugged_ = true;
    replugAt_.reset();
  }
}

// Bumping generation_ voids every handle from an earlier TryOpen. Queued reports are dropped and
// waiting readers are woken.
void ProcessorSimulator::Vanish() {
  plugged_ = false;
  ++generation_;
  open_ = false;
  incoming_.clear();
  outgoing_.clear();
  replyReady_.notify_all();
}

// With neverReturn set, the device stays gone until Replug.
void ProcessorSimulator::Restart() {
  Vanish();
  if (!faults_.neverReturn) replugAt_ = Clock::now() + std::chrono::milliseconds(faults_.restartMs);
}

// Cancels any pending replug, so the device stays away until Replug.
void ProcessorSimulator::Unplug() {
  std::lock_guard<std::mutex> hold(mutex_);
  replugAt_.reset();
  Vanish();
}

void ProcessorSimulator::Replug() {
  std::lock_guard<std::mutex> hold(mutex_);
  replugAt_.reset();
  plugged_ = true;
}

bool ProcessorSimulator::IsPlugged() const {
  std::lock_guard<std::mutex> hold(mutex_);
  RefreshPlug();
  return plugged_;
}

uint64_t ProcessorSimulator::Generation() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return generation_;
}

// One open at a time, and only for the current generation. Queues are cleared, so no leftovers
// reach the new opener.
bool ProcessorSimulator::TryOpen(uint64_t generation) {
  std::lock_guard<std::mutex> hold(mutex_);
  RefreshPlug();
  if (!plugged_ || open_ || generation != generation_) return false;
  open_ = true;
  incoming_.clear();
  outgoing_.clear();
  return true;
}

// A stale generation is ignored, so an old handle cannot close a newer open.
void ProcessorSimulator::Close(uint64_t generation) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (generation == generation_) open_ = false;
}

bool ProcessorSimulator::IsOpen() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return open_;
}

void ProcessorSimulator::SetIdentity(const std::string& identity) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::memset(memory_->Identification(), 0, layout::kIdentificationSize);
  // The identity is cut to the field, with no terminator when it fills the field.
  std::memcpy(memory_->Identification(), identity.data(), std::min(identity.size(), layout::kIdentificationSize));
}

void ProcessorSimulator::SetStatus(int volume, int sound, int source) {
  std::lock_guard<std::mutex> hold(mutex_);
  uint8_t* sys = memory_->Block144();
  bytes::PutI16(sys + layout::kSysMasterVolume, volume);
  sys[layout::kSysMasterSound] = static_cast<uint8_t>(sound);
  sys[layout::kSysSource] = static_cast<uint8_t>(source);
}

// Waking writable_ lets a ReceiveReport held by stalledWrites check again.
void ProcessorSimulator::SetFaults(const SimulatorFaults& faults) {
  std::lock_guard<std::mutex> hold(mutex_);
  faults_ = faults;
  writable_.notify_all();
}

SimulatorFaults ProcessorSimulator::Faults() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return faults_;
}

void ProcessorSimulator::SetChannelRecord(int slot, int channel, const std::vector<uint8_t>& record) {
  std::lock_guard<std::mutex> hold(mutex_);
  std::memcpy(memory_->ChannelRecord(slot, channel), record.data(),
              std::min(record.size(), layout::kDeviceChannelSize));
}

void ProcessorSimulator::SetSlotName(int slot, const std::string& name) {
  std::lock_guard<std::mutex> hold(mutex_);
  uint8_t* field = memory_->Record(slot) + layout::kPresetName;
  std::memset(field, 0, layout::kNameFieldSize);
  // At most kNameFieldSize - 1 bytes are copied, so the name always ends in a zero byte.
  std::memcpy(field, name.data(), std::min(name.size(), layout::kNameFieldSize - 1));
}

std::vector<uint8_t> ProcessorSimulator::ChannelRecord(int slot, int channel) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const uint8_t* r = memory_->ChannelRecord(slot, channel);
  return std::vector<uint8_t>(r, r + layout::kDeviceChannelSize);
}

std::vector<uint8_t> ProcessorSimulator::SystemHead() const {
  std::lock_guard<std::mutex> hold(mutex_);
  const uint8_t* r = memory_->Data();
  return std::vector<uint8_t>(r, r + layout::kSystemHeadSize);
}

std::string ProcessorSimulator::SlotName(int slot) const {
  std::lock_guard<std::mutex> hold(mutex_);
  const char* name = reinterpret_cast<const char*>(memory_->Record(slot) + layout::kPresetName);
  return std::string(name, strnlen(name, layout::kNameFieldSize));
}

std::string ProcessorSimulator::Identity() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return memory_->IdentificationText();
}

std::vector<uint8_t> ProcessorSimulator::OutputElement(int channel, int element) const {
  std::lock_guard<std::mutex> hold(mutex_);
  // Reads the live record (slot 0).
  const uint8_t* r = memory_->ChannelRecord(0, channel) + element * layout::kElementSize;
  return std::vector<uint8_t>(r, r + layout::kElementSize);
}

void ProcessorSimulator::SetCommandObserver(std::function<void(const Command&)> observer) {
  std::lock_guard<std::mutex> hold(mutex_);
  observer_ = std::move(observer);
}

int ProcessorSimulator::CommandsHandled() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return commands_;
}

// The size without the firmware-update tail.
size_t ProcessorSimulator::StateSize() { return kMagicSize + ParamImage::Size(); }

// Exactly two sizes are accepted: the plain image, or the image plus the tagged 8-byte tail. The
// magic must match, and a state without the tail resets the update count to 0.
bool ProcessorSimulator::LoadState(const std::vector<uint8_t>& state) {
  const size_t memorySize = StateSize();
  const bool withUpdates = state.size() == memorySize + kUpdatesTail &&
                           std::memcmp(state.data() + memorySize, kUpdatesTag, sizeof kUpdatesTag - 1) == 0;
  if ((state.size() != memorySize && !withUpdates) || std::memcmp(state.data(), kStateMagic, kMagicSize) != 0) {
    return false;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  std::memcpy(memory_->Data(), state.data() + kMagicSize, ParamImage::Size());
  const uint8_t* tail = state.data() + memorySize + sizeof kUpdatesTag - 1;
  loader_.SetCompletedUpdates(withUpdates ? static_cast<int>(bytes::GetU32(tail)) : 0);
  return true;
}

// The tail is written only for a count above zero, so a state with no updates has the plain size.
std::vector<uint8_t> ProcessorSimulator::State() const {
  std::vector<uint8_t> state(kStateMagic, kStateMagic + kMagicSize);
  std::lock_guard<std::mutex> hold(mutex_);
  state.insert(state.end(), memory_->Data(), memory_->Data() + ParamImage::Size());
  if (loader_.CompletedUpdates() > 0) {
    uint8_t count[4];
    bytes::PutU32(count, static_cast<uint32_t>(loader_.CompletedUpdates()));
    state.insert(state.end(), kUpdatesTag, kUpdatesTag + sizeof kUpdatesTag - 1);
    state.insert(state.end(), count, count + sizeof count);
  }
  return state;
}

bool ProcessorSimulator::Load(const std::string& path) {
  // One byte more than the longest state, so a longer file is told from a state.
  const std::optional<std::vector<uint8_t>> state = datafile::ReadRegular(path, StateSize() + kUpdatesTail + 1);
  return state && LoadState(*state);
}

// The state is built under the lock, then written through datafile::Replace.
bool ProcessorSimulator::Save(const std::string& path) const { return datafile::Replace(path, State()); }

std::vector<uint8_t> ProcessorSimulator::LoadedDspImage() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return loader_.DspImage();
}

std::vector<uint8_t> ProcessorSimulator::LoadedControllerImage() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return loader_.ControllerImage();
}

int ProcessorSimulator::CompletedUpdates() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return loader_.CompletedUpdates();
}

// CompletedUpdates takes the lock itself. A count of 1 gives "firmware updated 1 time", 3 gives
// "... 3 times", and 0 gives an empty string.
std::string ProcessorSimulator::FirmwareNote() const {
  const int n = CompletedUpdates();
  if (n == 0) return std::string();
  return "firmware updated " + std::to_string(n) + (n == 1 ? " time" : " times");
}
