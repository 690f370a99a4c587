#include "tuner/link/UsbTransport.h"

#include <algorithm>
#include <cstring>

#include "tuner/protocol/Frame.h"

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {
// Reads are waited for in slices so that a closed device ends the wait soon.
constexpr int kReadSliceMs = 50;
// Bounds the discarding of stale reports, should a device never stop sending.
constexpr int kMaxStaleReports = 64;
// A command the processor asks for again and again (a cable that spoils every
// frame, a request it cannot take) fails the link rather than holding the
// batch, and the transfer display over the window, for ever.
constexpr int kMaxSends = 10;
}  // namespace

UsbTransport::UsbTransport(CKTVCommand& engine, HidBackend& backend, SettingsStore* claims, LinkTimings timings)
    : engine_(engine), backend_(backend), claims_(claims), timings_(timings) {}

UsbTransport::~UsbTransport() {
  StopPump(false);
  CloseDevice();
}

std::string UsbTransport::DevicePath() const {
  std::lock_guard<std::mutex> hold(pathMutex_);
  return devicePath_;
}

void UsbTransport::Adopt(std::unique_ptr<HidDevice> device, const std::string& path) {
  device_ = std::move(device);
  writeFailed_ = false;
  {
    std::lock_guard<std::mutex> hold(pathMutex_);
    devicePath_ = path;
  }
  deviceOpen_ = true;
  Claim(path);
}

bool UsbTransport::OpenFirstDevice() {
  device_.reset();
  deviceOpen_ = false;
  foundNone_ = false;
  for (const HidDeviceInfo& info : backend_.Enumerate()) {
    if (!usb_id::Matches(info)) continue;
    // Only the first match is tried: a device that another program holds is
    // not silently swapped for a second one.
    std::unique_ptr<HidDevice> device = backend_.Open(info.path);
    if (!device) return false;
    Adopt(std::move(device), info.path);
    return true;
  }
  foundNone_ = true;
  return false;
}

bool UsbTransport::OpenDevicePath(const std::string& path) {
  foundNone_ = false;
  std::unique_ptr<HidDevice> device = backend_.Open(path);
  if (!device) {
    device_.reset();
    deviceOpen_ = false;
    return false;
  }
  Adopt(std::move(device), path);
  return true;
}

void UsbTransport::CloseDevice() {
  deviceOpen_ = false;
  device_.reset();
  output_.fill(0);
  input_.fill(0);
  const std::string path = DevicePath();
  if (claims_ && !path.empty()) claims_->DeleteValue(kClaimKey, path);
}

void UsbTransport::Claim(const std::string& path) {
  if (claims_) claims_->WriteValue(kClaimKey, path, "0");
}

bool UsbTransport::IsClaimed(const std::string& path) {
  if (!claims_ || !claims_->ReadValue(kClaimKey, path, nullptr)) return false;
  if (backend_.IsHeld(path)) return true;
  // Left by a program that ended without closing: nobody holds the device.
  claims_->DeleteValue(kClaimKey, path);
  return false;
}

// ------------------------------------------------------------------- pump

void UsbTransport::StartPump() {
  engine_.SetPaused(false);
  if (!pump_.joinable()) {
    events_.ResetAll();
    events_.Set(updateMode_ ? PumpEvents::kUpdateMode : PumpEvents::kDataMode);
    alive_ = true;
    pump_ = std::thread(&UsbTransport::PumpLoop, this);
  }
  deviceOpen_ = true;
}

void UsbTransport::StopPump(bool wait) {
  if (pump_.joinable()) {
    events_.Reset(PumpEvents::kSuspend);  // a suspended pump must wake to end
    events_.Set(PumpEvents::kStop);
    pump_.join();
  }
  events_.ResetAll();
  if (wait) deviceOpen_ = false;
}

void UsbTransport::EnterUpdateMode() {
  updateMode_ = true;
  if (!pump_.joinable()) return;
  events_.Reset(PumpEvents::kDataMode);
  events_.Set(PumpEvents::kUpdateMode);
}

void UsbTransport::LeaveUpdateMode() {
  updateMode_ = false;
  events_.Reset(PumpEvents::kUpdateMode);
  if (pump_.joinable()) events_.Set(PumpEvents::kDataMode);
}

void UsbTransport::PumpLoop() {
  for (;;) {
    alive_ = true;
    switch (events_.WaitAny(milliseconds(timings_.eventWaitMs))) {
      case PumpEvents::kStop:
        alive_ = false;
        return;
      case PumpEvents::kSuspend:
        events_.WaitWhileSuspended();
        break;
      case PumpEvents::kUpdateMode:
        if (!updateStep_ || !updateStep_()) events_.Reset(PumpEvents::kUpdateMode);
        break;
      case PumpEvents::kDataMode: {
        {
          LinkGuard hold(engine_.Lock());
          if (!engine_.IsPaused()) DataStep();
        }
        PumpPause(timings_.pumpPauseMs);
        break;
      }
      default:
        break;
    }
  }
}

void UsbTransport::DataStep() {
  MarkStepStart();
  if (WriteStep() == 1) ReadReply(timings_.readTimeoutMs, timings_.stepLimitMs);
}

void UsbTransport::MarkStepStart() { stepStart_ = Clock::now(); }

int UsbTransport::WriteStep() {
  if (!device_ || !deviceOpen_) return 0;
  CSendData* head = engine_.Head();
  if (!head) {
    engine_.EnqueueNextPending();
    return 0;
  }
  if (head->attempts >= kMaxSends) {
    if (head->attempts++ == kMaxSends) PostFailure();
    return 0;
  }
  if (head->position == 0) ++head->attempts;
  return WriteHead(timings_.writeTimeoutMs) ? 1 : 0;
}

bool UsbTransport::WriteHead(int reportTimeoutMs) {
  if (!device_ || !deviceOpen_) return false;
  LinkGuard hold(engine_.Lock());
  CSendData* head = engine_.Head();
  if (!head) return false;
  if (head->position == 0) DiscardStaleInput();
  while (head->HasMoreToSend()) {
    if (!deviceOpen_) return false;
    output_.fill(0);
    const int taken = std::min<int>(protocol::kReportData, head->length - head->position);
    std::memcpy(output_.data() + 1, head->data.data() + head->position, taken);
    head->position += taken;
    if (!device_->Write(output_.data(), reportTimeoutMs)) {
      writeFailed_ = true;
      PostFailure();
      return false;
    }
  }
  return true;
}

// Reports that wait before a command goes out answer no part of it (the rest
// of a reply the device sent twice, say). Read as the start of its reply,
// a byte in them that looks like a frame start would swallow the real one.
void UsbTransport::DiscardStaleInput() {
  if (writeFailed_) return;  // that write may still be running: no read meanwhile
  for (int n = 0; n < kMaxStaleReports && device_->Read(input_.data(), 0) == 1; ++n) {
  }
  input_.fill(0);
}

bool UsbTransport::ReadReply(int readTimeoutMs, int stepLimitMs) {
  while (deviceOpen_) {
    const int got = ReadReport(input_.data(), readTimeoutMs);
    if (got <= 0) {
      // Silent device, or one that failed: both end the step; a closed link
      // has already been torn down and is told nothing.
      PostFailure();
      return false;
    }
    int handled;
    {
      LinkGuard hold(engine_.Lock());
      handled = engine_.FeedReport(input_.data());
    }
    input_.fill(0);
    if (handled) return true;
    if (Clock::now() - stepStart_ > milliseconds(stepLimitMs)) {
      PumpPause(timings_.pumpPauseMs);
      PostFailure();
      return false;
    }
  }
  return false;
}

bool UsbTransport::ReopenFirstDevice() {
  CloseDevice();
  return OpenFirstDevice();
}

bool UsbTransport::PumpPause(int ms) { return !events_.WaitFor(PumpEvents::kStop, milliseconds(ms)); }

int UsbTransport::ReadReport(uint8_t* report, int timeoutMs) {
  const auto end = Clock::now() + milliseconds(timeoutMs);
  while (deviceOpen_) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return 0;
    const int got = device_->Read(report, static_cast<int>(std::min<long long>(left, kReadSliceMs)));
    if (got != 0) return got;
  }
  return 0;
}

void UsbTransport::PostFailure() {
  if (deviceOpen_) engine_.PostToOwner(WM_LINK_FAILURE, 0, 0);
}
