// tapfield_assetgen: paints and synthesises all of the game's sprites and sounds into a content
// directory. The build runs it; the same binary always writes the same bytes.
#include <exception>
#include <filesystem>
#include <iostream>

#include "assetgen/AdArt.h"
#include "assetgen/Audio.h"
#include "assetgen/GalleryArt.h"
#include "assetgen/Backgrounds.h"
#include "assetgen/Sprites.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: tapfield_assetgen <content directory>\n";
    return 2;
  }
  try {
    const std::filesystem::path content = argv[1];
    assetgen::GenerateSprites(content);
    assetgen::GenerateAdArt(content);
    assetgen::GenerateGalleryArt(content);
    assetgen::GenerateBackgrounds(content);
    assetgen::GenerateAudio(content);
  } catch (const std::exception& e) {
    std::cerr << "tapfield_assetgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
