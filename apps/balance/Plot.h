// The balance report's chart: the score held over time on a log axis, with a mark and a label
// at each skin threshold reached and each first purchase. Drawn with Cairo, as PNG and SVG.
#pragma once

#include <filesystem>
#include <string>

#include "apps/balance/Player.h"

namespace balance {

inline constexpr int kPlotWidth = 1200, kPlotHeight = 700;

// Writes the chart to `file` (.png or .svg by its extension); false with `*error` set when it
// cannot be written.
bool WritePlot(const Timeline& timeline, const std::filesystem::path& file, std::string* error);

}  // namespace balance
