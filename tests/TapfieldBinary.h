// The tapfield binary as the tests start it: directly, or, in a cross-compiled build, through the
// emulator that runs the build's programs (TAPFIELD_EMULATOR, empty in a native build).
#pragma once

#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#ifndef TAPFIELD_EMULATOR
#define TAPFIELD_EMULATOR ""
#endif

namespace tapfield_test {

// The start of a shell command line that runs tapfield; arguments follow after a space.
inline std::string TapfieldCommand() {
  std::string emulator = TAPFIELD_EMULATOR;
  return emulator.empty() ? std::string(TAPFIELD_BINARY) : emulator + " " + TAPFIELD_BINARY;
}

// Replaces the calling (forked) process with tapfield ARGS; returns only when the exec failed.
inline void ExecTapfield(const std::vector<std::string>& args) {
  std::vector<std::string> words;
  std::istringstream emulator(TAPFIELD_EMULATOR);
  for (std::string w; emulator >> w;) words.push_back(w);
  words.push_back(TAPFIELD_BINARY);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
}

}  // namespace tapfield_test
