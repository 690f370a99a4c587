// What tunerctl does to the files it is given: the state of a processor in
// use elsewhere, paths that lead nowhere, and files it writes over.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/tuner/cli/TunerctlRun.h"
#include "tuner/device/DeviceLock.h"
#include "tuner/sim/ProcessorSimulator.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534;

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) names.insert(entry.path().lexically_relative(dir).string());
  return names;
}

void SaveState(const fs::path& file, mode_t mode, uid_t owner) {
  ASSERT_TRUE(ProcessorSimulator().Save(file));
  ASSERT_EQ(chmod(file.c_str(), mode), 0);
  // Only root may give a file away; as anyone else the owner check is ours.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(file.c_str(), owner, owner), 0);
  }
}

int RoutingLevel(const fs::path& state) {
  const ProgramRun r = Tunerctl("--simulator=" + state.string() + " dump --json");
  return nlohmann::json::parse(r.out)["channels"][0]["routing"][1];
}

}  // namespace

TEST(TunerctlFiles, ARefusedRunLeavesTheRunningProgramsStateAndLock) {
  const SimulatedProcessor sim("tunerctl-lock-");
  ASSERT_EQ(sim.Run("routing set 1 2 20").status, 0);
  struct stat before {};
  ASSERT_EQ(stat(sim.state.c_str(), &before), 0);
  const std::string bytes = Bytes(sim.state);
  {
    // This test stands for the program that runs: it holds the lock.
    std::unique_ptr<DeviceLock> running;
    ASSERT_EQ(DeviceLock::TakeFile(sim.state + ".lock", &running), DeviceLock::Outcome::kLocked);
    for (const char* command : {"identify", "routing set 1 2 55"}) {
      SCOPED_TRACE(command);
      const ProgramRun r = sim.Run(command, true);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "the processor is in use by another program\n");
      struct stat after {};
      ASSERT_EQ(stat(sim.state.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(Bytes(sim.state), bytes);
    }
  }
  ASSERT_EQ(sim.Run("routing set 1 2 55").status, 0);
  EXPECT_EQ(RoutingLevel(sim.state), 55);
}

// Each case names a file in a folder of its own, runs tunerctl on it, and
// checks what is left. A refused path is told at once with its name, before
// anything runs or is written; a written file keeps its mode and owner, its
// link, and is replaced whole (a new file, no temporary left beside it).
TEST(TunerctlFiles, PathsThatCannotServeAreRefusedAndWrittenFilesKeepWhatTheyWere) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // the path tunerctl is given
    const char* command;                                 // {} stands for that path
    int status;
    const char* written;  // the file a write must land in, or none when refused
  };
  std::vector<Case> cases = {
      {"state of another user, mode 600",
       [](const fs::path& d) {
         SaveState(d / "a.sim", 0600, kOtherUser);
         return d / "a.sim";
       },
       "--simulator={} routing set 1 2 55", 0, "a.sim"},
      {"export of another user, mode 640",
       [](const fs::path& d) {
         std::ofstream(d / "eq.txt") << "old";
         chmod((d / "eq.txt").c_str(), 0640);
         if (geteuid() == 0) {
           EXPECT_EQ(chown((d / "eq.txt").c_str(), kOtherUser, kOtherUser), 0);
         }
         return d / "eq.txt";
       },
       "--simulator eq export 1 {}", 0, "eq.txt"},
      {"state through a chain of links",
       [](const fs::path& d) {
         SaveState(d / "real.sim", 0640, 0);
         fs::create_symlink("real.sim", d / "middle.sim");
         fs::create_symlink(d / "middle.sim", d / "link.sim");
         return d / "link.sim";
       },
       "--simulator={} routing set 1 2 55", 0, "real.sim"},
      {"state link to nothing",
       [](const fs::path& d) {
         fs::create_symlink("missing.sim", d / "link.sim");
         return d / "link.sim";
       },
       "--simulator={} routing set 1 2 55", 2, nullptr},
      {"state link loop",
       [](const fs::path& d) {
         fs::create_symlink("b.sim", d / "a.sim");
         fs::create_symlink("a.sim", d / "b.sim");
         return d / "a.sim";
       },
       "--simulator={} dump", 2, nullptr},
      {"state below a link loop",
       [](const fs::path& d) {
         fs::create_symlink("loop", d / "loop");
         return d / "loop" / "a.sim";
       },
       "--simulator={} dump", 2, nullptr},
      {"state below a regular file",
       [](const fs::path& d) {
         std::ofstream(d / "file") << "x";
         return d / "file" / "a.sim";
       },
       "--simulator={} dump", 2, nullptr},
      {"state in a missing folder", [](const fs::path& d) { return d / "none" / "a.sim"; }, "--simulator={} dump", 2,
       nullptr},
      {"export link to nothing",
       [](const fs::path& d) {
         fs::create_symlink("missing.txt", d / "eq.txt");
         return d / "eq.txt";
       },
       "--simulator eq export 1 {}", 1, nullptr},
  };
  // Root enters any folder, so this one refuses only for anyone else.
  if (geteuid() != 0) {
    cases.push_back({"state in a folder that cannot be entered",
                     [](const fs::path& d) {
                       fs::create_directory(d / "closed");
                       chmod((d / "closed").c_str(), 0);
                       return d / "closed" / "a.sim";
                     },
                     "--simulator={} dump", 2, nullptr});
  }
  const fs::path root = TempPath("tunerctl-files-");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root / std::to_string(&c - cases.data());
    fs::create_directories(dir);
    const fs::path path = c.make(dir);
    struct stat before {};
    const bool existed = c.written && stat((dir / c.written).c_str(), &before) == 0;
    const std::set<std::string> namesBefore = Names(dir);
    std::set<std::string> links;
    for (const std::string& name : namesBefore) {
      if (fs::is_symlink(dir / name)) links.insert(name);
    }
    std::string command = c.command;
    command.replace(command.find("{}"), 2, path.string());

    const ProgramRun r = Tunerctl(command, true);
    EXPECT_EQ(r.status, c.status) << r.out;
    if (!c.written) {
      EXPECT_NE(r.out.find(path.string()), std::string::npos) << r.out;
      // One line saying why, nothing run, nothing made.
      EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
      EXPECT_EQ(Names(dir), namesBefore);
      continue;
    }
    const fs::path written = dir / c.written;
    struct stat after {};
    ASSERT_EQ(lstat(written.c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    if (existed) {
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_NE(after.st_ino, before.st_ino);  // renamed over, never rewritten in place
    }
    if (fs::path(c.written).extension() == ".sim") {
      EXPECT_EQ(RoutingLevel(written), 55);
    } else {
      EXPECT_EQ(Bytes(written).rfind("Preamp:", 0), 0u) << Bytes(written);
    }
    for (const std::string& name : Names(dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    for (const std::string& name : links) EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
  }
  if (fs::exists(root / std::to_string(cases.size() - 1) / "closed")) {
    chmod((root / std::to_string(cases.size() - 1) / "closed").c_str(), 0700);
  }
  fs::remove_all(root);
}
