#pragma once
// The current user's registry (Windows): string values under keys such as
// "Software\KDR517.exe\USB", the keys the design gives. Value names may hold
// any character, device paths included. Safe to share between threads (the
// registry serialises its own calls).

#include <string>

#include "tuner/settings/SettingsStore.h"

class RegistrySettingsStore : public SettingsStore {
 public:
  bool KeyExists(const std::string& key) const;
  bool CreateKey(const std::string& key);
  // The key with everything under it; false when it was absent.
  bool DeleteKey(const std::string& key);
  bool Write(const std::string& key, const std::string& name, const std::string& value);
  bool Delete(const std::string& key, const std::string& name);

  bool ReadValue(const std::string& key, const std::string& name, std::string* value) override;
  void WriteValue(const std::string& key, const std::string& name, const std::string& value) override {
    Write(key, name, value);
  }
  void DeleteValue(const std::string& key, const std::string& name) override { Delete(key, name); }
};
