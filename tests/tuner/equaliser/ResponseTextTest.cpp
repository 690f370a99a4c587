// Measurement text as the common measurement programs lay it out: comment
// and title lines, two or three columns, every separator, thousands
// separators and decimal commas, a byte-order mark; and the lines that
// cannot be read, named by their number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tuner/equaliser/ResponseText.h"

namespace {

using eq::ResponsePoint;

// Every layout below holds these three points.
const std::vector<ResponsePoint> kPoints = {{20.5, 75.25}, {1000.5, 85.16}, {12345.5, -3.5}};

}  // namespace

TEST(ResponseText, ReadsTheLayoutsMeasurementProgramsWrite) {
  struct Layout {
    const char* name;
    const char* text;
  };
  const Layout layouts[] = {
      {"starred comments, blanks, three columns",
       "* Measurement data measured by a measurement program\n"
       "* Freq(Hz) SPL(dB) Phase(degrees)\n"
       "20.500 75.250 -12.0\n1000.500 85.160 3.5\n12345.500 -3.500 77\n"},
      {"title line, tabs, thousands separators",
       "Freq[Hz]\tdBSPL\tPhase[Deg]\n20.5\t75.25\t-12\n1,000.5\t85.16\t3.5\n12,345.5\t-3.5\t77\n"},
      {"semicolons, decimal commas, points between thousands",
       "Frequency;SPL;Phase\n20,5;75,25;-12\n1.000,5;85,16;3,5\n12.345,5;-3,5;77\n"},
      {"commas, two columns, quoted thousands",
       "Frequency (Hz),SPL (dB)\n20.5,75.25\n\"1,000.5\",85.16\n\"12,345.5\",-3.5\n"},
      {"comma and blank between columns, CR LF", "# f, L\r\n20.5, 75.25\r\n1000.5, 85.16\r\n12345.5, -3.5\r\n"},
      {"blanks and decimal commas", "20,5 75,25\n1000,5 85,16\n12345,5 -3,5\n"},
      {"no-break and thin spaces between thousands (UTF-8, Latin-1)",
       "20,5;75,25\n1\xC2\xA0" "000,5;85,16\n12\xE2\x80\xAF" "345,5;-3,5\n"},
      {"Latin-1 no-break space, decimal points", "20.5\t75.25\n1\xA0" "000.5\t85.16\n12\xA0" "345.5\t-3.5\n"},
      {"byte-order mark before the first point", "\xEF\xBB\xBF" "20.5\t75.25\n1000.5\t85.16\n12345.5\t-3.5\n"},
      {"byte-order mark before a title", "\xEF\xBB\xBF" "Hz;dB\n20,5;75,25\n1000,5;85,16\n12345,5;-3,5\n"},
      {"blank lines and a trailing tab", "\n20.5\t75.25\t\n\n1000.5\t85.16\t\n12345.5\t-3.5\t\n\n"},
  };
  for (const Layout& l : layouts) {
    const eq::ResponseText r = eq::ParseResponseText(l.text);
    ASSERT_TRUE(r.Ok()) << l.name << ": " << r.error;
    ASSERT_EQ(r.points.size(), kPoints.size()) << l.name;
    for (size_t i = 0; i < kPoints.size(); ++i) {
      EXPECT_DOUBLE_EQ(r.points[i].hz, kPoints[i].hz) << l.name << " point " << i;
      EXPECT_DOUBLE_EQ(r.points[i].db, kPoints[i].db) << l.name << " point " << i;
    }
  }
}

TEST(ResponseText, NamesTheLineThatCannotBeRead) {
  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad cases[] = {
      {"100 80\nnoise here\n", "line 2: not a frequency and a level"},
      {"* title\n100 80\n200\n", "line 3: not a frequency and a level"},
      {"100 80\n200 eighty\n", "line 2: not a frequency and a level"},
      {"100\t80\n1,00.5\t81\n", "line 2: not a frequency and a level"},  // not a thousands group
      {"-5 80\n100 80\n", "line 1: frequency not above 0 Hz"},
      {"100 80\n200 81\n150 82\n", "line 3: 150.00 Hz does not increase"},
      {"100 80\n100 81\n", "line 2: 100.00 Hz does not increase"},
      // A measurement's thousands read as separate columns would fall back to 1 Hz.
      {"944\t80\n1000.49\t85\n1,030.2\t85\n", ""},
      {"", "fewer than two points"},
      {"\xEF\xBB\xBF", "fewer than two points"},
      {"* only comments\n# and notes\n", "fewer than two points"},
      {"100 80\n", "fewer than two points"},
  };
  for (const Bad& b : cases) {
    const eq::ResponseText r = eq::ParseResponseText(b.text);
    if (*b.error == '\0') {
      EXPECT_TRUE(r.Ok()) << b.text << " -> " << r.error;
      continue;
    }
    EXPECT_NE(r.error.find(b.error), std::string::npos) << b.text << " -> " << r.error;
  }
}

TEST(ResponseText, DenseMeasurementIsAveragedPerGridCell) {
  std::vector<ResponsePoint> dense;
  for (double hz = 900; hz < 1100; hz += 0.5) dense.push_back({hz, (static_cast<int>(hz * 2) % 2) ? 70.0 : 72.0});
  const filters::Response r = eq::ResponseOnGrid(dense);
  EXPECT_NEAR(r[136], 71.0, 0.05) << "1000 Hz cell: the mean of its points";
  EXPECT_EQ(r[0], dense.front().db) << "held below the measured range";
}

