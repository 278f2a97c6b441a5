// The gallery scene's checks across components.
#include "gallery/GalleryContentCheck.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/EventSystem.h"
#include "kav/DemoView.h"
#include "kav/KAVDailyRewardManager.h"
#include "kav/KAVGameDataManager.h"
#include "kav/KAVInitView.h"
#include "kav/KAVLuckyWheelManager.h"
#include "kav/KAVNotification.h"
#include "kav/KAVPickerWheelPopUp.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVViewInfoSystem.h"

namespace gallery {
namespace {

// Flattens the scene's object trees into one list, then runs two kinds of check over it. The first
// looks for each required component type anywhere in the scene, the second looks in every view
// registry for the rows that the demo views need. Nothing stops at the first problem, so one run
// reports them all.
void Collect(engine::GameObject* go, std::vector<engine::GameObject*>& out) {
  out.push_back(go);
  for (engine::Transform* c : go->transform()->children()) Collect(c->gameObject(), out);
}

bool Has(const std::vector<engine::GameObject*>& all, const engine::TypeInfo& type) {
  return std::any_of(all.begin(), all.end(), [&](engine::GameObject* go) {
    // The scan starts at 1, so an object's component 0 is never considered. IsA lets a derived
    // type stand in for the required one.
    for (size_t c = 1; c < go->components().size(); ++c)
      if (go->components()[c]->GetType().IsA(type)) return true;
    return false;
  });
}

}  // namespace

void CheckGalleryScene(const std::vector<engine::GameObject*>& roots, std::vector<std::string>& errors) {
  std::vector<engine::GameObject*> all;
  for (engine::GameObject* r : roots) Collect(r, all);
  const std::string at = std::string(kSceneFile) + ": $.objects: ";
  // The pieces reach these through their world's Instance; views are made through the pool.
  for (const engine::TypeInfo* type :
       {&KAVGameDataManager::StaticType(), &KAVLuckyWheelManager::StaticType(), &KAVDailyRewardManager::StaticType(),
        &KAVNotification::StaticType(), &KAVInitView::StaticType(), &KAVPoolingGameManager::StaticType(),
        &engine::EventSystem::StaticType()})
    if (!Has(all, *type))
      errors.push_back(at + "no " + type->name + " in the scene; the gallery needs one (add an object with that component)");
  // The views the demo views open by name.
  for (engine::GameObject* go : all) {
    auto* init = go->GetComponent<KAVInitView>();
    // An object without a registry is passed over here without a message; only a KAVInitView
    // missing from the whole scene is reported, by the check above.
    if (!init || !init->ViewInfoSystem) continue;
    const auto& rows = init->ViewInfoSystem->ViewInfos;
    // Names are compared exactly, and each missing row adds its own error, so an empty registry
    // gives two.
    for (const char* view : {DemoView1::StaticType().name.c_str(), DemoView1::kNextView})
      if (std::none_of(rows.begin(), rows.end(), [&](const KAVViewInfo& r) { return r.ViewName == view; }))
        errors.push_back(at + "the view registry of " + go->name + " has no row for " + view +
                         ", which the wheel tab's demo views open");
  }
}

}  // namespace gallery
