// The dump's fields, read as the simulator reads them (apps/sim/Dump.cpp).
#include "apps/web/WebDump.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <variant>

#include "ads/AdAssignment.h"
#include "ads/FirebaseInit.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVInterstitialImage.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/Reachability.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "kav/KAVSoundManagement.h"

namespace apps::web {

using nlohmann::json;

// Builds one JSON object from the running world, the preference store and the reachability,
// reading them without advancing the game. Each manager is looked up through its Instance and may
// be absent: its numbers then read 0, its flags false and its lists or objects stay empty, so the
// same top-level keys are present in every dump. The frame count is the caller's, written as
// given.
json Dump(engine::World& world, engine::PreferenceStore& store, const engine::Reachability& net, int64_t frames) {
  ZPTDataConfig* data = ZPTDataConfig::Instance(world);
  ZPTGameController* c = ZPTGameController::Instance(world);
  json d = json::object();
  // Rounded to milliseconds, so 1.23456 is written as 1.235.
  d["t"] = std::round(world.time().time * 1000) / 1000;
  d["frame"] = frames;
  d["score"] = data ? data->ZPTScore.Get() : 0.0;
  d["spc"] = data ? data->ZPTSPC.Get() : 0;
  d["sps"] = data ? data->ZPTSPS.Get() : 0;
  d["xclaim"] = c ? c->XClaim() : 0;
  d["speed"] = c ? std::round(c->currentSpeed * 1e6) / 1e6 : 0.0;
  d["skin"] = data ? data->ZPTSelectedSkin.Get() : 0;
  json sounds = json::array();
  if (KAVSoundManagement* s = KAVSoundManagement::Instance(world))
    for (auto& row : s->sounds)
      if (row.source && row.source->isPlaying()) sounds.push_back(row.name);
  d["sounds"] = sounds;
  json prefs = json::object();
  // The visitor assigns whichever alternative the entry holds, so a value keeps its stored type in
  // the JSON instead of becoming a string.
  for (auto& e : store.Entries()) std::visit([&](auto& v) { prefs[e.key] = v; }, e.value);
  d["prefs"] = prefs;
  json texts = json::object();
  std::unordered_map<std::string, int> next;
  for (engine::GameObject* go : world.AllObjects())
    if (go->activeInHierarchy())
      if (auto* t = go->GetComponent<engine::Text>(); t && t->enabled()) {
        const std::string path = go->Path();
        std::string key = path;
        if (texts.contains(key)) {
          // Objects may share a path, and a plain assignment would overwrite the earlier text. The
          // first keeps "A/B", the next get "A/B#2" and "A/B#3"; the counter is kept per path, and
          // the loop skips a suffixed key that another object's own path already took.
          int& n = next.try_emplace(path, 2).first->second;
          do key = path + "#" + std::to_string(n++);
          while (texts.contains(key));
        }
        texts[key] = t->text;
      }
  d["texts"] = texts;
  json screens = json::array();
  // Window history in its stored order, with null entries left out.
  if (c && c->window)
    for (auto& v : c->window->_history)
      if (v) screens.push_back(v->gameObject()->name);
  d["screens"] = screens;
  d["net"] = net.IsReachable();
  json remote = json::object();
  if (FirebaseInit* f = FirebaseInit::Instance(world)) {
    const ads::RemoteSettings& s = f->settings();
    remote = {{"ready", s.IsFirebaseReady()}, {"review", s.isReviewApp}, {"adInterval", s.adInterval},
              {"interRuntimeInterval", s.interRuntimeInterval}};
  }
  d["remote"] = remote;
  json ads = json::object();
  AdAssignment* a = AdAssignment::Instance(world);
  KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world);
  ads["mediationReady"] = a && a->MediationReady();
  ads["adInterval"] = a ? a->adInterval() : 0;
  ads["interOpen"] = holder && holder->adsInterImage && holder->adsInterImage->isInterOpen;
  d["ads"] = ads;
  return d;
}

}  // namespace apps::web
