// The character's bounce, the effect players and the background, in the real game scene.
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "game/GameFixture.h"
#include "kav/Rho2_ZKEffectManagement.h"
#include "game/ZPTBackground.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTGameController.h"
#include "game/ZPTPlayer.h"
#include "game/ZPTPlayerManagement.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVTextParticles.h"

namespace {

using VisualsTest = GameFixture;

// Counts the objects called `name` that are active in the hierarchy and carry a
// KAVPoolingGameItem. An effect that has been returned no longer counts once it is inactive, so a
// drop to 0 is how the tests below see that every clone went back. A same-named object without the
// pooling component is left out.
int ActiveClonesOf(engine::World& w, const std::string& name) {
  int n = 0;
  for (engine::GameObject* go : w.AllObjects())
    if (go->name == name && go->activeInHierarchy() && go->GetComponent<KAVPoolingGameItem>()) ++n;
  return n;
}

TEST_F(VisualsTest, BounceRestartsFromTheSquashOnEveryTap) {
  PastLoadingScreen();
  ZPTPlayer* player = ZPTGameController::Instance(world())->playerManagement->player.get();
  engine::Transform* body = player->scaleObject->transform();
  Tap();
  Frames(2);
  float rising = body->localScale().x;
  // The scale must have left 0.8 by now, or the comparison after the second tap would prove
  // nothing.
  EXPECT_GT(rising, 0.8f);
  Tap();  // 0.05 s after the first: the pending settle is cancelled, the squash starts again
  EXPECT_LT(body->localScale().x, rising);
  // It never settles in between: it grows to 1.2 and only then settles at 1.
  float peak = 0;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    peak = std::max(peak, body->localScale().x);
  }
  // The scale is sampled once a frame, so the highest sample can fall just short of the true top;
  // hence the tolerance.
  EXPECT_NEAR(peak, 1.2f, 0.02f);
  EXPECT_FLOAT_EQ(body->localScale().x, 1.0f);
}

TEST_F(VisualsTest, EveryEffectOfTheNameIsPlayedAndReturned) {
  Frames(1);
  ZPTEffectManagement& effects = *ZPTEffectManagement::Instance(world());
  // push_back copes with an argument taken from the same vector, even when it has to reallocate.
  effects.effects.push_back(effects.effects.front());  // two entries named CFXR3
  effects.ShowEffect("CFXR3", {1, 2, 0});
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 2);
  effects.ShowEffect("nothing", {0, 0, 0});
  // An unknown name starts nothing and leaves the two running clones alone.
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 2);
  Seconds(0.55);
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 0);
}

TEST_F(VisualsTest, ToolkitEffectPlayerPlaysTheFirstAndSkinVariants) {
  Frames(1);
  Rho2_ZKEffectManagement& fx = *Rho2_ZKEffectManagement::Instance(world());
  fx.effects.push_back(fx.effects.front());  // a second CFXR3: only the first plays
  fx.ShowEffect("CFXR3", {0, 0, 0}, engine::Vec3(3));
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 1);
  fx.ShowEffectBasedOnSkin(1, "CFXR3", {0, 0, 0}, engine::Vec3(1));  // no CFXR3_skin entry: nothing
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 1);
  // Both entries share one object, so clones started through either are counted under the name
  // CFXR3.
  fx.effects.push_back({"CFXR3_skin", fx.effects.front().obj});
  fx.ShowEffectBasedOnSkin(1, "CFXR3", {0, 0, 0}, engine::Vec3(1));
  fx.ShowEffectBasedOnSkin(0, "CFXR3", {0, 0, 0}, engine::Vec3(1));
  // One clone from the first ShowEffect plus one from each of the two skin calls, for skin 1 and
  // skin 0.
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 3);
  fx.ShowEffectPoint(25, {0, 1, 0});
  ASSERT_EQ(KAVTextParticles::Instance(world())->particles().size(), 1u);
  EXPECT_EQ(KAVTextParticles::Instance(world())->particles()[0].text, "+25");
  Seconds(1.05);
  EXPECT_EQ(ActiveClonesOf(world(), "CFXR3"), 0);
  EXPECT_TRUE(KAVTextParticles::Instance(world())->particles().empty());
}

TEST_F(VisualsTest, BackgroundSwapsAtTheTopMultiplier) {
  Frames(1);
  engine::GameObject* bg = world().Find("Background");
  auto* background = bg->GetComponent<ZPTBackground>();
  // Reads the sprite afresh on each call, so every check sees the current picture.
  auto shown = [&] { return background->spriteRenderer->sprite->name; };
  EXPECT_EQ(shown(), "bg_normal");
  ZPTGameController::Instance(world())->currentSpeed = 0.9f;
  Frames(1);
  EXPECT_EQ(shown(), "bg_battle");
  ZPTGameController::Instance(world())->currentSpeed = 0.6f;
  Frames(1);
  EXPECT_EQ(shown(), "bg_normal");
  background->sprites.resize(1);  // with a single picture the background never changes
  // Calls the handler directly, so the unchanged picture comes from the short list and not from an
  // unchanged speed.
  background->OnXClaim(4);
  EXPECT_EQ(shown(), "bg_normal");
}

TEST_F(VisualsTest, SelectedSkinOutsideTheListFallsBackToTheFirst) {
  host.reset();
  // Written while no game is running, so the run begun by Start sees 40 from its first lookup.
  memory.SetInt("ZPTSelectedSkin", 40);
  Start();
  Frames(1);
  ZPTPlayer* player = ZPTGameController::Instance(world())->playerManagement->player.get();
  EXPECT_EQ(player->spriteRenderer->sprite->name, "level_1_0");
  EXPECT_EQ(log.CountContaining("Selected skin 40 is outside the skin list"), 1);  // not once per lookup
}

}  // namespace
