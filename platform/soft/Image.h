// Images in and out for every renderer, from one decoder (stb_image) and one encoder
// (stb_image_write), so that a window, a screenshot and the browser read the same pixels from a
// file and write the same bytes for a frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soft/Bitmap.h"

namespace platform {

// Decodes a PNG or JPEG file into `out` as straight-alpha 0xAARRGGBB. False, with what and where,
// when the file cannot be read or decoded (`out` is then empty).
bool LoadImage(const std::filesystem::path& file, Pixmap& out, std::string* error);
bool DecodeImage(std::span<const uint8_t> bytes, Pixmap& out, std::string* error);

// The PNG of `image` (8-bit RGB: frames are opaque, so alpha is dropped). The same pixels give
// the same bytes on every build.
std::vector<uint8_t> EncodePng(const Bitmap& image);
// The same with alpha (8-bit RGBA from straight-alpha pixels), for images that have some.
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& image);

// Copies `image` into `rgba` (image.w * image.h * 4 bytes, rows packed) as bytes R, G, B, A, the
// order of a browser canvas's ImageData, with alpha 255 (frames are opaque).
void ToRgba(const Bitmap& image, uint8_t* rgba);

// Writes `bytes` to `file`, checking every write and the close; a regular file left half written
// is removed, so no truncated file stays behind a failure. False with the reason, which calls
// the file `what` ("the image ").
bool WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes, std::string* error,
               std::string_view what = "");
// EncodePng, then WriteFile.
bool WritePng(const Bitmap& image, const std::filesystem::path& file, std::string* error);

}  // namespace platform
