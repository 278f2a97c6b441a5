// tapfield: the command line. Picks a subcommand; each wires its backends and runs a world.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apps/Play.h"
#include "apps/Sim.h"

namespace {

void PrintHelp() {
  std::puts(
      "tapfield: a portrait tap-to-score incremental game\n"
      "\n"
      "usage: tapfield <command> [options]\n"
      "\n"
      "commands:\n"
      "  play            play the game in a window (tapfield play --help)\n"
      "  sim             the game headless and deterministic, driven by a script (tapfield sim --help)\n"
      "  check-content   load every content file and report every problem\n"
      "\n"
      "environment:\n"
      "  TAPFIELD_CONTENT   the content directory (default: the one the build was made from)\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp();
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  if (command == "sim") return apps::RunSim(argc, argv);
  if (command == "check-content") return apps::RunCheckContent(argc, argv);
  if (command == "play") return apps::RunPlay(argc, argv);
  std::fprintf(stderr, "tapfield: unknown command \"%s\"; run tapfield --help\n", argv[1]);
  return 2;
}
