#pragma once
// Runs tunerctl as a program (its path comes from the build as TUNERCTL).

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>

struct ProgramRun {
  int status;
  std::string out;
};

// Runs tunerctl with the arguments; stdout only, stderr joined in when asked.
inline ProgramRun Tunerctl(const std::string& args, bool withStderr = false) {
  const std::string command = std::string(TUNERCTL) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun r{-1, ""};
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

inline std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()))).string();
}

// A simulated processor whose memory lives in a state file of its own, for
// the length of one test; each run of tunerctl reads and writes it.
struct SimulatedProcessor {
  std::string state;
  explicit SimulatedProcessor(const char* name) : state(TempPath(name)) {}
  ~SimulatedProcessor() {
    std::remove(state.c_str());
    std::remove((state + ".lock").c_str());
  }
  ProgramRun Run(const std::string& args, bool withStderr = false) const {
    return Tunerctl("--simulator=" + state + " " + args, withStderr);
  }
  nlohmann::json Dump() const { return nlohmann::json::parse(Run("dump --json").out); }
  nlohmann::json Channel(int ch) const { return Dump()["channels"][ch]; }
};
