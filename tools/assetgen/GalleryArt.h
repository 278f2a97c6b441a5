// The gallery scene's art: the diamond of the shared currencies, the lucky wheel's disc and
// pointer, and a plain disc the toast tints for its stages, under content/Sprites/Gallery.
#pragma once

#include <filesystem>

namespace assetgen {

void GenerateGalleryArt(const std::filesystem::path& contentDir);

}  // namespace assetgen
