// Hit effects from the pool.
#include "game/ZPTEffectManagement.h"

#include "engine/GameObject.h"
#include "kav/KAVPoolingGameManager.h"

// Takes a pooled copy of each effect with the given name, places it and schedules its return;
// without a pool nothing plays.
void ZPTEffectManagement::ShowEffect(std::string_view name, engine::Vec3 position) {
  KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world());
  if (!pool) return;
  for (size_t i = 0; i < effects.size(); ++i) {
    // The loop goes on after a match, so entries sharing a name play together.
    if (effects[i].name != name || !effects[i].obj) continue;
    engine::GameObject* go = pool->GenerateObject(effects[i].obj.get(), transform());
    go->transform()->SetPosition(position);
    // Set on every use, since a reused object may carry other values.
    go->transform()->SetLocalScale(engine::Vec3(2.0f));
    pool->DestroyObject(go, 0.51f);
  }
}
