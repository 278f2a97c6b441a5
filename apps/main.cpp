// tapfield: the command line. Picks a subcommand; each wires its backends and runs a world.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "apps/Sim.h"
#include "game/GameHost.h"

namespace {

void PrintHelp() {
  std::puts(
      "tapfield: a portrait tap-to-score incremental game\n"
      "\n"
      "usage: tapfield <command> [options]\n"
      "\n"
      "commands:\n"
      "  play            play the game (until the desktop window lands: the demo in the simulator)\n"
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
  if (command == "play") {
    // The desktop window comes with its own change; meanwhile play runs the demo headless
    // and prints what the HUD would show.
    std::string script = (game::DefaultContentDir() / "Demo" / "demo.sim").string();
    std::vector<std::string> args = {argv[0], "sim", "--hud", "--realtime"};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(script);
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    return apps::RunSim(static_cast<int>(raw.size()), raw.data());
  }
  std::fprintf(stderr, "tapfield: unknown command \"%s\"; run tapfield --help\n", argv[1]);
  return 2;
}
