// The current user's registry as the settings store (Windows only): values
// land where other programs, regedit included, read them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tuner/files/WindowsText.h"
#include "tuner/settings/RegistrySettingsStore.h"

namespace {

const std::string kKey = std::string("Software\\caraudio-test-") + std::to_string(GetCurrentProcessId());

// The value as Windows itself reads it, not through the store.
std::wstring RawValue(const std::string& key, const std::string& name) {
  wchar_t text[256] = {};
  DWORD bytes = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, wintext::Wide(key).c_str(), wintext::Wide(name).c_str(), RRF_RT_REG_SZ, nullptr,
                   text, &bytes) != ERROR_SUCCESS) {
    return L"(absent)";
  }
  return text;
}

}  // namespace

TEST(RegistrySettingsStore, ValuesAreStringsUnderTheKeyWithAnyName) {
  RegistrySettingsStore store;
  // A device path holds backslashes; names and values may be Chinese.
  const std::string device = "\\\\?\\hid#vid_0483&pid_5750#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  const struct {
    std::string name, value;
  } values[] = {{device, "0"}, {"语言", "中文"}, {"", "default value"}};
  EXPECT_FALSE(store.KeyExists(kKey));
  for (const auto& v : values) {
    store.WriteValue(kKey, v.name, v.value);
    EXPECT_EQ(RawValue(kKey, v.name), wintext::Wide(v.value)) << v.name;
    std::string read;
    ASSERT_TRUE(store.ReadValue(kKey, v.name, &read)) << v.name;
    EXPECT_EQ(read, v.value);
    EXPECT_TRUE(store.ReadValue(kKey, v.name, nullptr));
  }
  store.DeleteValue(kKey, device);
  EXPECT_FALSE(store.ReadValue(kKey, device, nullptr));
  EXPECT_EQ(RawValue(kKey, device), L"(absent)");
  EXPECT_FALSE(store.ReadValue(kKey + "\\none", "x", nullptr));

  EXPECT_TRUE(store.CreateKey(kKey + "\\sub"));
  EXPECT_TRUE(store.KeyExists(kKey + "\\sub"));
  EXPECT_TRUE(store.DeleteKey(kKey));
  EXPECT_FALSE(store.KeyExists(kKey));
  EXPECT_FALSE(store.DeleteKey(kKey));
}
