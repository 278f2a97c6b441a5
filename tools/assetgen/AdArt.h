// The house ads' art: for each made-up app an icon and a full-screen picture, and the marks every
// ad carries (the "Ad" badge, the AdChoices logo), under content/Sprites/Ads.
#pragma once

#include <filesystem>

namespace assetgen {

void GenerateAdArt(const std::filesystem::path& contentDir);

}  // namespace assetgen
