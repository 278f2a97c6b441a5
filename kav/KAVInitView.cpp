// View creation from templates through the pool.
#include "kav/KAVInitView.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVView.h"

KAVView* KAVInitView::Init(std::string_view nameView, engine::Transform* parent) {
  if (!ViewInfoSystem) {
    engine::Log::Error("KAVInitView: no ViewInfoSystem is assigned, so no view can be created; set the field in the scene");
    return nullptr;
  }
  const std::string address = ViewInfoSystem->GetStringAddress(nameView);
  if (address.empty()) return nullptr;
  engine::GameObject* template_ = world().resources().LoadTemplate(address);
  if (!template_) {
    engine::Log::Error("KAVInitView: no template at \"" + address + "\" for view '" + std::string(nameView) + "'");
    return nullptr;
  }
  KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world());
  if (!pool) {
    engine::Log::Error("KAVInitView: there is no object pool in the scene; view '" + std::string(nameView) +
                       "' cannot be created");
    return nullptr;
  }
  // Handed out inactive without being enabled first: a screen enabled and disabled in the same
  // step would bind its native ads and then throw them away unseen.
  engine::GameObject* instance = pool->GenerateInactive(template_, parent);
  if (!instance) return nullptr;
  engine::Log::Info("cloneView: " + instance->name);
  return instance->GetComponent<KAVView>();
}

KAVView* KAVInitView::Init(KAVView* view, engine::Transform* parent) {
  if (!view) return nullptr;
  return Init(view->GetType(), parent);
}
