// tunerctl firmware and factory-reset, run as a program against the simulator.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "tests/tuner/cli/TunerctlRun.h"
#include "tuner/sim/ProcessorSimulator.h"

namespace {

std::string WriteImage(const char* name, size_t n) {
  const std::string path = TempPath(name) + name;
  std::vector<char> bytes(n);
  std::iota(bytes.begin(), bytes.end(), 0);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace

TEST(TunerctlFirmware, UpdateLogsEveryPacketAndTheProcessorSaysSo) {
  const std::string image = WriteImage("fw.dsp", 100);
  const std::string state = TempPath("tunerctl-fw-state-");
  const ProgramRun r = Tunerctl("--simulator=" + state + " firmware " + image + " --log");
  EXPECT_EQ(r.status, 0);
  const std::string bytes48 = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f";
  const std::string expected = "176:00000000000000000000000000000000\n"
                               "Equipment upgrade ready\n"
                               "177:00000000\n"
                               "178:" + bytes48 + "\n"
                               "Programming......\n"
                               "178:303132333435363738393a3b3c3d3e3f404142434445464748494a4b4c4d4e4f505152535455565758595a5b5c5d5e5f\n"
                               "178:60616263" + std::string(88, 'f') + "\n"
                               "179:12\n"
                               "Update successfully!\n";
  EXPECT_EQ(r.out, expected);

  const ProgramRun id = Tunerctl("--simulator=" + state + " identify");
  EXPECT_EQ(id.status, 0);
  EXPECT_EQ(id.out, "DSD-770-31EQ-V3.0\nfirmware updated 1 time\n");
  std::remove(state.c_str());
  std::remove((state + ".lock").c_str());
  std::remove(image.c_str());
}

TEST(TunerctlFirmware, RefusedFilesExitWithTheirMessage) {
  const std::string upper = WriteImage("fw.DSP", 100);
  struct Case {
    std::string file;
    const char* message;
  } cases[] = {{upper, "Wrong type of update file! (.dsp or .contr)"}, {"/nonexistent/fw.dsp", "Hex File error!"}};
  for (const Case& c : cases) {
    const ProgramRun r = Tunerctl("--simulator firmware " + c.file, true);
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
  std::remove(upper.c_str());
}

TEST(TunerctlFirmware, FactoryResetAsksUnlessTold) {
  const std::string state = TempPath("tunerctl-reset-state-");
  {
    ProcessorSimulator sim;
    sim.SetSlotName(2, "Keep me");
    ASSERT_TRUE(sim.Save(state));
  }
  ProgramRun r = Tunerctl("--simulator=" + state + " factory-reset < /dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Choose 'YES' to clear the data"), std::string::npos);
  EXPECT_NE(Tunerctl("--simulator=" + state + " slot list").out.find("2 Keep me"), std::string::npos);

  r = Tunerctl("--simulator=" + state + " factory-reset --yes");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Tunerctl("--simulator=" + state + " slot list").out.find("Keep me"), std::string::npos);
  std::remove(state.c_str());
  std::remove((state + ".lock").c_str());
}
