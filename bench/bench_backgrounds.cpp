// The gallery's scrolling backgrounds, every layer moving (both families, five layers and a
// glyph title), each figure beside its baseline from the same run:
//   1. the world's frame (the movers and the meshes they rewrite) next to the frame of a world
//      holding only the camera: microseconds and heap allocations (operator new) per frame;
//   2. that frame drawn in software at 540x960 (the window's drawing) next to the empty
//      world's drawn frame: microseconds and heap allocations per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "kav/RegisterKav.h"
#include "platform/soft/SoftOffscreen.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
  engine::MemoryPreferenceStore prefs;
  std::unique_ptr<engine::World> world;
  explicit Scene(bool withBackgrounds) {
    engine::WorldConfig config{&prefs};
    config.contentDir = game::DefaultContentDir();
    world = std::make_unique<engine::World>(config);
    engine::GameObject* cam = world->CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<engine::Camera>()->orthographicSize = 9.6f;
    if (!withBackgrounds) return;
    std::vector<std::string> errors;
    engine::GameObject* t = world->resources().LoadTemplate("Templates/GalleryBackgrounds", &errors);
    if (!t) {
      for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      std::exit(1);
    }
    world->Instantiate(t, nullptr);
  }
};

struct Figure {
  double us = 0, allocs = 0;
};

// Median microseconds and mean allocations per step over `n` steps, after a warm-up.
template <class Step>
Figure Measure(int n, Step&& step) {
  for (int i = 0; i < 120; ++i) step();
  std::vector<double> times;
  times.reserve(n);  // so that the figures count the frame's allocations, not these
  const long long before = g_allocations.load();
  for (int i = 0; i < n; ++i) {
    const auto t0 = Clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  const long long allocs = g_allocations.load() - before;
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], static_cast<double>(allocs) / n};
}

}  // namespace

int main() {
  RegisterKavComponents();
  std::string error;
  const std::filesystem::path font = platform::FindFont({}, &error);
  Scene empty(false), layers(true);
  // Reserved before measuring: the frame and the drawing keep their storage from then on.
  const int frames = 1200;
  const Figure emptyFrame = Measure(frames, [&] { empty.world->RunFrame(1.0 / 60); });
  const Figure layersFrame = Measure(frames, [&] { layers.world->RunFrame(1.0 / 60); });

  auto emptyImage = platform::SoftOffscreen::Create(540, 960, font, &error);
  auto layersImage = platform::SoftOffscreen::Create(540, 960, font, &error);
  if (!emptyImage || !layersImage) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const Figure emptyDrawn = Measure(300, [&] {
    empty.world->RunFrame(1.0 / 60);
    emptyImage->scene().Invalidate();
    emptyImage->Render(*empty.world);
  });
  const Figure layersDrawn = Measure(300, [&] {
    layers.world->RunFrame(1.0 / 60);
    layersImage->Render(*layers.world);  // every frame differs: all layers move
  });
  const auto& stats = layersImage->scene().stats();
  std::printf("backgrounds frame: %d sprites, %d meshes drawn\n", stats.sprites, stats.meshes);
  std::printf("world frame      : %8.2f us, %.2f allocations/frame (empty world: %.2f us, %.2f allocations) -> %.1fx\n",
              layersFrame.us, layersFrame.allocs, emptyFrame.us, emptyFrame.allocs,
              emptyFrame.us > 0 ? layersFrame.us / emptyFrame.us : 0);
  std::printf("drawn at 540x960 : %8.1f us, %.2f allocations/frame (empty world drawn: %.1f us, %.2f allocations) -> %.1fx\n",
              layersDrawn.us, layersDrawn.allocs, emptyDrawn.us, emptyDrawn.allocs,
              emptyDrawn.us > 0 ? layersDrawn.us / emptyDrawn.us : 0);
  return 0;
}
