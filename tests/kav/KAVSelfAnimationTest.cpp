// The self-playing animations: they fade their graphic, and a frame costs the same however many
// components share their object.
#include "kav/KAVSelfAnimation.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace {

// Counts how often anything asks its type, which is what a component lookup does for every
// component it walks past.
class VisitCounter : public Component {
 public:
  static const TypeInfo& StaticType() {
    static const TypeInfo info = MakeTypeInfo<VisitCounter>("VisitCounter", &Component::StaticType());
    return info;
  }
  const TypeInfo& GetType() const override {
    ++visits;
    return StaticType();
  }
  inline static int visits = 0;
};

class KAVSelfAnimationTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(0.05);
  }
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
};

// Without the graphic it fades, every frame used to walk all the object's components.
TEST_F(KAVSelfAnimationTest, FramesDoNotWalkTheObjectsComponents) {
  for (bool burst : {true, false}) {
    SCOPED_TRACE(burst ? "KAVBurstEffect" : "KAVFloatingText");
    GameObject* go = world.CreateGameObject("Anim", nullptr, /*rect=*/!burst);
    if (burst)
      go->AddComponent<KAVBurstEffect>();
    else
      go->AddComponent<KAVFloatingText>();
    for (int i = 0; i < 200; ++i) go->AddComponent<VisitCounter>();
    Frames(1);
    VisitCounter::visits = 0;
    Frames(10);
    EXPECT_EQ(VisitCounter::visits, 0);
    world.Destroy(go);
    Frames(1);
  }
}

TEST_F(KAVSelfAnimationTest, FadesItsGraphicOverTheDuration) {
  GameObject* b = world.CreateGameObject("Burst");
  auto* burst = b->AddComponent<KAVBurstEffect>();
  burst->duration = 0.5f;
  auto* sprite = b->AddComponent<SpriteRenderer>();
  GameObject* t = world.CreateGameObject("Label", nullptr, true);
  auto* label = t->AddComponent<KAVFloatingText>();
  label->duration = 0.5f;
  auto* text = t->AddComponent<Text>();
  Frames(5);
  EXPECT_NEAR(sprite->color.a, 0.5f, 1e-4);
  EXPECT_NEAR(text->color.a, 0.5f, 1e-4);
  Frames(10);
  EXPECT_NEAR(sprite->color.a, 0.0f, 1e-6);
  EXPECT_NEAR(text->color.a, 0.0f, 1e-6);
}

}  // namespace
