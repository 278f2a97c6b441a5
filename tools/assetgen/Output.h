// Writes generated files under the content directory, creating folders as needed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "assetgen/Canvas.h"
#include "assetgen/Png.h"

namespace assetgen {

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline void WritePng(const std::filesystem::path& path, const Canvas& canvas) {
  WriteFile(path, EncodePng(canvas.width(), canvas.height(), canvas.ToRgba8()));
}

// A width x height image that `paint` draws, written to `path`.
template <class Painter>
void Make(const std::filesystem::path& path, int width, int height, Painter&& paint) {
  Canvas c(width, height);
  paint(c);
  WritePng(path, c);
}

}  // namespace assetgen
