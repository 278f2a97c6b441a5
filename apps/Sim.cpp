// tapfield sim and tapfield check-content: the command-line ends of the simulator library
// (apps/sim/) and of the content check.
#include "apps/Sim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "apps/Wiring.h"
#include "apps/sim/Simulator.h"
#include "platform/FileKind.h"
#include "engine/Log.h"
#include "game/ContentCheck.h"
#include "game/GameHost.h"

namespace apps {
namespace {

volatile std::sig_atomic_t g_signal = 0;
void OnSignal(int signal) { g_signal = signal; }

}  // namespace

int RunSim(int argc, char** argv) {
  sim::Options options;
  std::string message;
  switch (sim::ParseOptions(argc, argv, 2, options, message)) {
    case sim::ParseResult::Help:
      std::fputs(sim::HelpText().c_str(), stdout);
      return 0;
    case sim::ParseResult::Error:
      std::fprintf(stderr, "tapfield sim: %s\n", message.c_str());
      return 2;
    case sim::ParseResult::Run:
      break;
  }
  std::ifstream file;
  std::istream* in = &std::cin;
  if (options.script != "-") {
    // A pipe or a terminal is a script too (tapfield sim <(make-script)); a directory opens but
    // fails its first read, so it is refused here.
    std::string why;
    platform::FileKind kind = platform::KindOf(options.script, &why);
    if (kind != platform::FileKind::Directory && kind != platform::FileKind::Unreachable) {
      why.clear();
      file.open(options.script);
      if (!file) why = std::strerror(errno);
    }
    if (!why.empty()) {
      std::fprintf(stderr, "tapfield sim: cannot read the script %s: %s; name a script file, or - for standard input\n",
                   engine::QuotedPath(options.script).c_str(), why.c_str());
      return 2;
    }
    in = &file;
  } else if (struct stat st {}; ::fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "tapfield sim: cannot read the script from standard input: it is a directory; redirect a "
                         "script file into it\n");
    return 2;
  }
  sim::Streams streams;
  streams.progress = ::isatty(STDERR_FILENO) == 1;
  // Ctrl-C and the like end the run as its script's end would, so its scratch store goes too.
  // Without SA_RESTART, a read of the script waiting on standard input returns at once.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  streams.interrupted = &g_signal;
  return sim::Run(options, *in, streams);
}

int RunCheckContent(int argc, char** argv) {
  std::filesystem::path dir = game::DefaultContentDir();
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::puts("usage: tapfield check-content [CONTENT_DIR]\n\nLoads every content file and reports every problem (file, JSON path, what is wrong);\nexit status 1 if there is any.");
      return 0;
    }
    dir = a;
  }
  engine::CapturingLogSink quiet;
  engine::ScopedLogSink scoped(&quiet);
  std::vector<std::string> warnings;
  std::vector<std::string> problems = game::CheckContent(dir, ShippedExtras(), &warnings);
  for (auto& w : warnings) std::printf("warning: %s\n", NamedUnder(w, dir).c_str());
  for (auto& p : problems) std::printf("%s\n", NamedUnder(p, dir).c_str());
  if (problems.empty()) {
    std::printf("content in %s: no problems\n", dir.c_str());
    return 0;
  }
  std::printf("%zu problem(s)\n", problems.size());
  return 1;
}

}  // namespace apps
