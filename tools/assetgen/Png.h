// Encodes RGBA8 pixel buffers as PNG files, so generated art needs no image library.
// The output carries no time stamp or other varying chunk: equal pixels give equal bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace assetgen {

// `rgba` holds width*height pixels, four bytes each, rows top to bottom.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace assetgen
