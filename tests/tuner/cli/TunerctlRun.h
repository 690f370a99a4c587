#pragma once
// Runs tunerctl as a program (its path comes from the build as TUNERCTL).

#include <pty.h>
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

// Runs tunerctl on a pseudo-terminal, as at a user's terminal: what the
// terminal received (stdout and stderr, line ends as "\r\n").
inline ProgramRun TunerctlOnTerminal(const std::string& args) {
  const std::string command = std::string(TUNERCTL) + " " + args;
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ProgramRun r{-1, ""};
  if (pid < 0) return r;
  char buffer[4096];
  ssize_t n;
  // The read fails (EIO) once the program closed its side.
  while ((n = read(terminal, buffer, sizeof buffer)) > 0) r.out.append(buffer, static_cast<size_t>(n));
  close(terminal);
  int raw = 0;
  waitpid(pid, &raw, 0);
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
