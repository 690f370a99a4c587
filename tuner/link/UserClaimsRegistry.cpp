/*
 * Stores device claims through a registry-backed settings store.
 */
#include "tuner/settings/RegistrySettingsStore.h"
#include "tuner/link/UserClaims.h"

std::unique_ptr<SettingsStore> OpenUserClaims() { return std::make_unique<RegistrySettingsStore>(); }
