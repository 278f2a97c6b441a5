// tapfield: the command line. Picks a subcommand, wires backends, runs a world.
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void PrintHelp() {
  std::puts(
      "tapfield: a portrait tap-to-score incremental game\n"
      "\n"
      "usage: tapfield <command> [options]\n"
      "\n"
      "commands:\n"
      "  play            the game in a desktop window\n"
      "  sim             the game headless and deterministic, driven by a script (tapfield sim --help)\n"
      "  check-content   load every content file and report every problem\n"
      "\n"
      "tapfield <command> --help tells more.");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp();
    return argc < 2 ? 2 : 0;
  }
  std::fprintf(stderr, "tapfield: unknown command \"%s\"; run tapfield --help\n", argv[1]);
  return 2;
}
