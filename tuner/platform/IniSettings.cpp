// The settings store in an INI file of QSettings.
#include <QSettings>
#include <QUrl>

#include "tuner/platform/SettingsStore.h"

namespace platform {

namespace {

// A key exists as long as it holds this marker, even with no values, as a
// registry key does. Value names are percent-encoded (dots included), so no
// value can be mistaken for it.
const char* const kKeyMarker = ".key";

QString group(const QString& key) {
  QString g = key;
  g.replace('\\', '/');
  return g;
}

QString valueName(const QString& name) {
  return QString::fromLatin1(QUrl::toPercentEncoding(name, QByteArray(), "."));
}

QString entry(const QString& key, const QString& name) { return group(key) + '/' + valueName(name); }

QString marker(const QString& key) { return group(key) + '/' + kKeyMarker; }

class IniBackend : public SettingsStore::Backend {
 public:
  explicit IniBackend(std::unique_ptr<QSettings> settings) : settings_(std::move(settings)) {}

  bool keyExists(const QString& key) const override { return settings_->contains(marker(key)); }

  bool createKey(const QString& key) override {
    if (!keyExists(key)) settings_->setValue(marker(key), true);
    return settings_->status() == QSettings::NoError;
  }

  bool deleteKey(const QString& key) override {
    if (!keyExists(key)) return false;
    settings_->remove(group(key));
    return true;
  }

  bool read(const QString& key, const QString& name, QString* value) const override {
    const QVariant v = settings_->value(entry(key, name));
    if (!keyExists(key) || !v.isValid()) return false;
    *value = v.toString();
    return true;
  }

  bool write(const QString& key, const QString& name, const QString& value) override {
    createKey(key);
    settings_->setValue(entry(key, name), value);
    return settings_->status() == QSettings::NoError;
  }

  bool deleteValue(const QString& key, const QString& name) override {
    if (!settings_->contains(entry(key, name))) return false;
    settings_->remove(entry(key, name));
    return true;
  }

  void sync() override { settings_->sync(); }

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace

std::unique_ptr<SettingsStore::Backend> iniSettingsBackend(const QString& iniFile) {
  return std::make_unique<IniBackend>(std::make_unique<QSettings>(iniFile, QSettings::IniFormat));
}

std::unique_ptr<SettingsStore::Backend> userIniSettingsBackend() {
  return std::make_unique<IniBackend>(std::make_unique<QSettings>(
      QSettings::IniFormat, QSettings::UserScope, QStringLiteral("caraudio"), QStringLiteral("tuner")));
}

}  // namespace platform
