// The toolkit effect player (named effects, skin variants, floating numbers).
#include "kav/Rho2_ZKEffectManagement.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVTextParticles.h"

// Plays named effects through the object pool and hands floating numbers to the text emitter.
// ShowEffectBasedOnSkin only chooses a name and ends in ShowEffect, while ShowEffectPoint goes to
// KAVTextParticles. Pool and emitter are looked up on each call, and a world without them shows
// nothing.
void Rho2_ZKEffectManagement::ShowEffect(std::string_view name, engine::Vec3 position, engine::Vec3 scale) {
  KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world());
  if (!pool) return;
  for (auto& e : effects) {
    // An entry without an object is passed over, so a later one of the same name can still play.
    // An unknown name ends the loop silently.
    if (e.name != name || !e.obj) continue;
    engine::GameObject* go = pool->GenerateObject(e.obj.get(), transform());
    go->transform()->SetPosition(position);
    go->transform()->SetLocalScale(scale);
    pool->DestroyObject(go, 1.0f);
    return;
  }
}

void Rho2_ZKEffectManagement::ShowEffectBasedOnSkin(int skinEffect, std::string_view type, engine::Vec3 position,
                                                    engine::Vec3 scale) {
  // The number itself is not part of the name: for type "hit", skins 1 and 5 both play "hit_skin",
  // and 0 plays "hit".
  if (skinEffect > 0) {
    std::string name(type);
    name += "_skin";
    ShowEffect(name, position, scale);
  } else {
    ShowEffect(type, position, scale);
  }
}

void Rho2_ZKEffectManagement::ShowEffectPoint(int point, engine::Vec3 position) {
  KAVTextParticles* emitter = KAVTextParticles::Instance(world());
  if (!emitter) return;
  engine::Color color{};
  if (colorChoices.empty()) {
    // An empty palette is a content error; draw in white rather than fail.
    engine::Log::Error("Rho2_ZKEffectManagement: colorChoices is empty; floating numbers are drawn white");
  } else {
    color = colorChoices[static_cast<size_t>(world().random().Range(0, static_cast<int>(colorChoices.size())))];
  }
  emitter->Spawn("+" + std::to_string(point), position, color);
}
