// tapfield for node: the browser build's `tapfield sim`, `check-content` and `save`, on the real
// file system, so that a run can be compared byte for byte with the desktop build's. `play` needs
// a window and `balance` Cairo: neither is in this build.
#include <cstdio>
#include <cstring>
#include <string>

#include "apps/CommandLine.h"
#include "apps/Sim.h"
#include "apps/save/SaveFile.h"
#include "engine/Log.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(apps::MainHelp().c_str(), stdout);
    return argc < 2 ? 2 : 0;
  }
  const std::string command = argv[1];
  if (command == "sim") return apps::RunSim(argc, argv);
  if (command == "check-content") return apps::RunCheckContent(argc, argv);
  if (command == "save") return save::Main(argc, argv);
  if (command == "play" || command == "balance") {
    // The usage is the desktop's, so that the two builds print the same help.
    if (argc == 3 && (std::strcmp(argv[2], "--help") == 0 || std::strcmp(argv[2], "-h") == 0)) {
      std::fputs(apps::OptionsHelp(command == "play" ? apps::kPlay : apps::kBalance).c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "tapfield: \"%s\" is not in the node build; use the desktop build's tapfield\n", argv[1]);
    return 2;
  }
  std::fprintf(stderr, "tapfield: unknown command %s; run tapfield --help\n", engine::Quoted(argv[1]).c_str());
  return 2;
}
