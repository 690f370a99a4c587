#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/tuner/model/ModelFixtures.h"
#include "tuner/model/CKTV_Data.h"
#include "tuner/model/Names.h"

namespace {

std::string FieldBytes(const uint8_t* field, size_t n) { return std::string(reinterpret_cast<const char*>(field), n); }

// A preset name through the name rule: what the 16-byte field holds, what is
// read back as text, and what the user is told.
TEST(NameRule, PresetNamesAreStoredAsWholeGbkCharactersInFifteenBytes) {
  struct Case {
    const char* text;
    std::string field;  // 16 bytes after the store ("" when refused)
    const char* readBack;
  } cases[] = {
      {"Rock", std::string("Rock\0\0\0\0\0\0\0\0\0\0\0\0", 16), "Rock"},
      // 9 bytes in UTF-8, 6 in GBK.
      {"三个字", std::string("\xC8\xFD\xB8\xF6\xD7\xD6\0\0\0\0\0\0\0\0\0\0", 16), "三个字"},
      // 14 GBK bytes plus one ASCII: exactly 15.
      {"七个汉字的名称X", std::string("\xC6\xDF\xB8\xF6\xBA\xBA\xD7\xD6\xB5\xC4\xC3\xFB\xB3\xC6X\0", 16),
       "七个汉字的名称X"},
      // 16 GBK bytes: the eighth character would not fit whole.
      {"八个汉字的名称啊", std::string("\xB0\xCB\xB8\xF6\xBA\xBA\xD7\xD6\xB5\xC4\xC3\xFB\xB3\xC6\0\0", 16),
       "八个汉字的名称"},
      // One byte over with an odd start: the last character goes, not half of it.
      {"A八个汉字的名称啊", std::string("A\xB0\xCB\xB8\xF6\xBA\xBA\xD7\xD6\xB5\xC4\xC3\xFB\xB3\xC6\0", 16),
       "A八个汉字的名称"},
      {"Euro €", std::string("Euro \x80\0\0\0\0\0\0\0\0\0\0", 16), "Euro €"},
      {"Bass 🎸", "", nullptr},
      {"Bad \xC3(", "", nullptr},  // not UTF-8
  };
  for (const Case& c : cases) {
    CKTV_Data data;
    RecordingNotifier notifier;
    uint8_t* field = data.Image().Record(2);
    std::memset(field, 'k', 16);
    const bool stored = data.SetPresetName(2, c.text);
    EXPECT_EQ(stored, !c.field.empty()) << c.text;
    if (stored) {
      EXPECT_EQ(FieldBytes(field, 16), c.field) << c.text;
      EXPECT_EQ(data.PresetName(2), c.readBack) << c.text;
      EXPECT_TRUE(notifier.shown.empty()) << c.text;
    } else {
      EXPECT_EQ(FieldBytes(field, 16), std::string(16, 'k')) << "a refused name leaves the field: " << c.text;
      ASSERT_EQ(notifier.shown.size(), 1u) << c.text;
    }
  }
}

TEST(NameRule, RefusalNamesTheCharacterInBothLanguages) {
  RecordingNotifier notifier;
  std::string bytes = "old";
  EXPECT_FALSE(names::NameToGbk("低音🎸", 15, &bytes));
  EXPECT_EQ(bytes, "old");
  g_bChinese = 1;
  EXPECT_FALSE(names::CheckName("🎸"));
  g_bChinese = 0;
  ASSERT_EQ(notifier.shown.size(), 2u);
  EXPECT_EQ(notifier.shown[0], "The name holds a character the processor cannot store: \"🎸\"");
  EXPECT_NE(notifier.shown[1].find("🎸"), std::string::npos);
  EXPECT_NE(notifier.shown[1].find("处理器"), std::string::npos);
}

TEST(NameText, BytesThatAreNotGbkShowTheReplacementCharacterAndStayValidUtf8) {
  struct Case {
    std::string gbk;
    const char* text;
  } cases[] = {
      {"\xC8\xFD\xB8\xF6\xD7\xD6", "三个字"},
      {"\xC8\xFD\xB8", "三\xEF\xBF\xBD"},            // a character cut off at the end
      {"A\xFF" "B", "A\xEF\xBF\xBD" "B"},             // never a lead byte
      {"\x81\x20x", "\xEF\xBF\xBD x"},                 // a lead byte without its trail
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(names::ToText(c.gbk), c.text) << c.text;
}

TEST(NameText, CutsCountGbkBytesAndKeepWholeCharacters) {
  EXPECT_EQ(names::WholeCharsWithin("\xC8\xFD\xB8\xF6\xD7\xD6", 5), 4u);
  EXPECT_EQ(names::WholeCharsWithin("ab\xC8\xFD", 3), 2u);
  EXPECT_EQ(names::WholeCharsWithin("a\xFF\xC8\xFD", 3), 2u);
  EXPECT_EQ(names::WholeCharsWithin("a\xC8", 2), 2u) << "bytes that are not GBK count alone and are kept";
  // 13 bytes of title: six Chinese characters (12 bytes), not six and a half.
  EXPECT_EQ(names::CutText("低音炮的设置一二", 13), "低音炮的设置");
  EXPECT_EQ(names::CutText("A低音炮的设置一二", 13), "A低音炮的设置");
  EXPECT_EQ(names::CutText("Bass🎸🎸🎸🎸🎸", 13), "Bass🎸🎸🎸🎸") << "outside GBK counts two bytes";
  EXPECT_EQ(names::CutText("x\xC3(yz", 4), "x\xEF\xBF\xBD(y");
}

TEST(NameText, ChannelNamesThatAreNotGbkAreShownReplacedAndPackedBackUnchanged) {
  CKTV_Data data;
  uint8_t* rec = data.Image().ChannelRecord(0, 3);
  std::memcpy(rec + layout::kChannelName, "\xB5\xCD\xFF" "ab\0\0\0", 8);
  data.ApplyPreset(0, false);
  EXPECT_EQ(data.Out(3).Name(), "低\xEF\xBF\xBD" "ab");
  std::memset(rec + layout::kChannelName, 0, 8);
  data.PackAll();
  EXPECT_EQ(FieldBytes(rec + layout::kChannelName, 8), std::string("\xB5\xCD\xFF" "ab\0\0\0", 8));

  RecordingNotifier notifier;
  EXPECT_TRUE(data.Out(3).SetName("高音", false));
  data.PackAll();
  EXPECT_EQ(FieldBytes(rec + layout::kChannelName, 8), std::string("\xB8\xDF\xD2\xF4\0\0\0\0", 8));
  EXPECT_FALSE(data.Out(3).SetName("🎸", false));
  EXPECT_EQ(data.Out(3).Name(), "高音");
  EXPECT_EQ(notifier.shown.size(), 1u);
}

}  // namespace
