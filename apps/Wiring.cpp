// The shared start of a game under either command.
#include "apps/Wiring.h"

#include <memory>

#include "engine/DeviceProperties.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "gallery/GalleryContentCheck.h"
#include "gallery/RegisterGallery.h"
#include "game/ContentCheck.h"

namespace apps {

// The line is copied piece by piece: `from` marks the first character not yet copied, and each
// accepted label is replaced by the directory with exactly one slash. With dir /srv/c/,
// "content/A.json: bad" becomes "/srv/c/A.json: bad".
std::string NamedUnder(const std::string& line, const std::filesystem::path& dir) {
  constexpr std::string_view kLabel = "content/";
  std::string shown = dir.string();
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  shown += '/';
  // The file a line is about comes first; the file behind a cause follows a space ("...could not
  // be loaded: content/Templates/X.json: ...").
  std::string out;
  size_t from = 0;
  for (size_t at = line.find(kLabel); at != std::string::npos; at = line.find(kLabel, at + 1)) {
    // A label counts only at the start of the line or after a space, so the "content/" inside
    // "mycontent/A.json" is left alone.
    if (at != 0 && line[at - 1] != ' ') continue;
    out.append(line, from, at - from).append(shown);
    from = at + kLabel.size();
  }
  // Copies what follows the last label; a line without one comes back unchanged, as `from` is
  // still 0.
  return out.append(line, from, std::string::npos);
}

game::ContentExtras ShippedExtras() {
  game::ContentExtras extras;
  extras.registrations.push_back(RegisterGalleryComponents);
  extras.scenes.push_back({"Gallery", {gallery::CheckGalleryScene}});
  return extras;
}

bool ContentReady(const char* command, FILE* err) {
  const std::filesystem::path dir = game::DefaultContentDir();
  // No warnings list is passed, so only problems are printed here and only they hold back the
  // start.
  std::vector<std::string> problems = game::CheckContent(dir, ShippedExtras());
  if (problems.empty()) return true;
  std::fprintf(err, "tapfield %s: the content has %zu problem(s); the game does not start:\n", command, problems.size());
  // The directory goes in before Printable runs, so its path passes through Printable as well.
  for (auto& p : problems) std::fprintf(err, "  %s\n", engine::Printable(NamedUnder(p, dir)).c_str());
  return false;
}

platform::SqlitePreferenceStore::Advice GameStoreAdvice() {
  return {.cannotWrite = "start the game with --data-dir <a writable directory>",
          .inUse = "Close the other game, or start this one with --data-dir <another directory>."};
}

game::GameHostConfig Wire(const Backends& b, const std::string& scene, uint64_t seed) {
  game::GameHostConfig config;
  engine::WorldConfig& w = config.world;
  w.prefs = b.prefs;
  w.reachability = b.reachability;
  w.audio = b.audio;
  w.contentDir = game::DefaultContentDir();
  w.seed = seed;
  // A service is set only when the command picked one, whereas the three pointers above are handed
  // over even when null.
  if (b.http) w.services.Set<engine::HttpClient>(b.http);
  if (b.device) w.services.Set<engine::DeviceProperties>(b.device);
  w.services.Own(std::make_shared<ads::AdConfig>(b.ads));
  config.scene = scene;
  config.extras = ShippedExtras();
  config.checkContent = false;  // ContentReady ran before anything opened
  return config;
}

void ReportNotStarted(const char* command, const std::vector<std::string>& errors, FILE* err) {
  std::fprintf(err, "tapfield %s: the game did not start:\n", command);
  for (auto& e : errors) std::fprintf(err, "  %s\n", engine::Printable(e).c_str());
}

engine::Button* TopmostBackButton(engine::World& world, std::vector<engine::GameObject*>& hits) {
  engine::EventSystem* events = engine::EventSystem::current(world);
  if (!events) return nullptr;
  engine::Button* best = nullptr;
  // The first candidate is taken whatever its order, through the !best test below, so a negative
  // sorting order can still win.
  int bestOrder = 0;
  for (engine::GameObject* go : world.AllObjects()) {
    if (!go->activeInHierarchy() || (go->name != "btn_Back" && go->name != "btn_Close")) continue;
    auto* button = go->GetComponent<engine::Button>();
    engine::RectTransform* rt = go->rectTransform();
    if (!button || !button->IsInteractable() || !rt) continue;
    engine::Rect r = rt->worldRect();
    events->RaycastAll({r.x + r.width / 2, r.y + r.height / 2}, hits);
    // The first hit at the button's centre must lie in the button's own hierarchy. When something
    // else is hit first, the button counts as covered and is passed over.
    if (hits.empty() || !hits.front()->transform()->IsChildOf(go->transform())) continue;
    engine::Canvas* canvas = engine::Canvas::FindRootCanvas(go->transform());
    // A button outside any canvas competes with order 0.
    int order = canvas ? canvas->sortingOrder : 0;
    // Hierarchy order breaks ties: AllObjects lists later-drawn objects later.
    if (!best || order >= bestOrder) {
      // With candidates of order 0, 10 and 10, the third one wins: a later equal replaces an
      // earlier one.
      best = button;
      bestOrder = order;
    }
  }
  return best;
}

void PressBack(engine::World& world, std::vector<engine::GameObject*>& hits) {
  // The back key presses the button as a finger would: down and up in one frame.
  if (engine::Button* b = TopmostBackButton(world, hits)) {
    // The rect needs no null check, as TopmostBackButton passes over objects without one. The
    // press lands on the same centre point that its raycast tested.
    engine::Rect r = b->rectTransform()->worldRect();
    world.input().PointerDown({r.x + r.width / 2, r.y + r.height / 2});
    world.input().PointerUp({r.x + r.width / 2, r.y + r.height / 2});
  }
}

}  // namespace apps
