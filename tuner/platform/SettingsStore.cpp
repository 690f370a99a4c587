#include "tuner/platform/SettingsStore.h"

namespace platform {

SettingsStore::SettingsStore() : backend_(userSettingsBackend()) {}

SettingsStore::SettingsStore(const QString& iniFile) : backend_(iniSettingsBackend(iniFile)) {}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::keyExists(const QString& key) const { return backend_->keyExists(key); }

bool SettingsStore::createKey(const QString& key) { return backend_->createKey(key); }

bool SettingsStore::deleteKey(const QString& key) { return backend_->deleteKey(key); }

bool SettingsStore::readString(const QString& key, const QString& name, QString* value, int maxChars) const {
  QString s;
  if (!backend_->read(key, name, &s)) return false;
  if (maxChars >= 0 && s.size() > maxChars) return false;
  if (value) *value = s;
  return true;
}

bool SettingsStore::writeString(const QString& key, const QString& name, const QString& value) {
  return backend_->write(key, name, value);
}

bool SettingsStore::deleteValue(const QString& key, const QString& name) { return backend_->deleteValue(key, name); }

void SettingsStore::sync() { backend_->sync(); }

}  // namespace platform
