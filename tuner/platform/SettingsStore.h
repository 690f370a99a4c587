#pragma once
// Registry-style settings of the current user: keys written as paths with
// backslashes ("Software\\DSP-330-PRO.exe\\USB") holding named string values.
// The user's store is the registry itself on Windows and an INI file of
// QSettings elsewhere (the user's configuration folder). Value names may hold
// any character, device paths included.

#include <QString>

#include <memory>

namespace platform {

class SettingsStore {
 public:
  // The user's store of this program.
  SettingsStore();
  // A store in the given INI file (tests, or a portable install).
  explicit SettingsStore(const QString& iniFile);
  ~SettingsStore();

  bool keyExists(const QString& key) const;
  // Creates the key if it is absent; values already there stay.
  bool createKey(const QString& key);
  bool deleteKey(const QString& key);

  // False when the key or value is absent; a value longer than maxChars
  // counts as unreadable (the caller keeps its default). value may be null
  // to ask only whether the value exists.
  bool readString(const QString& key, const QString& name, QString* value, int maxChars = -1) const;
  bool writeString(const QString& key, const QString& name, const QString& value);
  bool deleteValue(const QString& key, const QString& name);

  // Writes pending changes to disk.
  void sync();

  // Where the values live: an INI file, or the registry.
  class Backend {
   public:
    virtual ~Backend() = default;
    virtual bool keyExists(const QString& key) const = 0;
    virtual bool createKey(const QString& key) = 0;
    virtual bool deleteKey(const QString& key) = 0;
    // False when the key or value is absent; value may be null.
    virtual bool read(const QString& key, const QString& name, QString* value) const = 0;
    virtual bool write(const QString& key, const QString& name, const QString& value) = 0;
    virtual bool deleteValue(const QString& key, const QString& name) = 0;
    virtual void sync() = 0;
  };

 private:
  std::unique_ptr<Backend> backend_;
};

// The user's own store on this system (UserSettings*.cpp, one per platform).
std::unique_ptr<SettingsStore::Backend> userSettingsBackend();
// A store in an INI file: the given one, or the user's in the user's
// configuration folder.
std::unique_ptr<SettingsStore::Backend> iniSettingsBackend(const QString& iniFile);
std::unique_ptr<SettingsStore::Backend> userIniSettingsBackend();

}  // namespace platform
