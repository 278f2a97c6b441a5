// The art half of the generator: every sprite under content/Sprites.
#pragma once

#include <filesystem>

namespace assetgen {

void GenerateSprites(const std::filesystem::path& contentDir);

}  // namespace assetgen
