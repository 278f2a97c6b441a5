// The content check shared by check-content, the simulator and the desktop game.
#include "game/ContentCheck.h"

#include <algorithm>

#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/RegisterGame.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTPowerManagement.h"
#include "kav/KAVSoundManagement.h"

namespace game {
namespace {

const char* kSceneFile = "content/Scenes/Game.json";
const char* kSoundsPlayed[] = {"bg_idle", "bg_battle", "button_click"};

// Where a component sits in the scene file, for messages: $.objects[i]...components[j].
std::string PathOf(engine::Component* c, const std::vector<engine::GameObject*>& roots) {
  std::vector<engine::GameObject*> chain;
  for (engine::Transform* t = c->transform(); t; t = t->parent()) chain.insert(chain.begin(), t->gameObject());
  auto rootIt = std::find(roots.begin(), roots.end(), chain.front());
  std::string path = "$.objects[" + std::to_string(rootIt - roots.begin()) + "]";
  for (size_t i = 1; i < chain.size(); ++i) {
    const auto& siblings = chain[i - 1]->transform()->children();
    auto it = std::find(siblings.begin(), siblings.end(), chain[i]->transform());
    path += ".children[" + std::to_string(it - siblings.begin()) + "]";
  }
  auto& comps = chain.back()->components();
  for (size_t i = 1; i < comps.size(); ++i)
    if (comps[i].get() == c) path += ".components[" + std::to_string(i - 1) + "]";
  return path;
}

void Collect(engine::GameObject* go, std::vector<engine::GameObject*>& out) {
  out.push_back(go);
  for (engine::Transform* c : go->transform()->children()) Collect(c->gameObject(), out);
}

void CheckScene(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& out) {
  auto fail = [&](engine::Component* c, const std::string& field, const std::string& what) {
    out.push_back(std::string(kSceneFile) + ": " + PathOf(c, roots) + field + ": " + what);
  };
  std::vector<engine::GameObject*> all;
  for (engine::GameObject* r : roots) Collect(r, all);
  bool havePowers = false, haveSkins = false, haveSounds = false;
  for (engine::GameObject* go : all) {
    if (auto* p = go->GetComponent<ZPTPowerManagement>()) {
      havePowers = true;
      for (size_t i = 0; i < p->ZPTPowers.size(); ++i) {
        const ZPTPower& power = p->ZPTPowers[i];
        const auto& names = ZPTDataConfig::kPowerNames;
        if (std::find(names.begin(), names.end(), power.powerName) == names.end())
          fail(p, ".ZPTPowers[" + std::to_string(i) + "].powerName",
               "\"" + power.powerName + "\" is not one of the 15 power names (Cursor, Auto Click, ... The Clicker)");
        if (power.powerPrice < 0 || power.powerPrice != static_cast<double>(static_cast<int64_t>(power.powerPrice)))
          fail(p, ".ZPTPowers[" + std::to_string(i) + "].powerPrice", "a price is a whole number of points, 0 or more");
        if (power.powerType != ZPTPowerType::SPC && power.powerType != ZPTPowerType::SPS)
          fail(p, ".ZPTPowers[" + std::to_string(i) + "].powerType", "0 (score per click) or 1 (score per second)");
      }
    }
    if (auto* m = go->GetComponent<ZPTPlayerManagement>()) {
      haveSkins = true;
      if (m->skins.size() != ZPTDataConfig::kSkinKeys.size())
        fail(m, ".skins", "expected the 12 skins level_1 ... level_12, found " + std::to_string(m->skins.size()));
      for (size_t i = 0; i < m->skins.size(); ++i) {
        const ZPTPlayerSkin& s = m->skins[i];
        std::string expected = "level_" + std::to_string(i + 1);
        if (s.skinName != expected)
          fail(m, ".skins[" + std::to_string(i) + "].skinName", "\"" + s.skinName + "\" where \"" + expected + "\" belongs (skins are in order)");
        if (s.skinIndex != static_cast<int>(i))
          fail(m, ".skins[" + std::to_string(i) + "].skinIndex", "expected " + std::to_string(i));
        if (s.sprites.empty()) fail(m, ".skins[" + std::to_string(i) + "].sprites", "a skin needs at least one sprite");
      }
    }
    if (auto* snd = go->GetComponent<KAVSoundManagement>()) {
      haveSounds = true;
      for (const char* name : kSoundsPlayed) {
        auto it = std::find_if(snd->sounds.begin(), snd->sounds.end(), [&](const KAVSound& s) { return s.name == name; });
        if (it == snd->sounds.end()) fail(snd, ".sounds", std::string("the game plays \"") + name + "\", which is not in the table");
        else if (!it->random && !it->clip) fail(snd, ".sounds", std::string("\"") + name + "\" has no clip");
      }
    }
  }
  if (!havePowers) out.push_back(std::string(kSceneFile) + ": $.objects: no ZPTPowerManagement in the scene");
  if (!haveSkins) out.push_back(std::string(kSceneFile) + ": $.objects: no ZPTPlayerManagement in the scene");
  if (!haveSounds) out.push_back(std::string(kSceneFile) + ": $.objects: no sound manager in the scene");
}

}  // namespace

std::vector<std::string> CheckContent(const std::filesystem::path& contentDir) {
  RegisterGameComponents();
  std::vector<std::string> errors;
  engine::MemoryPreferenceStore prefs;
  engine::WorldConfig config;
  config.prefs = &prefs;
  config.contentDir = contentDir;
  engine::World world(config);
  for (const std::string& address : world.resources().TemplateAddresses()) world.resources().LoadTemplate(address, &errors);
  // The scene is loaded without running it: its objects are built and checked, never awoken.
  std::vector<engine::GameObject*> roots;
  if (engine::LoadContentFile(world, contentDir / "Scenes" / "Game.json", false, &roots, &errors)) CheckScene(roots, errors);
  std::sort(errors.begin(), errors.end());
  errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
  return errors;
}

}  // namespace game
