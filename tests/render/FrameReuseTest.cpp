// What the software renderer reuses between frames: filtered copies of draws that repeat (the
// frames are the same to the pixel as without them, over scenes and sizes), and whole frames
// whose drawing did not change (left as they are, while every change that shows is drawn).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "game/GameFixture.h"
#include "platform/soft/SoftOffscreen.h"
#include "platform/sdl/SdlWindow.h"

namespace {

using engine::GameObject;

// Each test steps a world through GameFixture and asks whether reused drawing can be told from
// drawing afresh. The first renders one world into two images in lockstep, one with the
// filtered-copy cache off, and compares them byte for byte. The other two read the bool that
// Render and Present return, true when the frame was drawn and false when the old one was kept.
// Frames of different sizes count as different, and the size test comes first so that memcmp reads
// both buffers within equal bounds.
bool SamePixels(const platform::SoftOffscreen& a, const platform::SoftOffscreen& b) {
  const platform::Pixmap& s = a.pixels();
  const platform::Pixmap& t = b.pixels();
  return s.width() == t.width() && s.height() == t.height() &&
         std::memcmp(s.data(), t.data(), static_cast<size_t>(s.width()) * static_cast<size_t>(s.height()) * 4) == 0;
}

class FrameReuseTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    std::string error;
    font = platform::FindFont({}, &error);
    ASSERT_FALSE(font.empty()) << error;
  }
  // Each call gives an image with a renderer and cache of its own. A failure is only recorded here
  // and null comes back, so callers assert the result before using it.
  std::unique_ptr<platform::SoftOffscreen> Image(int w, int h) {
    std::string error;
    auto image = platform::SoftOffscreen::Create(w, h, font, &error);
    EXPECT_TRUE(image) << error;
    return image;
  }
  // Counts matches from 0 in AllObjects order. The decrement comes last in the condition, so only
  // active objects of that name use it up: with nth = 2 the first two matches lower it to 0 and
  // the third is returned. Null when there are fewer.
  GameObject* Shown(const std::string& name, int nth = 0) {
    for (GameObject* go : world().AllObjects())
      if (go->name == name && go->activeInHierarchy() && nth-- == 0) return go;
    return nullptr;
  }
  void Press(GameObject* go) {
    engine::Rect r = go->rectTransform()->worldRect();
    TapAt(r.x + r.width / 2, r.y + r.height / 2);
  }
  std::filesystem::path font;
};

TEST_F(FrameReuseTest, FramesAreTheSameToThePixelWithAndWithoutTheImageCache) {
  struct Size {
    int w, h;
  } sizes[] = {{540, 960}, {1080, 1920}, {333, 700}};  // the last one letterboxed, at an odd scale
  for (Size size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    Start();
    auto cached = Image(size.w, size.h), direct = Image(size.w, size.h);
    ASSERT_TRUE(cached && direct);
    // Must come before the first frame, so that this image never draws from a cached copy and can
    // serve as the reference.
    direct->renderer().SetImageCache(false);
    // Both images render the same moment, with no step of the world between them. A mismatch ends
    // only this call, and the loops go on to later frames.
    auto frame = [&](const char* what, int i) {
      cached->Render(world());
      direct->Render(world());
      ASSERT_TRUE(SamePixels(*cached, *direct)) << what << ", frame " << i;
    };
    ToPlayArea();
    // The HUD with taps: hit effects, rising numbers, the player bouncing.
    for (int i = 0; i < 20; ++i) {
      // Taps fall at i = 0, 6, 12 and 18, at x = 200, 440, 680 and 920, so the effects start at
      // different places and overlap in time.
      if (i % 6 == 0) TapAt(200 + 40.0f * static_cast<float>(i), 700);
      else Frames(1);
      frame("the HUD", i);
    }
    // A screen popping in over it, then its list scrolled under its mask by a finger.
    GameObject* powers = Shown("btn_ClickPower");
    ASSERT_TRUE(powers);
    Press(powers);
    for (int i = 0; i < 20; ++i) {
      Frames(1);
      frame("the power screen opening", i);
    }
    auto* scroll = world().FindObjectOfType<engine::ScrollRect>();
    ASSERT_TRUE(scroll);
    engine::Rect view = scroll->rectTransform()->worldRect();
    engine::Vec2 p{view.x + view.width / 2, view.y + view.height * 0.3f};
    world().input().PointerDown(p);
    for (int i = 0; i < 15; ++i) {
      // Fifteen steps of 13.7 drag the list by 205.5 in all; the fraction makes it land at varying
      // subpixel offsets, where a wrongly reused copy would show.
      p.y += 13.7f;
      world().input().PointerMove(p);
      Frames(1);
      frame("the list dragged", i);
    }
    world().input().PointerUp(p);
    for (int i = 0; i < 5; ++i) {
      Frames(1);
      frame("the list let go", i);
    }
    // Guards against an empty pass: if the cache were never used, both images would match
    // trivially. The count starts anew with each size's image and covers 60 compared frames.
    EXPECT_GT(cached->renderer().imageCache().hits(), 100);
  }
}

TEST_F(FrameReuseTest, AnUnchangedFrameIsNotDrawnAgainAndEveryChangeThatShowsIs) {
  auto image = Image(540, 960), fresh = Image(540, 960);
  ASSERT_TRUE(image && fresh);
  ToPlayArea();
  Seconds(1);
  auto image_ = [&](GameObject* go) { return go ? go->GetComponent<engine::Image>() : nullptr; };
  engine::Image* filled = nullptr;
  // No break, so the last active filled image is the one kept; the player search below works the
  // same way.
  for (GameObject* go : world().AllObjects())
    if (auto* img = image_(go); img && go->activeInHierarchy() && img->type == engine::Image::Type::Filled) filled = img;
  GameObject* player = nullptr;
  for (GameObject* go : world().AllObjects())
    if (go->GetComponent<engine::SpriteRenderer>() && go->activeInHierarchy() && go->transform()->parent() &&
        go->transform()->parent()->gameObject()->name == "scaleObject")
      player = go;
  ASSERT_TRUE(filled && player && Shown("btn_Setting") && Shown("icon", 2) && Shown("txt_SPC"));

  struct Change {
    const char* what;
    std::function<void()> make;
  };
  // The changes are never undone, so each is made on top of those before it, and the lambdas look
  // up most of their targets only when run. The fill jumps to whichever of 0.2 and 0.8 lies across
  // the middle, a step of at least 0.3 for a fill from 0 to 1.
  const Change changes[] = {
      {"a UI element moved", [&] {
         auto* rt = Shown("btn_Setting")->rectTransform();
         rt->SetLocalPosition(rt->localPosition() + engine::Vec3{7.3f, -3, 0});
       }},
      {"a world sprite scaled", [&] { player->transform()->SetLocalScale({1.2f, 0.9f, 1}); }},
      {"a sprite swapped", [&] { image_(Shown("icon", 3))->sprite = image_(Shown("icon", 0))->sprite; }},
      {"a colour", [&] { image_(Shown("TopPanel"))->color = {0.8f, 0.1f, 0.1f, 1}; }},
      {"a fill", [&] { filled->fillAmount = filled->fillAmount > 0.5f ? 0.2f : 0.8f; }},
      {"a text", [&] { Shown("txt_SPC")->GetComponent<engine::Text>()->SetText("SPC:+ 98765"); }},
      {"a component disabled", [&] { image_(Shown("btn_Skin"))->SetEnabled(false); }},
      {"an object deactivated", [&] { Shown("btn_AutoClick")->SetActive(false); }},
      {"a canvas group faded", [&] {
         Shown("ZPTInGameView")->GetComponent<engine::CanvasGroup>()->alpha = 0.5f;
       }},
      {"a mask added", [&] {
         GameObject* bar = Shown("TopPanel");
         bar->AddComponent<engine::RectMask2D>();
         auto* rt = bar->rectTransform();
         // Halving the height makes the new mask cut something off; around an unchanged panel it
         // might hide nothing and the frame could stay the same.
         rt->SetSizeDelta({rt->sizeDelta().x, rt->sizeDelta().y * 0.5f});
       }},
      {"the screen resized", [&] {
         world().application().screenWidth = 900;
         world().application().screenHeight = 1600;
       }},
  };
  std::vector<uint32_t> before;
  auto pixels = [](const platform::SoftOffscreen& o) {
    std::vector<uint32_t> v;
    for (int y = 0; y < o.height(); ++y)
      for (int x = 0; x < o.width(); ++x) v.push_back(o.Pixel(x, y));
    return v;
  };
  for (const Change& c : changes) {
    image->Render(world());
    // No time passes in this loop, so a second render right after the first has nothing new to
    // draw. Without this check, a renderer that redraws every time would pass the next one.
    EXPECT_FALSE(image->Render(world())) << "nothing changed before " << c.what;
    before = pixels(*image);
    c.make();
    EXPECT_TRUE(image->Render(world())) << c.what;
    // This image is reused across the changes too, so its scene is invalidated to force a full
    // draw as the reference.
    fresh->scene().Invalidate();
    fresh->Render(world());
    EXPECT_TRUE(SamePixels(*image, *fresh)) << c.what << ": the frame is the one a fresh renderer draws";
    // Proves the change is visible; otherwise a stale frame could equal the fresh one unnoticed.
    EXPECT_TRUE(pixels(*image) != before) << c.what << " shows";
  }
  // Drawing on the image by other means, or asking for a frame of another world, draws again.
  image->renderer().BeginFrame(540, 960, {});
  // The empty frame overwrote the picture while the world stayed the same, so comparing the world
  // alone would wrongly keep it.
  image->renderer().EndFrame();
  EXPECT_TRUE(image->Render(world()));
  Start();
  EXPECT_TRUE(image->Render(world())) << "a new world";
  EXPECT_FALSE(image->Render(world()));
}

TEST_F(FrameReuseTest, AWindowRedrawsWhenExposedOrResizedAndOtherwiseKeepsItsFrame) {
  // SDL reads the driver hint when video starts, so it is set first; the dummy driver needs no
  // display.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    // The inner block destroys the window before the video subsystem is shut down.
    platform::SdlWindow::Options o;
    o.width = 270;
    o.height = 480;
    o.font = font;
    std::string error;
    auto window = platform::SdlWindow::Open(o, &error);
    ASSERT_TRUE(window) << error;
    ToPlayArea();
    window->FitScreen(world().application());
    EXPECT_TRUE(window->Present(world()));
    EXPECT_FALSE(window->Present(world()));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->id();
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&e);
    EXPECT_TRUE(window->Present(world())) << "exposed";
    EXPECT_FALSE(window->Present(world()));
    SDL_SetWindowSize(window->sdl(), 300, 480);  // the same screen fits, with wider bars
    // Drops the events still queued by the resize, so the redraw cannot depend on finding them
    // there.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    window->FitScreen(world().application());
    EXPECT_TRUE(window->Present(world())) << "resized";
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
