#include "tuner/link/HidapiBackend.h"

#include <hidapi.h>

#include <cerrno>
#include <cstring>

#include "tuner/device/DeviceLock.h"
#include "tuner/link/ReportWriter.h"
#include "tuner/protocol/Frame.h"

namespace {

constexpr const char* kNoLibrary = "the USB HID library could not be initialised";

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

// Reads run on the pump only after every write of the exchange has
// finished, so hidapi never sees the writer's thread and the pump at once.
class HidapiDevice : public HidDevice {
 public:
  HidapiDevice(hid_device* device, std::unique_ptr<DeviceLock> lock)
      : device_(device),
        lock_(std::move(lock)),
        writer_(std::make_unique<ReportWriter>(
            [device](const uint8_t* report) { return hid_write(device, report, protocol::kReportSize) >= 0; })) {}
  ~HidapiDevice() override {
    writer_.reset();
    hid_close(device_);
  }

  bool Write(const uint8_t* report, int timeoutMs) override { return writer_->Write(report, timeoutMs); }

  int Read(uint8_t* report, int timeoutMs) override {
    // Reports without numbered ids arrive without the id byte.
    report[0] = 0;
    const int n = hid_read_timeout(device_, report + 1, protocol::kReportData, timeoutMs);
    if (n < 0) return -1;
    if (n == 0) return 0;
    std::memset(report + 1 + n, 0, protocol::kReportData - n);
    return 1;
  }

 private:
  hid_device* device_;
  std::unique_ptr<DeviceLock> lock_;  // released after the device is closed
  std::unique_ptr<ReportWriter> writer_;
};

}  // namespace

HidapiBackend::HidapiBackend() {
  initialised_ = hid_init() == 0;
  if (!initialised_) lastError_ = kNoLibrary;
}

HidapiBackend::~HidapiBackend() {
  if (initialised_) hid_exit();
}

std::vector<HidDeviceInfo> HidapiBackend::Enumerate() {
  std::vector<HidDeviceInfo> found;
  if (!initialised_) return found;
  hid_device_info* list = hid_enumerate(0, 0);
  for (hid_device_info* d = list; d; d = d->next) {
    found.push_back({d->path ? d->path : "", d->vendor_id, d->product_id, d->release_number});
  }
  hid_free_enumeration(list);
  return found;
}

std::unique_ptr<HidDevice> HidapiBackend::Open(const std::string& path) {
  inUse_ = false;
  // The lock first: a device another program holds is in use, whether or
  // not the HID library could start here.
  std::unique_ptr<DeviceLock> lock;
  switch (DeviceLock::Take(path, &lock)) {
    case DeviceLock::Outcome::kLocked:
      break;
    case DeviceLock::Outcome::kHeldElsewhere:
      inUse_ = true;
      lastError_ = "cannot open " + path + ": in use by another program";
      return nullptr;
    case DeviceLock::Outcome::kFailed:
      lastError_ = "cannot open " + path + ": " + std::strerror(errno);
      return nullptr;
  }
  if (!initialised_) {
    lastError_ = kNoLibrary;
    return nullptr;
  }
  hid_device* device = hid_open_path(path.c_str());
  if (!device) {
    lastError_ = "cannot open " + path + ": " + Narrow(hid_error(nullptr));
    return nullptr;
  }
  return std::make_unique<HidapiDevice>(device, std::move(lock));
}

bool HidapiBackend::IsHeld(const std::string& path) { return DeviceLock::IsHeld(path); }
