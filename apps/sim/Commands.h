// The simulator's script commands, in one table that drives the parser, `--help` and the
// README's table. Adding a command is one row in Commands.cpp and its handler.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace sim {

class Simulator;

// The words after the command name; the table has already checked their count.
using Args = std::vector<std::string>;
// Runs the command; returns an error text for "line N: ...", or empty on success.
using Handler = std::string (*)(Simulator& sim, const Args& args);

struct Command {
  const char* name;
  const char* args;  // as written in the usage ("S", "[X Y]", "NAME [N]"), empty for none
  size_t minArgs, maxArgs;
  const char* help;  // one sentence, for --help and the README
  Handler run;
};

std::span<const Command> Commands();
const Command* FindCommand(std::string_view name);
// "  wait S           run frames until ..." lines, wrapped for a terminal.
std::string CommandsHelp();
// The README's table of commands, header included.
std::string CommandsMarkdown();

// The middle of the longest stretch of the screen's vertical centre line that no element tagged
// "UI" covers, in engine pixels (origin bottom-left): where `tap` without a point taps. Kept in
// the simulator while nothing the hit test reads changes.
engine::Vec2 PlayAreaCentre(Simulator& sim);

// Strict number parsing for script words: the whole word, finite.
bool ParseDouble(std::string_view s, double& out);
bool ParseInt64(std::string_view s, int64_t& out);
bool ParseInt(std::string_view s, int& out);

}  // namespace sim
