// The content check shared by check-content, the simulator and the desktop game.
#include "game/ContentCheck.h"

#include <algorithm>

#include "ads/AdSettings.h"
#include "ads/FirebaseInit.h"

#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/RegisterGame.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInputManagement.h"
#include "game/ZPTPowerManagement.h"
#include "game/ZPTRequire.h"
#include "game/ZPTSounds.h"
#include "kav/KAVInitView.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVSelfAnimation.h"
#include "kav/KAVSoundManagement.h"

namespace game {
namespace {

// Used for message text only; the load itself builds its path from the content directory it is
// given.
const char* kSceneFile = "content/Scenes/Game.json";

// Where a component sits in the scene file, for messages: $.objects[i]...components[j].
std::string PathOf(engine::Component* c, const std::vector<engine::GameObject*>& roots) {
  // Filled from the component's object upwards, each parent put in front, so the chain reads root
  // first.
  std::vector<engine::GameObject*> chain;
  for (engine::Transform* t = c->transform(); t; t = t->parent()) chain.insert(chain.begin(), t->gameObject());
  auto rootIt = std::find(roots.begin(), roots.end(), chain.front());
  // The position in `roots` stands for the index in the file's objects list, so the component's
  // topmost ancestor must be one of `roots`.
  std::string path = "$.objects[" + std::to_string(rootIt - roots.begin()) + "]";
  for (size_t i = 1; i < chain.size(); ++i) {
    path += ".children[" + std::to_string(chain[i]->transform()->GetSiblingIndex()) + "]";
  }
  auto& comps = chain.back()->components();
  // Slot 0 is skipped and the printed index is one lower than the slot. Slot 3 on the second child
  // of the first root reads $.objects[0].children[1].components[2].
  for (size_t i = 1; i < comps.size(); ++i)
    if (comps[i].get() == c) path += ".components[" + std::to_string(i - 1) + "]";
  return path;
}

// Depth first, a parent before its children, so "the first one found" in the checks below means
// first in that order.
void Collect(engine::GameObject* go, std::vector<engine::GameObject*>& out) {
  out.push_back(go);
  for (engine::Transform* c : go->transform()->children()) Collect(c->gameObject(), out);
}

// The argument carries only its types; the result holds one type info for each, in the list's
// order.
template <class... T>
std::vector<const engine::TypeInfo*> Types(TypeList<T...>) {
  return {&T::StaticType()...};
}

// The screens: the controller's window, the creation service and a registry row for every
// screen the window opens (the rows' templates check themselves).
void CheckScreens(const std::vector<engine::GameObject*>& all, const std::vector<engine::GameObject*>& roots,
                  std::vector<std::string>& out) {
  KAVInitView* init = nullptr;
  for (engine::GameObject* go : all) {
    // Each object's controller is checked for its window, while only the first KAVInitView found
    // is kept for the checks below.
    if (auto* c = go->GetComponent<ZPTGameController>(); c && !c->window)
      out.push_back(std::string(kSceneFile) + ": " + PathOf(c, roots) +
                    ".window: no window is set, so no screen opens (set it to the ZPTCanvasWindow)");
    if (!init) init = go->GetComponent<KAVInitView>();
  }
  // Without the view, and further down without its registry, there are no rows to search, so the
  // check ends with that one error instead of one for each screen.
  if (!init) {
    out.push_back(std::string(kSceneFile) + ": $.objects: no KAVInitView in the scene; screens cannot be created (add one with "
                                            "its ViewInfoSystem)");
    return;
  }
  if (!init->ViewInfoSystem) {
    out.push_back(std::string(kSceneFile) + ": " + PathOf(init, roots) + ".ViewInfoSystem: no view registry is set (or it did not load)");
    return;
  }
  for (const char* screen : ZPTCanvasWindow::kScreens) {
    const auto& rows = init->ViewInfoSystem->ViewInfos;
    if (std::none_of(rows.begin(), rows.end(), [&](const KAVViewInfo& r) { return r.ViewName == screen; }))
      out.push_back(std::string(kSceneFile) + ": " + PathOf(init, roots) + ".ViewInfoSystem: the registry has no row for " +
                    screen + ", which the canvas window opens");
  }
}

// The sounds the scene's effects play when they start: the sound table must hold them too.
void CheckEffectSounds(const std::vector<engine::GameObject*>& all, const std::vector<engine::GameObject*>& roots,
                       std::vector<std::string>& out) {
  // The first table in the scene is the one the effects are checked against.
  KAVSoundManagement* table = nullptr;
  for (engine::GameObject* go : all)
    if (!table) table = go->GetComponent<KAVSoundManagement>();
  if (!table) return;  // reported as a missing manager
  for (engine::GameObject* go : all) {
    auto* fx = go->GetComponent<ZPTEffectManagement>();
    if (!fx) continue;
    for (size_t i = 0; i < fx->effects.size(); ++i) {
      if (!fx->effects[i].obj) continue;
      std::vector<engine::GameObject*> parts;
      // The burst may sit on a child of the effect's object, so the whole subtree is searched.
      Collect(fx->effects[i].obj.get(), parts);
      for (engine::GameObject* part : parts) {
        auto* burst = part->GetComponent<KAVBurstEffect>();
        // A burst with an empty sound name needs no row.
        if (!burst || burst->sound.empty()) continue;
        const std::string& name = burst->sound;
        if (std::none_of(table->sounds.begin(), table->sounds.end(), [&](const KAVSound& s) { return s.name == name; }))
          out.push_back(std::string(kSceneFile) + ": " + PathOf(fx, roots) + ".effects[" + std::to_string(i) +
                        "].obj: the effect plays \"" + name +
                        "\", which is not in the sound table (add a row for it to " + PathOf(table, roots) +
                        ".sounds)");
      }
    }
  }
}

// Checks across components of the scene; each component checks its own fields (Validate).
void CheckScene(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& out) {
  // Flattened once and shared by the checks that follow.
  std::vector<engine::GameObject*> all;
  for (engine::GameObject* r : roots) Collect(r, all);
  // The managers game code reads through Instance, and the player management, whose skins the
  // game is made of.
  std::vector<const engine::TypeInfo*> required = Types(RequiredInstances{});
  required.push_back(&ZPTPlayerManagement::StaticType());
  // Runs parallel to `required`: found[i] answers for required[i].
  std::vector<bool> found(required.size());
  for (engine::GameObject* go : all) {
    for (size_t i = 0; i < required.size(); ++i)
      for (size_t c = 1; c < go->components().size() && !found[i]; ++c)
        found[i] = go->components()[c]->GetType().IsA(*required[i]);
    if (auto* snd = go->GetComponent<KAVSoundManagement>()) {
      // Runs for each object with a sound table, so a second table in the scene must hold the
      // played names as well.
      for (const char* name : ZPTSounds::kPlayed) {
        auto it = std::find_if(snd->sounds.begin(), snd->sounds.end(), [&](const KAVSound& s) { return s.name == name; });
        std::string at = std::string(kSceneFile) + ": " + PathOf(snd, roots) + ".sounds: ";
        if (it == snd->sounds.end())
          out.push_back(at + "the game plays \"" + name + "\", which is not in the table");
        else if (!it->random && !it->clip)
          out.push_back(at + "\"" + name + "\" has no clip");
      }
    }
  }
  CheckScreens(all, roots, out);
  CheckEffectSounds(all, roots, out);
  for (size_t i = 0; i < required.size(); ++i)
    if (!found[i])
      out.push_back(std::string(kSceneFile) + ": $.objects: no " + required[i]->name +
                    " in the scene; the game needs one (add an object with that component)");
}

}  // namespace

// Registers the types, loads the templates, then the game's scene, then the extra scenes into one
// temporary world, gathering errors from each step before tidying the list.
std::vector<std::string> CheckContent(const std::filesystem::path& contentDir, const ContentExtras& extras,
                                      std::vector<std::string>* warnings) {
  // Without the directory every file would be reported missing, which hides the one mistake.
  std::error_code ec;
  // The error_code overloads report a failed lookup as false instead of throwing.
  if (!std::filesystem::is_directory(contentDir, ec)) {
    bool exists = std::filesystem::exists(contentDir, ec);
    return {contentDir.string() + ": " + (exists ? "not a directory" : "no such content directory") +
            "; name the directory that holds Scenes/Game.json (check-content DIR, or TAPFIELD_CONTENT)"};
  }
  RegisterGameComponents();
  // GameHost::Start runs the same registrations before it calls this, so each one must bear being
  // run twice.
  for (void (*registration)() : extras.registrations) registration();
  std::vector<std::string> errors;
  // Keeps the check's world away from stored preferences. Declared before the world, which is
  // given a pointer to it, so it is destroyed after the world.
  engine::MemoryPreferenceStore prefs;
  engine::WorldConfig config;
  config.prefs = &prefs;
  config.contentDir = contentDir;
  engine::World world(config);
  // Components' warnings are log lines of the load; the check hands them back as its own.
  engine::CapturingLogSink loadLog;
  {
    // Captures the log only inside this block; the lines stay in loadLog, which outlives it and is
    // read below.
    engine::ScopedLogSink scoped(&loadLog);
    for (const std::string& address : world.resources().TemplateAddresses()) world.resources().LoadTemplate(address, &errors);
    // The scene is loaded without running it: its objects are built and checked, never awoken.
    engine::LoadChecks checks;
    // Hands the checks across components to the load, to be run on the scene's root objects.
    checks.whole = CheckScene;
    std::vector<engine::GameObject*> roots;
    engine::LoadContentFile(world, contentDir / "Scenes" / "Game.json", false, &roots, &errors, &checks);
    for (const SceneCheck& extra : extras.scenes) {
      // The vector is reused, so the previous scene's roots must go first; PathOf and its like
      // count positions in it.
      roots.clear();
      const std::filesystem::path file = contentDir / "Scenes" / (extra.scene + ".json");
      engine::LoadContentFile(world, file, false, &roots, &errors, &extra.checks);
    }
  }
  for (std::string& e : ads::CheckAdContent(contentDir)) errors.push_back(std::move(e));
  // Sorting comes first because unique drops only neighbours that are equal: b, a, b becomes a, b,
  // b and then a, b.
  std::sort(errors.begin(), errors.end());
  errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
  if (warnings) {
    for (const auto& line : loadLog.Lines())
      if (line.level == engine::LogLevel::Warning && line.message.rfind("content/", 0) == 0) warnings->push_back(line.message);
    // Sorts the caller's whole vector, including entries it held before the call.
    std::sort(warnings->begin(), warnings->end());
    warnings->erase(std::unique(warnings->begin(), warnings->end()), warnings->end());
  }
  return errors;
}

}  // namespace game
