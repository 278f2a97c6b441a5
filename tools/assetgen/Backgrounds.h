// The scrolling gallery backgrounds: parallax layers that tile horizontally (their left and
// right edges meet), and a sheet of title glyphs cut into one sprite per letter.
#pragma once

#include <filesystem>

namespace assetgen {

void GenerateBackgrounds(const std::filesystem::path& contentDir);

}  // namespace assetgen
