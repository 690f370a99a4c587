// On Windows the user's settings are the current user's registry, under the
// keys the program has always used there.
#include "tuner/settings/RegistrySettingsStore.h"
#include "tuner/platform/SettingsStore.h"

namespace platform {

namespace {

class RegistryBackend : public SettingsStore::Backend {
 public:
  bool keyExists(const QString& key) const override { return registry_.KeyExists(key.toStdString()); }
  bool createKey(const QString& key) override { return registry_.CreateKey(key.toStdString()); }
  bool deleteKey(const QString& key) override { return registry_.DeleteKey(key.toStdString()); }

  bool read(const QString& key, const QString& name, QString* value) const override {
    std::string text;
    if (!registry_.ReadValue(key.toStdString(), name.toStdString(), &text)) return false;
    *value = QString::fromStdString(text);
    return true;
  }

  bool write(const QString& key, const QString& name, const QString& value) override {
    return registry_.Write(key.toStdString(), name.toStdString(), value.toStdString());
  }

  bool deleteValue(const QString& key, const QString& name) override {
    return registry_.Delete(key.toStdString(), name.toStdString());
  }

  void sync() override {}  // the registry writes through

 private:
  mutable RegistrySettingsStore registry_;
};

}  // namespace

std::unique_ptr<SettingsStore::Backend> userSettingsBackend() { return std::make_unique<RegistryBackend>(); }

}  // namespace platform
