// PNG encoding: one IHDR, one zlib-compressed IDAT with per-row adaptive filtering, IEND.
#include "assetgen/Png.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <zlib.h>

namespace assetgen {
namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 24));
  out.push_back(static_cast<std::uint8_t>(v >> 16));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(type[i]));
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the type and the data, not the length.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  PutU32(out, static_cast<std::uint32_t>(crc));
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Picks, per row, the filter whose output has the smallest sum of signed magnitudes: the usual
// heuristic, and it shrinks gradients (the backgrounds) several times over an unfiltered image.
std::vector<std::uint8_t> FilterRows(int width, int height, const std::vector<std::uint8_t>& rgba) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> out;
  out.reserve((stride + 1) * static_cast<std::size_t>(height));
  std::vector<std::uint8_t> candidate(stride), best(stride);
  const std::vector<std::uint8_t> zeroRow(stride, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + stride * static_cast<std::size_t>(y);
    const std::uint8_t* up = y > 0 ? row - stride : zeroRow.data();
    long bestCost = -1;
    int bestType = 0;
    for (int type = 0; type < 5; ++type) {
      long cost = 0;
      for (std::size_t i = 0; i < stride; ++i) {
        const int a = i >= 4 ? row[i - 4] : 0;
        const int b = up[i];
        const int c = i >= 4 ? up[i - 4] : 0;
        int predictor = 0;
        switch (type) {
          case 1: predictor = a; break;
          case 2: predictor = b; break;
          case 3: predictor = (a + b) / 2; break;
          case 4: predictor = Paeth(a, b, c); break;
          default: break;
        }
        const auto v = static_cast<std::uint8_t>(row[i] - predictor);
        candidate[i] = v;
        cost += v < 128 ? v : 256 - v;
      }
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestType = type;
        best.swap(candidate);
      }
    }
    out.push_back(static_cast<std::uint8_t>(bestType));
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    throw std::invalid_argument("EncodePng: pixel buffer does not match the size");
  }
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

  std::vector<std::uint8_t> header;
  PutU32(header, static_cast<std::uint32_t>(width));
  PutU32(header, static_cast<std::uint32_t>(height));
  header.push_back(8);  // bits per channel
  header.push_back(6);  // colour type: RGBA
  header.push_back(0);  // deflate
  header.push_back(0);  // standard filters
  header.push_back(0);  // not interlaced
  PutChunk(out, "IHDR", header);

  const std::vector<std::uint8_t> filtered = FilterRows(width, height, rgba);
  // The default level: the best one takes twice as long for files only 5% smaller.
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<std::uint8_t> packed(packedSize);
  const int rc = compress2(packed.data(), &packedSize, filtered.data(),
                           static_cast<uLong>(filtered.size()), Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw std::runtime_error("EncodePng: compress2 failed with " + std::to_string(rc));
  packed.resize(packedSize);
  PutChunk(out, "IDAT", packed);

  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace assetgen
