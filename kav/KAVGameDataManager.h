// The currencies the engagement popups share: diamonds, hearts and a lucky counter, each a
// persisted live value named after its preference key.
#pragma once

#include <cstdint>

#include "engine/Component.h"
#include "engine/Object.h"
#include "kav/KAVLiveData.h"

namespace engine {
struct Scene;
}

class KAVGameDataManager : public engine::Component {
  ENGINE_COMPONENT(KAVGameDataManager, engine::Component)
  // The first manager created stays; a later one lives on unregistered. The registered one
  // destroyed, the next one created takes its place.
  ENGINE_INSTANCE(FirstWins)

 public:
  KAVGameDataManager();

  // Stored as decimal text (so beyond 32 bits); 10 when nothing is stored. Stored text that is
  // not a decimal integer reads as 10 with an error line and stays stored until the next set.
  KAVLiveData<int64_t> DiamondLiveData;
  // Stored as an integer; 2 when nothing is stored.
  KAVLiveData<int32_t> HeartLiveData;
  // As the diamonds.
  KAVLiveData<int64_t> LuckyLiveData;

  // The scene whose loading destroys the manager's object (a game's home menu brings its own).
  static constexpr const char* kHomeMenuScene = "HomeMenu";

  // The registered manager survives scene loads and watches them.
  void Awake() override;
  void Start() override;

 private:
  void OnSceneLoaded(engine::Scene* scene);
  void SaveText(KAVLiveData<int64_t>& value);
  int64_t LoadText(KAVLiveData<int64_t>& value);
};
