// Both scrolling families after known frames: texture offsets of YMOBackgroundMove, the mesh
// fraction KAVBackgroundSpriteMeshMove hands its sprite mesh, and the travel of an object with
// YMOObjectBackgroundMove, each driven by its family's root speed or its own.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "kav/KAVBackgroundController.h"
#include "kav/KAVBackgroundSpriteMeshMove.h"
#include "kav/YMOBackgroundControl.h"
#include "kav/YMOBackgroundMove.h"
#include "kav/YMOObjectBackgroundMove.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kStep = static_cast<float>(kFrame) / 0.016f;  // the per-frame factor at 60 fps

class ScrollingBackgroundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = std::make_unique<World>(WorldConfig{&prefs});
    sprite.address = "layer";
    sprite.width = 400;  // 4 units wide
    sprite.height = 100;
    camera = world->CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0, 0, -10});
    camera->AddComponent<Camera>();
  }
  // A component of type T on a new object, its fields set by `set` before its creation step.
  template <class T, class Set>
  T* Make(const char* name, Set&& set, Vec3 at = {}) {
    GameObject* go = world->CreateGameObject(name);
    go->SetActive(false);
    go->transform()->SetPosition(at);
    T* c = go->template AddComponent<T>();
    set(go, c);
    go->SetActive(true);
    return c;
  }
  YMOBackgroundMove* Texture(float far, bool stopped = false, bool doubled = false) {
    return Make<YMOBackgroundMove>("bg", [&](GameObject* go, YMOBackgroundMove* m) {
      go->AddComponent<SpriteRenderer>()->sprite = &sprite;
      go->transform()->SetLocalScale({2, 1, 1});  // 8 units wide
      m->far = far;
      m->isStop = stopped;
      m->isDoubleSizeMatereial = doubled;
    });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->RunFrame(kFrame);
  }

  MemoryPreferenceStore prefs;
  std::unique_ptr<World> world;
  Sprite sprite;
  GameObject* camera = nullptr;
};

TEST_F(ScrollingBackgroundsTest, TextureBackgroundsScrollByTheRootSpeedScaledByDepthOverTheirWidth) {
  Make<YMOBackgroundControl>("root", [](GameObject*, YMOBackgroundControl* c) { c->isRootBgController = true; });
  YMOBackgroundMove* near = Texture(0);
  YMOBackgroundMove* far = Texture(500);
  YMOBackgroundMove* still = Texture(1000);
  YMOBackgroundMove* doubled = Texture(0, false, true);
  YMOBackgroundMove* stopped = Texture(0, true);
  auto* shared = near->spriteRenderer->sharedMaterials.front();
  Frames(10);
  const float tx = 10 * 0.1f * kStep;
  EXPECT_NEAR(near->tx, tx, 1e-4);
  EXPECT_NEAR(0.1f * kStep, 0.104f, 1e-3) << "about 0.104 a frame at 60 fps";
  EXPECT_NEAR(near->material->GetTextureOffset("_MainTex").x, tx / 8, 1e-5);
  EXPECT_NEAR(far->material->GetTextureOffset("_MainTex").x, 0.5f * tx / 8, 1e-5);
  EXPECT_EQ(still->material->GetTextureOffset("_MainTex").x, 0);
  EXPECT_NEAR(doubled->material->GetTextureOffset("_MainTex").x, tx / 4, 1e-5) << "half the width, twice the pace";
  EXPECT_EQ(stopped->material->GetTextureOffset("_MainTex").x, 0) << "stopped by default";
  EXPECT_EQ(near->scrollSpeed, 0.1f) << "takes the root's speed";
  EXPECT_NE(shared, far->spriteRenderer->sharedMaterials.front()) << "each background draws with its own copy";

  // The camera's x adds to the scroll, scaled by depth; without a root each uses its own speed.
  camera->transform()->SetPosition({4, 0, -10});
  world->DestroyImmediate(YMOBackgroundControl::control(*world)->gameObject());
  far->scrollSpeed = -0.2f;
  Frames(1);
  EXPECT_NEAR(far->tx, tx - 0.2f * kStep, 1e-4);
  EXPECT_NEAR(far->offset, 0.5f * (far->tx + 4) / 8, 1e-5);
}

TEST_F(ScrollingBackgroundsTest, MeshBackgroundsHandTheirSpriteMeshTheScrollInSpriteWidths) {
  auto* root = Make<KAVBackgroundController>("root", [](GameObject*, KAVBackgroundController* c) {
    c->isRootBgController = true;
    c->speed = {0.2f, 0, 0};
  });
  // A second controller that is not the root: a mover linked to it still reads the root.
  auto* other = Make<KAVBackgroundController>("other", [](GameObject*, KAVBackgroundController* c) { c->speed = {9, 0, 0}; });
  auto mover = [&](float far, KAVBackgroundController* link) {
    return Make<KAVBackgroundSpriteMeshMove>("mesh", [&](GameObject* go, KAVBackgroundSpriteMeshMove* m) {
      go->AddComponent<KAVSpriteMeshOffset>()->size = 4;
      m->control = link;
      m->far = far;
      m->scrollSpeed = 0.05f;
      m->isStop = false;
    });
  };
  KAVBackgroundSpriteMeshMove* linked = mover(250, other);
  KAVBackgroundSpriteMeshMove* unlinked = mover(0, nullptr);
  Frames(6);
  EXPECT_NEAR(linked->spriteRenderer->MeshOffsetY, 6 * 0.2f * kStep * 0.75f / 4, 1e-5);
  EXPECT_NEAR(unlinked->spriteRenderer->MeshOffsetY, 6 * 0.05f * kStep / 4, 1e-5) << "its own speed";
  // A destroyed root leaves a linked mover on its own speed (now the root's last).
  world->DestroyImmediate(root->gameObject());
  Frames(1);
  EXPECT_NEAR(linked->tx, 7 * 0.2f * kStep, 1e-4);
}

TEST_F(ScrollingBackgroundsTest, ATravellingObjectFreezesItsBackgroundsArrivesOnceAndStaysUntilHidden) {
  Make<YMOBackgroundControl>("root", [](GameObject*, YMOBackgroundControl* c) { c->isRootBgController = true; });
  YMOBackgroundMove* bg = Texture(0);
  auto* train = Make<YMOObjectBackgroundMove>("train", [&](GameObject*, YMOObjectBackgroundMove* m) {
    m->far = 0;
    m->bgMoves.push_back(bg);
  }, {5, 2, 1});
  int arrivals = 0;
  YMOObjectBackgroundMove* arrived = nullptr;
  // Toward -x at 0.1 * kStep a frame: from x 5 the target x 4.5 is crossed in frame 5.
  train->ShowBackgroundAtPosition({5, 2, 1}, {4.5f, 3, 1}, [&](YMOObjectBackgroundMove* m) {
    ++arrivals;
    arrived = m;
  });
  EXPECT_TRUE(bg->isStop) << "frozen while the object travels";
  Frames(4);
  EXPECT_EQ(arrivals, 0);
  EXPECT_NEAR(train->transform()->position().x, 5 - 4 * 0.1f * kStep, 1e-4);
  EXPECT_EQ(train->transform()->position().y, 2) << "keeps its creation height while travelling";
  Frames(1);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(arrived, train);
  EXPECT_EQ(train->transform()->position(), (Vec3{4.5f, 3, 1}));
  Frames(5);
  EXPECT_EQ(arrivals, 1) << "once per ShowBackgroundAtPosition";
  EXPECT_EQ(train->transform()->position(), (Vec3{4.5f, 3, 1})) << "parked at the target";
  EXPECT_EQ(bg->tx, 0) << "the frozen background did not move";

  train->HideBackground();
  EXPECT_FALSE(bg->isStop);
  EXPECT_FALSE(train->gameObject()->activeSelf());

  // A target on the side it moves away from is never reached.
  train->gameObject()->SetActive(true);
  arrivals = 0;
  train->ShowBackgroundAtPosition({4.5f, 2, 1}, {9, 2, 1}, [&](YMOObjectBackgroundMove*) { ++arrivals; });
  Frames(20);
  EXPECT_EQ(arrivals, 0);
  EXPECT_LT(train->transform()->position().x, 4.5f);
}

TEST_F(ScrollingBackgroundsTest, AnObjectAtDepthThousandStaysAtItsCreationPlaceWhenShown) {
  Make<YMOBackgroundControl>("root", [](GameObject*, YMOBackgroundControl* c) { c->isRootBgController = true; });
  auto* still = Make<YMOObjectBackgroundMove>("still", [](GameObject*, YMOObjectBackgroundMove* m) { m->far = 1000; },
                                               {3, 1, 0});
  still->transform()->SetPosition({7, 1, 0});
  still->ShowBackgroundAtPosition({7, 1, 0}, {-50, 1, 0}, {});
  Frames(3);
  EXPECT_FALSE(std::isnan(still->tx));
  EXPECT_EQ(still->transform()->position(), (Vec3{3, 1, 0}));
}

// After days open the scroll still moves: the offsets stay within one repeat, where a float
// still resolves a frame's step, instead of growing until a step no longer changes them.
TEST_F(ScrollingBackgroundsTest, BackgroundsStillScrollAfterDaysOpen) {
  Make<YMOBackgroundControl>("root", [](GameObject*, YMOBackgroundControl* c) { c->isRootBgController = true; });
  auto* meshRoot = Make<KAVBackgroundController>(
      "meshRoot", [](GameObject*, KAVBackgroundController* c) { c->isRootBgController = true; });
  YMOBackgroundMove* texture = Texture(1);
  auto* mesh = Make<KAVBackgroundSpriteMeshMove>("mesh", [&](GameObject* go, KAVBackgroundSpriteMeshMove* m) {
    go->AddComponent<KAVSpriteMeshOffset>()->size = 4;
    m->control = meshRoot;
    m->isStop = false;
  });
  // Five days in one frame (the step is the same sum as five days of frames), then 60 fps.
  world->time().maximumDeltaTime = 1e7f;
  world->RunFrame(5 * 86400.0);
  for (int frame = 0; frame < 120; ++frame) {
    const float before[] = {texture->material->GetTextureOffset("_MainTex").x, mesh->spriteRenderer->MeshOffsetY};
    world->RunFrame(kFrame);
    const float after[] = {texture->material->GetTextureOffset("_MainTex").x, mesh->spriteRenderer->MeshOffsetY};
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(std::to_string(i) + " at frame " + std::to_string(frame));
      EXPECT_LT(std::fabs(after[i]), 1) << "within one repeat";
      // One frame's step, or that step less a whole repeat where the picture wraps.
      const float step = after[i] - before[i];
      const float expected = 0.999f * 0.1f * kStep / (i == 0 ? 8 : 4);
      EXPECT_TRUE(std::fabs(step - expected) < 1e-4 || std::fabs(step - expected + 1) < 1e-4) << step;
    }
  }
}

// A texture background's material copy goes with it: opening and closing one a thousand times
// keeps the world's assets as they were, and an object still drawing with a copy that goes
// (a clone not awake yet) draws with the material the copy was made from.
TEST_F(ScrollingBackgroundsTest, AMaterialCopyGoesWithItsBackground) {
  Material backdrop;
  backdrop.kind = AssetKind::Material;
  const Material* original = world->resources().CopyMaterial(backdrop);
  const size_t assets = world->resources().AssetCount();
  for (int i = 0; i < 1000; ++i) {
    YMOBackgroundMove* bg = Make<YMOBackgroundMove>("bg", [&](GameObject* go, YMOBackgroundMove*) {
      go->AddComponent<SpriteRenderer>()->sprite = &sprite;
      go->GetComponent<SpriteRenderer>()->sharedMaterials = {original};
    });
    world->Destroy(bg->gameObject());
    world->RunFrame(kFrame);
  }
  EXPECT_EQ(world->resources().AssetCount(), assets);

  // (No sprite: a clone names its assets by address, and this one is no resource.)
  YMOBackgroundMove* bg = Make<YMOBackgroundMove>("bg", [&](GameObject* go, YMOBackgroundMove*) {
    go->AddComponent<SpriteRenderer>()->sharedMaterials = {original};
  });
  GameObject* shelf = world->CreateGameObject("shelf");
  shelf->SetActive(false);
  GameObject* clone = world->Instantiate(bg->gameObject(), shelf->transform());
  ASSERT_EQ(clone->GetComponent<SpriteRenderer>()->sharedMaterials.front(), bg->material);
  world->DestroyImmediate(bg->gameObject());
  EXPECT_EQ(clone->GetComponent<SpriteRenderer>()->sharedMaterials.front(), original);
  shelf->SetActive(true);
  EXPECT_NE(clone->GetComponent<YMOBackgroundMove>()->material, nullptr);
  world->DestroyImmediate(shelf);
  EXPECT_EQ(world->resources().AssetCount(), assets);
}

}  // namespace
