/*
 * Keeps settings as string values under HKEY_CURRENT_USER through the wide-character registry API.
 * Each key, name and value passes through wintext between UTF-8 and wide text. Every call opens
 * its key by path, so no handle is held between calls.
 */
#include "tuner/settings/RegistrySettingsStore.h"

#include "tuner/files/WindowsText.h"

bool RegistrySettingsStore::KeyExists(const std::string& key) const {
  HKEY opened = nullptr;
  // Only tries to open the key for reading; the handle is closed at once.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, wintext::Wide(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

bool RegistrySettingsStore::CreateKey(const std::string& key) {
  HKEY created = nullptr;
  // RegCreateKeyExW also opens a key that already exists, so that case succeeds too.
  if (RegCreateKeyExW(HKEY_CURRENT_USER, wintext::Wide(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(created);
  return true;
}

bool RegistrySettingsStore::DeleteKey(const std::string& key) {
  // An empty key is refused: deleting the tree of an empty path would remove everything under
  // HKEY_CURRENT_USER.
  return !key.empty() && RegDeleteTreeW(HKEY_CURRENT_USER, wintext::Wide(key).c_str()) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::ReadValue(const std::string& key, const std::string& name, std::string* value) {
  const std::wstring wideKey = wintext::Wide(key);
  const std::wstring wideName = wintext::Wide(name);
  DWORD bytes = 0;
  // With no buffer, this call reports only the size in bytes, terminator included; a null value
  // then asks only whether the value exists.
  if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), wideName.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (!value) return true;
  // One wide character beyond the reported size; 12 bytes give room for 7.
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, wideKey.c_str(), wideName.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  // Cut at the first null, since the size counts the terminator and the buffer has a spare
  // character.
  text.resize(wcsnlen(text.c_str(), text.size()));
  *value = wintext::Utf8(text);
  return true;
}

bool RegistrySettingsStore::Write(const std::string& key, const std::string& name, const std::string& value) {
  const std::wstring text = wintext::Wide(value);
  // REG_SZ data includes the terminating null, so "abc" is written as 8 bytes.
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetKeyValueW(HKEY_CURRENT_USER, wintext::Wide(key).c_str(), wintext::Wide(name).c_str(), REG_SZ,
                         text.c_str(), bytes) == ERROR_SUCCESS;
}

bool RegistrySettingsStore::Delete(const std::string& key, const std::string& name) {
  return RegDeleteKeyValueW(HKEY_CURRENT_USER, wintext::Wide(key).c_str(), wintext::Wide(name).c_str()) ==
         ERROR_SUCCESS;
}
