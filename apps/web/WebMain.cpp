// The game in a browser page: the desktop's wiring (apps/Wiring) on the browser's backends
// (platform/web), one frame per animation frame of the page. The page (shell.html and
// tapfield_shell.js) loads the store's folder from IndexedDB before this starts, shows the
// loading indicator until the first frame, and offers window.tapfield.dump() and frameStats().
#include <emscripten.h>
#include <emscripten/em_js.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/Wiring.h"
#include "ads/SimulatedAdNetwork.h"
#include "apps/sim/Dump.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "game/GameHost.h"
#include "platform/SqlitePreferenceStore.h"
#include "platform/web/BrowserReachability.h"
#include "platform/web/BrowserStorage.h"
#include "platform/web/FetchHttpClient.h"
#include "platform/web/WebAudio.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebInput.h"

namespace {

using Clock = std::chrono::steady_clock;

EM_JS(void, tapfield_page_notice, (const char* line), { if (Module.tapfieldNotice) Module.tapfieldNotice(UTF8ToString(line)); });
EM_JS(void, tapfield_page_failed, (const char* line), { if (Module.tapfieldFailed) Module.tapfieldFailed(UTF8ToString(line)); });
// The most device pixels per CSS pixel the canvas gets: the page's ?pixelRatio=R, for measuring
// another choice, or 0 for the default.
EM_JS(double, tapfield_pixel_ratio_asked, (), {
  var r = Number(new URLSearchParams(location.search).get("pixelRatio"));
  return r > 0 && r <= 4 ? r : 0;
});
// The remote configuration is served beside the page.
EM_JS(int, tapfield_remote_config_url, (char* out, int size), {
  stringToUTF8(new URL("RemoteConfig.json", document.baseURI).href, out, size);
  return 1;
});

// Log lines to the browser's console with the game time: warnings and errors as such.
class ConsoleLogSink : public engine::LogSink {
 public:
  void Write(engine::LogLevel level, std::string_view m) override {
    FILE* out = level == engine::LogLevel::Info ? stdout : stderr;
    std::fprintf(out, "[%.3f] %s %.*s\n", time_ ? time_->time : 0.0, engine::LogLevelName(level),
                 static_cast<int>(m.size()), m.data());
  }
  void Attach(const engine::Time* t) { time_ = t; }

 private:
  const engine::Time* time_ = nullptr;
};

// The milliseconds of work of the last 600 frames (step, draw and put on the canvas).
class FrameStats {
 public:
  void Add(double ms) {
    ring_[next_] = static_cast<float>(ms);
    next_ = (next_ + 1) % ring_.size();
    count_ = std::min(count_ + 1, ring_.size());
    ++frames_;
  }
  std::string Json() const {
    std::vector<float> v(ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(count_));
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))]; };
    char buf[160];
    std::snprintf(buf, sizeof buf, "{\"frames\":%lld,\"window\":%zu,\"p50\":%.3f,\"p95\":%.3f}",
                  static_cast<long long>(frames_), count_, at(0.5), at(0.95));
    return buf;
  }

 private:
  std::array<float, 600> ring_{};
  size_t next_ = 0, count_ = 0;
  int64_t frames_ = 0;
};

struct Page {
  ConsoleLogSink sink;
  std::unique_ptr<engine::ScopedLogSink> scopedSink;
  std::unique_ptr<engine::PreferenceStore> store;
  platform::web::BrowserReachability reachability;
  platform::web::FetchHttpClient http;
  platform::web::WebAudio audio;
  std::unique_ptr<platform::web::WebCanvas> canvas;
  std::unique_ptr<platform::web::WebInput> input;
  ads::SimulatedAdNetwork::Script networkScript;  // the house ads' network reads it while the game runs
  std::unique_ptr<game::GameHost> host;
  std::vector<engine::GameObject*> hits;
  FrameStats stats;
  Clock::time_point last;
  int64_t frames = 0;
  std::string dump;
};

Page* page = nullptr;

void Frame() {
  Page& p = *page;
  engine::World& world = p.host->world();
  const Clock::time_point start = Clock::now();
  platform::web::PollStorage();
  platform::web::WebInput::Requests requests = p.input->BeginFrame(world);
  if (p.input->hidden()) {
    p.last = start;
    return;  // no frames in the background, as on a phone
  }
  if (requests.back) apps::PressBack(world, p.hits);
  p.canvas->FitScreen(world.application());
  // A stall (a tab in the background, a debugger) counts as a quarter of a second at most.
  double dt = std::min(0.25, std::chrono::duration<double>(start - p.last).count());
  if (p.frames == 0) dt = 1.0 / 60;
  p.last = start;
  world.RunFrame(dt);
  p.canvas->Present(world);
  ++p.frames;
  p.stats.Add(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  if (p.frames == 1) engine::Log::Info("tapfield web: first frame");
}

int Start() {
  page = new Page;  // lives as long as the page
  Page& p = *page;
  p.scopedSink = std::make_unique<engine::ScopedLogSink>(&p.sink);
  if (!apps::ContentReady("web", stderr)) {
    tapfield_page_failed("The game's content has problems; the browser's console lists them.");
    return 1;
  }
  std::string why;
  if (platform::web::StorageAvailable(&why)) {
    std::string error;
    p.store = platform::SqlitePreferenceStore::Open(platform::web::kDataDir, &error);
    if (!p.store) why = error;
  }
  if (!p.store) {
    engine::Log::Error("tapfield web: the browser keeps no saved progress (" + why + "); the game plays without saving");
    tapfield_page_notice(("This browser refuses to store the game (" + why + "): you can play, but progress is not saved.").c_str());
    p.store = std::make_unique<engine::MemoryPreferenceStore>();
  }
  platform::web::WebCanvas::Options co;
  co.font = "/fonts/DejaVuSans-Bold.ttf";
  if (const double r = tapfield_pixel_ratio_asked(); r > 0) co.maxPixelRatio = r;
  p.canvas = std::make_unique<platform::web::WebCanvas>(co);
  p.input = std::make_unique<platform::web::WebInput>(co.selector, *p.canvas);

  char url[1024] = "";
  tapfield_remote_config_url(url, sizeof url);
  apps::Backends backends;
  backends.prefs = p.store.get();
  backends.reachability = &p.reachability;
  backends.http = &p.http;
  backends.audio = &p.audio.mixer();
  backends.ads.deterministic = false;  // paced at real time: outside work is never waited for
  backends.ads.remoteConfigUrl = url;
  p.networkScript.showFor = -1;  // a full-screen house ad stays until the player closes it
  backends.ads.networkScript = &p.networkScript;
  const uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::vector<std::string> errors;
  p.host = game::GameHost::Start(apps::Wire(backends, "Game", seed), &errors);
  if (!p.host) {
    apps::ReportNotStarted("web", errors, stderr);
    tapfield_page_failed("The game did not start; the browser's console says why.");
    return 1;
  }
  p.sink.Attach(&p.host->world().time());
  p.input->onVisibility = [](bool hidden) {
    Page& p = *page;
    engine::World& world = p.host->world();
    p.audio.SetPaused(hidden);
    if (hidden) {
      world.SetApplicationFocus(false);
      world.SetApplicationPause(true);
      // The store's last writes go to IndexedDB at once, as the page may not come back.
      p.store->SyncSoon();
    } else {
      world.SetApplicationPause(false);
      world.SetApplicationFocus(true);
    }
  };
  p.canvas->FitScreen(p.host->world().application());
  p.last = Clock::now();
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}

}  // namespace

extern "C" {

// window.tapfield.dump(): the dump of `tapfield sim` as a JSON text (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* tapfield_dump() {
  if (!page || !page->host) return "null";
  page->dump = sim::Dump(sim::DumpSource(&page->host->world(), *page->store, page->frames)).dump();
  return page->dump.c_str();
}

// window.tapfield.frameStats(): {frames, window, p50, p95} in milliseconds of work per frame.
EMSCRIPTEN_KEEPALIVE const char* tapfield_frame_stats() {
  if (!page) return "null";
  page->dump = page->stats.Json();
  return page->dump.c_str();
}

// window.tapfield.buttonAt(name): the centre of the first active, interactable button of that
// name in CSS pixels from the canvas's top-left corner, as [x, y], or null; for tests to tap it.
EMSCRIPTEN_KEEPALIVE const char* tapfield_button_at(const char* name) {
  if (!page || !page->host) return "null";
  for (engine::GameObject* go : page->host->world().AllObjects()) {
    if (!go->activeInHierarchy() || go->name != name) continue;
    auto* button = go->GetComponent<engine::Button>();
    engine::RectTransform* rt = go->rectTransform();
    if (!button || !button->IsInteractable() || !rt) continue;
    const engine::Rect r = rt->worldRect();
    const engine::Vec2 at = page->canvas->ScreenToPage({r.x + r.width / 2, r.y + r.height / 2});
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%.2f,%.2f]", at.x, at.y);
    page->dump = buf;
    return page->dump.c_str();
  }
  return "null";
}

// The page is being closed: the store's last writes go to IndexedDB now.
EMSCRIPTEN_KEEPALIVE void tapfield_closing() {
  if (page && page->store) page->store->SyncSoon();
}

}  // extern "C"

int main() { return Start(); }
