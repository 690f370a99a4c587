/*
 * Stores device claims in a file under HOME, or under /tmp when HOME is unset.
 */
#include <cstdlib>
#include <string>

#include "tuner/settings/FileSettingsStore.h"
#include "tuner/link/UserClaims.h"

std::unique_ptr<SettingsStore> OpenUserClaims() {
  const char* home = std::getenv("HOME");
  return std::make_unique<FileSettingsStore>(std::string(home ? home : "/tmp") + "/.tunerctl-usb-claims");
}
