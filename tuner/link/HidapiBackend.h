#pragma once
// HidBackend over hidapi (hidraw on Linux), with an exclusive lock on each
// opened node and writes bounded by their time-out.

#include "tuner/device/HidBackend.h"

class HidapiBackend : public HidBackend {
 public:
  HidapiBackend();
  ~HidapiBackend() override;
  std::vector<HidDeviceInfo> Enumerate() override;
  std::unique_ptr<HidDevice> Open(const std::string& path) override;
  std::string LastError() const override { return lastError_; }
  bool LastOpenFoundInUse() const override { return inUse_; }
  bool IsHeld(const std::string& path) override;

 private:
  bool initialised_ = false;
  std::string lastError_;
  bool inUse_ = false;
};
