// tapfield: the command line. Picks a subcommand; each wires its backends and runs a world.
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/CommandLine.h"
#include "apps/Play.h"
#include "apps/Sim.h"
#include "apps/balance/Balance.h"
#include "apps/save/SaveFile.h"
#include "engine/Log.h"

// Matches the first argument against the subcommand names and passes argc and argv on unchanged,
// so a subcommand still finds its own name at index 1. What it returns becomes the exit status.
int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(apps::MainHelp().c_str(), stdout);
    // Help that was asked for succeeds; a bare call prints the same text but exits with 2, as an
    // unknown command does.
    return argc < 2 ? 2 : 0;
  }
  std::string command = argv[1];
  if (command == "sim") return apps::RunSim(argc, argv);
  if (command == "check-content") return apps::RunCheckContent(argc, argv);
  if (command == "play") return apps::RunPlay(argc, argv);
  if (command == "balance") return balance::Main(argc, argv);
  if (command == "save") return save::Main(argc, argv);
  std::fprintf(stderr, "tapfield: unknown command %s; run tapfield --help\n", engine::Quoted(argv[1]).c_str());
  return 2;
}
