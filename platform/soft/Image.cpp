// Decoding with stb_image, encoding with stb_image_write, and checked file writes.
#include "platform/soft/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

// Debian's stb ships each library as one header holding its implementation: this file is the
// one that compiles stb_image's and stb_image_write's. No SIMD paths, so that every processor
// decodes to the same pixels; only the formats content uses.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_SIMD
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace platform {

// `out` is emptied first, so each failure return leaves it empty.
bool DecodeImage(std::span<const uint8_t> bytes, Pixmap& out, std::string* error) {
  out.Reset(0, 0);
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    if (error) *error = "the image is too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb_image expand grey or RGB files to RGBA, so the loop can step 4
  // bytes per pixel whatever the file holds; `channels` receives the file's own count.
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!rgba) {
    if (error) *error = std::string("not an image this build reads (PNG or JPEG): ") + stbi_failure_reason();
    return false;
  }
  out.Reset(w, h);
  const stbi_uc* p = rgba;
  for (int y = 0; y < h; ++y) {
    // Bytes 10 20 30 FF (hex) become 0xFF102030.
    uint32_t* row = out.row(y);
    for (int x = 0; x < w; ++x, p += 4)
      row[x] = (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[0]) << 16) |
               (static_cast<uint32_t>(p[1]) << 8) | p[2];
  }
  stbi_image_free(rgba);
  return true;
}

bool LoadImage(const std::filesystem::path& file, Pixmap& out, std::string* error) {
  out.Reset(0, 0);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file that fails to open lands here; one that opens but is empty goes on to DecodeImage,
  // which rejects it.
  if (!in && !in.eof()) {
    if (error) *error = "cannot read " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  std::string why;
  if (!DecodeImage(bytes, out, &why)) {
    if (error) *error = file.string() + " is " + why;
    return false;
  }
  return true;
}

namespace {

// Output callback for stb_image_write; `context` is the vector that collects the PNG, and
// appending keeps the pieces in order.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Repacks the pixels as tight rows of 3 or 4 bytes, dropping any stride padding, as the row length
// passed to the encoder expects. The result is empty when encoding fails, which WritePng tests
// for.
std::vector<uint8_t> Encode(const Bitmap& image, int channels) {
  std::vector<uint8_t> raw(static_cast<size_t>(image.w) * static_cast<size_t>(image.h) * static_cast<size_t>(channels));
  uint8_t* q = raw.data();
  for (int y = 0; y < image.h; ++y) {
    // Widened before multiplying, so the row offset is not computed in int.
    const uint32_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
    for (int x = 0; x < image.w; ++x) {
      const uint32_t p = row[x];
      *q++ = static_cast<uint8_t>(p >> 16);
      *q++ = static_cast<uint8_t>(p >> 8);
      *q++ = static_cast<uint8_t>(p);
      if (channels == 4) *q++ = static_cast<uint8_t>(p >> 24);
    }
  }
  std::vector<uint8_t> png;
  stbi_write_png_to_func(&Append, &png, image.w, image.h, channels, raw.data(), image.w * channels);
  return png;
}

}  // namespace

void ToRgba(const Bitmap& image, uint8_t* rgba) {
  for (int y = 0; y < image.h; ++y) {
    const uint32_t* row = image.pixels + static_cast<ptrdiff_t>(y) * image.stride;
    for (int x = 0; x < image.w; ++x, rgba += 4) {
      // Shifts rather than a byte copy, so the order does not depend on the processor: 0x80102030
      // gives 10 20 30 FF.
      const uint32_t p = row[x];
      rgba[0] = static_cast<uint8_t>(p >> 16);
      rgba[1] = static_cast<uint8_t>(p >> 8);
      rgba[2] = static_cast<uint8_t>(p);
      rgba[3] = 255;
    }
  }
}

std::vector<uint8_t> EncodePng(const Bitmap& image) { return Encode(image, 3); }
std::vector<uint8_t> EncodePngWithAlpha(const Bitmap& image) { return Encode(image, 4); }

bool WriteFile(const std::filesystem::path& file, std::span<const uint8_t> bytes, std::string* error,
               std::string_view what) {
  // Builds its message from errno, so errno must still hold the cause when this is called.
  auto fail = [&] {
    if (error)
      *error = "cannot write " + std::string(what) + file.string() + ": " + std::strerror(errno) + "; it is not saved";
    return false;
  };
  // O_TRUNC discards the old contents at once, so a failed write does not bring them back.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail();
  struct stat st {};
  // Only a regular file is removed after a failure; a device or pipe given as the target must
  // stay.
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size_t done = 0;
  // write may take fewer bytes than asked, so each pass continues from `done`. Empty input skips
  // the loop and leaves an empty file.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the message.
      if (n == 0) errno = EIO;
      // close and unlink may overwrite errno, so the cause is kept across them.
      int saved = errno;
      ::close(fd);
      if (regular) ::unlink(file.c_str());
      errno = saved;
      return fail();
    }
    done += static_cast<size_t>(n);
  }
  // Some file systems report a failed write only at close, so the file does not count as saved
  // before this succeeds.
  if (::close(fd) != 0) {
    int saved = errno;
    if (regular) ::unlink(file.c_str());
    errno = saved;
    return fail();
  }
  return true;
}

bool WritePng(const Bitmap& image, const std::filesystem::path& file, std::string* error) {
  if (image.w <= 0 || image.h <= 0) {
    if (error) *error = "cannot write the image " + file.string() + ": it is empty";
    return false;
  }
  std::vector<uint8_t> png = EncodePng(image);
  if (png.empty()) {
    if (error) *error = "cannot encode the image " + file.string();
    return false;
  }
  return WriteFile(file, png, error, "the image ");
}

}  // namespace platform
