// The balance report's charts, drawn with Cairo as PNG and SVG: one player's score held over time
// on a log axis, with a mark and a label at each skin threshold reached and each first purchase;
// and several players' skins and first purchases side by side.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "apps/balance/Player.h"

namespace balance {

inline constexpr int kPlotWidth = 1200, kPlotHeight = 700;
inline constexpr int kComparePlotWidth = 1200, kComparePlotHeight = 900;

// Writes the chart to `file` (.png or .svg by its extension); false with `*error` set when it
// cannot be written.
bool WritePlot(const Timeline& timeline, const std::filesystem::path& file, std::string* error);

// The comparison of several players on the same content (tapfield balance --compare): the skins
// each reaches over time above, each power's first purchase below, one colour per player.
bool WriteComparePlot(const std::vector<Timeline>& timelines, const std::filesystem::path& file, std::string* error);

}  // namespace balance
