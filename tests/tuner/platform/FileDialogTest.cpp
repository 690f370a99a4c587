// A preset's name offered as a file name: nothing that leads out of the
// chosen folder or that a file system refuses.

#include <gtest/gtest.h>

#include "tests/tuner/platform/QtTestSupport.h"
#include "tuner/platform/FileDialog.h"

TEST(FileDialog, APresetNameBecomesASafeFileName) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {
      {"Club Night", "Club Night"},  {"Club/Night", "Club_Night"}, {"..\\..\\boot", ".._.._boot"},
      {"a:b*c?\"d<e>f|g", "a_b_c__d_e_f_g"}, {"tab\there", "tab_here"}, {"  Rock  ", "Rock"},
      {"", "Preset"},               {"   ", "Preset"},              {"..", "Preset"},
      {".", "Preset"},              {"低音", "低音"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::fileNameOf(QString::fromUtf8(c.name), "Preset"), QString::fromUtf8(c.file)) << c.name;
  }
}
