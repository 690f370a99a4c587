#include "tuner/platform/SettingsStore.h"

namespace platform {

std::unique_ptr<SettingsStore::Backend> userSettingsBackend() { return userIniSettingsBackend(); }

}  // namespace platform
