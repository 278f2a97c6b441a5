// tapfield balance: the scripted player on a fresh game, and the report it leaves in a directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/CommandLine.h"
#include "apps/balance/Player.h"

namespace balance {

struct Options {
  PlayerConfig player;
  uint64_t seed = 1;
  std::filesystem::path out = "balance";
  bool compare = false;  // the players of ComparePlayers(player) instead of `player` alone
};

// Reads `tapfield balance` options from argv[first..] through the command line's option table;
// on Error `message` says what is wrong.
apps::ParseResult ParseOptions(int argc, char** argv, int first, Options& options, std::string& message);

// Plays a fresh game (a temporary data directory, removed after) and writes report.md,
// report.csv, progress.png and progress.svg to options.out. Prints the verdict and the run's
// speed to `out`, errors to `err`, and a progress bar to `err` when `progress`. Fills
// `*timeline` when given. Returns the exit status: 0, or 1 when the game or the files failed.
int Run(const Options& options, FILE* out, FILE* err, bool progress, Timeline* timeline = nullptr);

// The players of `tapfield balance --compare`, each a fresh game: payback, cheapest and save at the
// base player's taps a second, then payback at 1 tap a second (the player who leaves the phone on
// the table and taps now and then); the rest of `base` (hours, boosts) is shared.
std::vector<PlayerConfig> ComparePlayers(const PlayerConfig& base);

// Plays every player of ComparePlayers(options.player) on its own fresh game and writes
// compare.md, compare.csv, compare.png and compare.svg to options.out (the game's warnings to
// game-<player>.log). Prints each player's verdict and the runs' speed to `out`. Fills
// `*timelines` when given, in player order. Returns 0, or 1 when a game or the files failed.
int RunCompare(const Options& options, FILE* out, FILE* err, bool progress, std::vector<Timeline>* timelines = nullptr);

// The command line's end: parse, run with a progress bar when standard error is a terminal.
int Main(int argc, char** argv);

}  // namespace balance
