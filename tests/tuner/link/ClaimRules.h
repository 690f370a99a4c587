#pragma once
// The arrival rules for a processor recorded as in use, run against any
// settings store: the GUI's, tunerctl's and the tests' own.

#include <gtest/gtest.h>

#include <memory>

#include "tuner/link/Connection.h"
#include "tuner/link/LinkEventQueue.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/sim/SimHidBackend.h"

inline void ExpectClaimRules(SettingsStore& claims) {
  auto sim = std::make_shared<ProcessorSimulator>();
  SimHidBackend backend(sim);
  CKTV_Data model;
  CKTVCommand engine(model);
  LinkEventQueue events;
  engine.SetOwner(&events);
  LinkTimings timings;
  timings.disconnectPauseMs = 0;
  Connection link(engine, backend, &claims, timings);
  const std::string path = SimHidBackend::kPath;

  {
    // Another program holds the processor and has recorded it.
    std::unique_ptr<HidDevice> other = backend.Open(path);
    ASSERT_TRUE(other);
    claims.WriteValue(UsbTransport::kClaimKey, path, "0");
    EXPECT_FALSE(link.OnDeviceArrival(path));
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(claims.ReadValue(UsbTransport::kClaimKey, path, nullptr)) << "a live claim stays";
  }
  // That program ended without removing its record: the claim is stale.
  EXPECT_TRUE(link.OnDeviceArrival(path));
  EXPECT_TRUE(link.IsConnected());
  EXPECT_TRUE(claims.ReadValue(UsbTransport::kClaimKey, path, nullptr)) << "now ours";
  link.Shutdown();
  EXPECT_FALSE(claims.ReadValue(UsbTransport::kClaimKey, path, nullptr));
}
