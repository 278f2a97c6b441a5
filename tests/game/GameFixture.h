// A headless game built from the real content, for tests: frames at 60 fps, taps at a screen
// point, and a restart on the same store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/Wiring.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Reachability.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "kav/KAVWindow.h"

class GameFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override { Start(); }
  void TearDown() override { host.reset(); }

  // Starts (or starts again) the game scene on `store`, carrying game time on.
  void Start(engine::PreferenceStore* store = nullptr) {
    if (store) prefs = store;
    double t = host ? world().time().time : 0;
    host.reset();
    game::GameHostConfig config;
    config.world.prefs = prefs;
    config.world.reachability = &net;
    config.world.contentDir = game::DefaultContentDir();
    config.world.startTime = t;
    config.world.services = services;
    config.extras = apps::ShippedExtras();
    std::vector<std::string> errors;
    host = game::GameHost::Start(config, &errors);
    ASSERT_TRUE(host) << (errors.empty() ? "no error" : errors.front());
  }
  void Restart() { Start(); }

  engine::World& world() { return host->world(); }
  // Backends handed to every start of the game's world (a scripted ad layer).
  engine::Services services;
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world().RunFrame(kFrame);
  }
  void Seconds(double s) {
    double target = world().time().time + s;
    while (world().time().time + 1e-9 < target) world().RunFrame(kFrame);
  }
  // Past the loading screen (which covers the play area for 5 s), before the start-up
  // interlude that comes 2 s later.
  void PastLoadingScreen() { Seconds(5.1); }
  // Past the loading screen and the interlude that follows it (closed at once), so that the
  // play area is free for as long as the test needs.
  void ToPlayArea() {
    Seconds(7.1);
    if (KAVWindow* w = KAVWindow::FindTopWindow(world()); w && w->_history.size() > 1) w->Back();
    Frames(1);
  }
  // A tap at a screen point (pixels, origin bottom-left), in one frame.
  void TapAt(float x, float y) {
    world().input().PointerDown({x, y});
    world().input().PointerUp({x, y});
    world().RunFrame(kFrame);
  }
  void Tap() { TapAt(540, 960); }

  engine::CapturingLogSink log;
  engine::ScopedLogSink scopedLog{&log};
  engine::MemoryPreferenceStore memory;
  engine::PreferenceStore* prefs = &memory;
  engine::ScriptedReachability net;  // the network, reachable unless a test says otherwise
  std::unique_ptr<game::GameHost> host;
};
