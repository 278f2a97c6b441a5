// tapfield balance: the scripted player on a fresh game, and the report it leaves in a directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "apps/CommandLine.h"
#include "apps/balance/Player.h"

namespace balance {

struct Options {
  PlayerConfig player;
  uint64_t seed = 1;
  std::filesystem::path out = "balance";
};

// Reads `tapfield balance` options from argv[first..] through the command line's option table;
// on Error `message` says what is wrong.
apps::ParseResult ParseOptions(int argc, char** argv, int first, Options& options, std::string& message);

// Plays a fresh game (a temporary data directory, removed after) and writes report.md,
// report.csv, progress.png and progress.svg to options.out. Prints the verdict and the run's
// speed to `out`, errors to `err`, and a progress bar to `err` when `progress`. Fills
// `*timeline` when given. Returns the exit status: 0, or 1 when the game or the files failed.
int Run(const Options& options, FILE* out, FILE* err, bool progress, Timeline* timeline = nullptr);

// The command line's end: parse, run with a progress bar when standard error is a terminal.
int Main(int argc, char** argv);

}  // namespace balance
