// The sound half of the generator: the two music loops and the button click under content/Audio.
#pragma once

#include <filesystem>

namespace assetgen {

void GenerateAudio(const std::filesystem::path& contentDir);

}  // namespace assetgen
