// One frame of the game drawn by the software renderer, the same in both builds: the game
// scene past its start-up (the interlude closed), tapped every 6 frames for a second so that
// "+N" texts are in flight, then that frame drawn in full N times at W x H. Prints one JSON line
// with the median milliseconds. bench/web/bench.js runs the desktop build's and, in headless
// Chromium, the browser build's (same_frame.html), and prints the two side by side.
//   web_same_frame FONT [W H [N]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "apps/Wiring.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "kav/KAVWindow.h"
#include "platform/soft/SoftOffscreen.h"

namespace {

class QuietSink : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: web_same_frame FONT [W H [N]]\n");
    return 2;
  }
  const int w = argc > 3 ? std::atoi(argv[2]) : 412, h = argc > 3 ? std::atoi(argv[3]) : 732;
  const int n = argc > 4 ? std::atoi(argv[4]) : 200;
  QuietSink quiet;
  engine::ScopedLogSink scoped(&quiet);
  engine::MemoryPreferenceStore store;
  game::GameHostConfig config;
  config.world.prefs = &store;
  config.world.contentDir = game::DefaultContentDir();
  config.extras = apps::ShippedExtras();
  config.world.seed = 7;
  std::vector<std::string> errors;
  auto host = game::GameHost::Start(config, &errors);
  if (!host) {
    for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    return 1;
  }
  engine::World& world = host->world();
  for (int i = 0; i < 7 * 60 + 6; ++i) world.RunFrame(1.0 / 60);
  if (KAVWindow* win = KAVWindow::FindTopWindow(world); win && win->_history.size() > 1) win->Back();
  std::string error;
  auto image = platform::SoftOffscreen::Create(w, h, argv[1], &error);
  if (!image) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (int i = 0; i < 60; ++i) {
    if (i % 6 == 0) {
      world.input().PointerDown({540, 960});
      world.input().PointerUp({540, 960});
    }
    world.RunFrame(1.0 / 60);
    image->Render(world);
  }
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    image->scene().Invalidate();
    image->Render(world);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  // A checksum of the picture: both builds must have drawn the same one.
  uint64_t sum = 0;
  for (int y = 0; y < image->height(); ++y)
    for (int x = 0; x < image->width(); ++x) sum = sum * 31 + image->Pixel(x, y);
  std::printf("{\"width\":%d,\"height\":%d,\"frames\":%d,\"median\":%.4f,\"p95\":%.4f,\"checksum\":\"%016llx\"}\n", w, h, n,
              ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)], static_cast<unsigned long long>(sum));
  return 0;
}
