// Software frames into an image, and PNG screenshots.
#include "platform/sdl/SdlOffscreen.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/World.h"

namespace platform {

// Draws a world with SDL's software renderer into a surface in memory and saves that surface as a
// PNG. Create builds the surface, the SDL renderer on it and the SdlRenderer on top, or returns
// null with the reason in `error`. Render fills the surface that SavePng and Pixel read, so it
// comes before them. SavePng encodes through SDL_RWops callbacks into a MemoryOut, and WriteFile
// then puts the finished bytes on disk. SaveScreenshot runs that chain once.
std::unique_ptr<SdlOffscreen> SdlOffscreen::Create(int width, int height, const std::filesystem::path& fontFile,
                                                   std::string* error) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    if (error) *error = "an image size of " + std::to_string(width) + "x" + std::to_string(height) +
                        " is out of range (1 to 16384 each way)";
    return nullptr;
  }
  std::unique_ptr<SdlOffscreen> o(new SdlOffscreen());
  o->surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (o->surface_) o->sdl_ = SDL_CreateSoftwareRenderer(o->surface_);
  // One test covers both steps, since without a surface no renderer is made; the destructor frees
  // a surface left alone.
  if (!o->sdl_) {
    if (error) *error = std::string("SDL cannot make an image to draw on: ") + SDL_GetError();
    return nullptr;
  }
  o->renderer_ = std::make_unique<SdlRenderer>(o->sdl_, fontFile, o->surface_);
  o->renderer_->SetPresent(false);
  return o;
}

SdlOffscreen::~SdlOffscreen() {
  renderer_.reset();  // its textures belong to the SDL renderer
  if (sdl_) SDL_DestroyRenderer(sdl_);
  // Last, because the software renderer draws into this surface's pixels.
  if (surface_) SDL_FreeSurface(surface_);
}

bool SdlOffscreen::Render(engine::World& world) {
  if (!scene_.Render(world, *renderer_)) return false;
  // The software renderer queues its commands; reading needs them drawn.
  SDL_RenderFlush(sdl_);
  return true;
}

namespace {

// The PNG encoder writes into memory and the file is written here, where every failure is seen:
// SDL_image's own file path ignores a short write and a failed close, so a full disk left a
// truncated image behind a success.
struct MemoryOut {
  std::vector<uint8_t> bytes;
  // The next read or write position; it may lie past the end of `bytes` after a seek.
  size_t at = 0;
};

MemoryOut& Out(SDL_RWops* rw) { return *static_cast<MemoryOut*>(rw->hidden.unknown.data1); }

Sint64 OutSize(SDL_RWops* rw) { return static_cast<Sint64>(Out(rw).bytes.size()); }

Sint64 OutSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  MemoryOut& o = Out(rw);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? static_cast<Sint64>(o.at) : static_cast<Sint64>(o.bytes.size());
  // Only the start is a limit: a seek past the end succeeds, and the next write fills the gap with
  // zeros.
  if (base + offset < 0) return SDL_SetError("seek before the start of the image");
  o.at = static_cast<size_t>(base + offset);
  return static_cast<Sint64>(o.at);
}

size_t OutRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t OutWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  MemoryOut& o = Out(rw);
  size_t n = size * count;
  // Grows only when the write passes the end: with 100 bytes held, 4 written at 8 replace bytes 8
  // to 11, while 4 written at 100 make it 104.
  if (o.bytes.size() < o.at + n) o.bytes.resize(o.at + n);
  std::memcpy(o.bytes.data() + o.at, data, n);
  o.at += n;
  return count;
}

// Frees only the SDL_RWops; the MemoryOut is SavePng's local and still holds the image for
// WriteFile.
int OutClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

// Writes `bytes` to `file`, checking every write and the close; a regular file left half
// written is removed, so no truncated image stays behind.
bool WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string* error) {
  auto fail = [&] {
    if (error) *error = "cannot write the image " + file.string() + ": " + std::strerror(errno) + "; it is not saved";
    return false;
  };
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail();
  struct stat st{};
  // Keeps the clean-up from unlinking a device or pipe given as the path.
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for the message.
      if (n == 0) errno = EIO;
      // close and unlink may overwrite errno, which fail() turns into text.
      int saved = errno;
      ::close(fd);
      if (regular) ::unlink(file.c_str());
      errno = saved;
      return fail();
    }
    // A short write is no failure; the loop goes on with the rest.
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    int saved = errno;
    if (regular) ::unlink(file.c_str());
    errno = saved;
    return fail();
  }
  return true;
}

}  // namespace

bool SdlOffscreen::SavePng(const std::filesystem::path& file, std::string* error) {
  MemoryOut out;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    if (error) *error = std::string("cannot encode the image: ") + SDL_GetError();
    return false;
  }
  rw->size = OutSize;
  rw->seek = OutSeek;
  rw->read = OutRead;
  rw->write = OutWrite;
  rw->close = OutClose;
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  // The 1 has SDL_image close `rw`, which runs OutClose, so it must not be freed again here.
  if (IMG_SavePNG_RW(surface_, rw, 1) != 0) {
    if (error) *error = "cannot encode the image " + file.string() + ": " + IMG_GetError();
    return false;
  }
  return WriteFile(file, out.bytes, error);
}

uint32_t SdlOffscreen::Pixel(int x, int y) const {
  // Outside the image the result is 0, the same as for a black pixel.
  if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
  // Drops the alpha byte of ARGB8888: opaque red, 0xFFFF0000, comes back as 0xFF0000.
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu;
}

bool SaveScreenshot(engine::World& world, const std::filesystem::path& file, int width, int height,
                    const std::filesystem::path& fontFile, std::string* error) {
  auto target = SdlOffscreen::Create(width, height, fontFile, error);
  if (!target) return false;
  target->Render(world);
  return target->SavePng(file, error);
}

}  // namespace platform
