// The real game for the benchmarks: on a SQLite store in a temp directory, its log formatted as
// the simulator's and thrown away, past the loading screen and the start-up interlude so the HUD
// is alone over the play area.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/Wiring.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "kav/KAVWindow.h"
#include "platform/SqlitePreferenceStore.h"

namespace bench {

// Writes lines as the simulator does, to /dev/null: the formatting cost stays in the figures.
class NullFileSink : public engine::LogSink {
 public:
  NullFileSink() : out_(std::fopen("/dev/null", "w")) {}
  ~NullFileSink() override { std::fclose(out_); }
  void Write(engine::LogLevel level, std::string_view m) override {
    std::fprintf(out_, "[%.3f] %s %.*s\n", 0.0, engine::LogLevelName(level), static_cast<int>(m.size()), m.data());
  }

 private:
  FILE* out_;
};

struct Game {
  std::filesystem::path dir;
  std::unique_ptr<platform::SqlitePreferenceStore> store;
  std::unique_ptr<game::GameHost> host;
  NullFileSink sink;
  engine::ScopedLogSink scoped{&sink};
  bool interludeClosed = false;  // the start-up interlude opened over the HUD and was closed

  explicit Game(const std::string& name) {
    dir = std::filesystem::temp_directory_path() / ("tapfield-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string error;
    store = platform::SqlitePreferenceStore::Open(dir, &error);
    if (!store) Fail(error);
    game::GameHostConfig config;
    config.world.prefs = store.get();
    config.world.contentDir = game::DefaultContentDir();
    config.extras = apps::ShippedExtras();
    std::vector<std::string> errors;
    host = game::GameHost::Start(config, &errors);
    if (!host) {
      for (auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
      std::exit(1);
    }
    for (int i = 0; i < 7 * 60 + 6; ++i) Frame(false);
    if (KAVWindow* w = KAVWindow::FindTopWindow(world()); w && w->_history.size() > 1) {
      w->Back();
      interludeClosed = true;
    }
    Frame(false);
  }
  ~Game() {
    host.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  }
  engine::World& world() { return host->world(); }
  void Frame(bool tap) {
    if (tap) {
      world().input().PointerDown({540, 960});
      world().input().PointerUp({540, 960});
    }
    world().RunFrame(1.0 / 60);
  }
};

}  // namespace bench
