// What the software renderer reads and writes: PNG files that decode to exactly the pixels
// encoded, the same bytes for the same pixels, and bad images and fonts reported in one line
// that names the file, with the rest drawn as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/Log.h"
#include "platform/soft/Image.h"
#include "platform/soft/SoftRenderer.h"

namespace {

namespace fs = std::filesystem;

class SoftCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tapfield-softcodec-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  engine::CapturingLogSink log;
  engine::ScopedLogSink scoped{&log};
  fs::path dir;
};

TEST_F(SoftCodecTest, PngsDecodeToThePixelsEncodedAndTheSamePixelsGiveTheSameBytes) {
  std::mt19937 rng(5);
  platform::Pixmap image(37, 21);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.row(y)[x] = static_cast<uint32_t>(rng());
  struct Case {
    std::vector<uint8_t> png;
    uint32_t mask;  // the channels the file keeps
  } cases[] = {{platform::EncodePngWithAlpha(image.bitmap()), 0xFFFFFFFFu},
               {platform::EncodePng(image.bitmap()), 0x00FFFFFFu}};
  for (const Case& c : cases) {
    platform::Pixmap back;
    std::string error;
    ASSERT_TRUE(platform::DecodeImage(c.png, back, &error)) << error;
    ASSERT_EQ(back.width(), 37);
    ASSERT_EQ(back.height(), 21);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 37; ++x) {
        const uint32_t want = (image.row(y)[x] & c.mask) | (~c.mask & 0xFF000000u);  // no alpha reads as opaque
        ASSERT_EQ(back.row(y)[x], want) << x << "," << y;
      }
  }
  EXPECT_EQ(platform::EncodePng(image.bitmap()), platform::EncodePng(image.bitmap()));
  // A view into a larger image (rows further apart) writes the same file as its own copy.
  platform::Pixmap wide(50, 21);
  for (int y = 0; y < 21; ++y) std::copy(image.row(y), image.row(y) + 37, wide.row(y) + 5);
  platform::Bitmap view{wide.data() + 5, 37, 21, 50};
  EXPECT_EQ(platform::EncodePng(view), platform::EncodePng(image.bitmap()));
  // A canvas takes bytes R, G, B, A.
  std::vector<uint8_t> rgba(37 * 21 * 4);
  platform::ToRgba(view, rgba.data());
  const uint32_t p = image.row(20)[36];
  const size_t at = (20 * 37 + 36) * 4;
  EXPECT_EQ(rgba[at], (p >> 16) & 0xFF);
  EXPECT_EQ(rgba[at + 1], (p >> 8) & 0xFF);
  EXPECT_EQ(rgba[at + 2], p & 0xFF);
  EXPECT_EQ(rgba[at + 3], 255);
}

TEST_F(SoftCodecTest, BadImagesAndFontsAreReportedWithTheFileAndTheRestIsDrawn) {
  platform::Pixmap out;
  std::string error;
  EXPECT_FALSE(platform::LoadImage(dir / "missing.png", out, &error));
  EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
  EXPECT_FALSE(platform::LoadImage(Write("junk.png", "\x89PNG not really"), out, &error));
  EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
  EXPECT_TRUE(out.empty());

  // A font file cut short (its tables past the end) is no font either.
  std::string error2;
  const fs::path real = platform::FindFont({}, &error2);
  ASSERT_FALSE(real.empty()) << error2;
  std::ifstream in(real, std::ios::binary);
  std::string head(2048, '\0');
  in.read(head.data(), 2048);
  {
    platform::SoftRenderer cut(Write("cut.ttf", head));
    EXPECT_FALSE(cut.hasFont());
    EXPECT_EQ(log.CountContaining("cut.ttf"), 1);
  }

  // A renderer with a font file that is no font draws no text, says so once, and draws the rest.
  platform::SoftRenderer r(Write("font.ttf", std::string(4096, 'x')));
  EXPECT_FALSE(r.hasFont());
  platform::Pixmap target(40, 40);
  r.SetTarget(target.bitmap());
  engine::Sprite junk;
  junk.address = "Test/junk";
  junk.file = dir / "junk.png";
  for (int frame = 0; frame < 2; ++frame) {
    r.BeginFrame(40, 40, {0, 0, 0, 1});
    r.DrawText("Hello", 20, {0, 0, 40, 40}, engine::TextAnchor::MiddleCenter, {1, 1, 1, 1}, engine::TextFit::Wrap);
    r.DrawSprite(&junk, {0, 0, 40, 40}, {0, 0, 1, 1}, {1, 1, 1, 1}, 0, false);
    r.DrawSprite(nullptr, {0, 0, 10, 10}, {0, 0, 1, 1}, {1, 0, 0, 1}, 0, false);
    r.EndFrame();
  }
  EXPECT_EQ(target.row(35)[5], 0xFFFF0000u);
  EXPECT_EQ(target.row(20)[20], 0xFF000000u) << "no text, no image";
  EXPECT_EQ(log.CountContaining("font.ttf"), 1);
  EXPECT_EQ(log.CountContaining("junk.png"), 1) << "an image that failed is not tried again";
}

}  // namespace
