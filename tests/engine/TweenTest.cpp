// Tweens: timing in game and real time, delay, eases, and kill without completing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Runs tweens on one object in a real world and reads its scale or a call counter after a counted
// number of frames. Each frame lasts 0.01 s of real time, so frame counts translate directly into
// seconds: 20 frames are 0.2 s. The world scales that time for scale tweens, while delayed calls
// keep counting it unscaled. Curve shapes are checked apart, without a world.
class TweenTest : public ::testing::Test {
 protected:
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  Transform* target = world.CreateGameObject("t")->transform();
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(0.01);
  }
};

TEST(Ease, CurvesHitTheirKnownPoints) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},     {Ease::OutQuad, 0.5f, 0.75f},  {Ease::OutQuad, 1, 1},
      {Ease::InOutSine, 0.5f, 0.5f},  {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::OutBack, 0, 0},          {Ease::OutBack, 1, 1},
  };
  // OutQuad at half time gives 1 - 0.5 * 0.5 = 0.75, and InOutSine at a quarter gives (1 - cos
  // 45°) / 2 = 0.1464.
  for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5) << static_cast<int>(c.ease) << " " << c.t;
  // OutBack overshoots its target before settling; more overshoot goes further.
  float peak = 0, peakStrong = 0;
  for (int i = 0; i <= 100; ++i) {
    peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.0f));
    peakStrong = std::max(peakStrong, Evaluate(Ease::OutBack, i / 100.0f, 3.0f));
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_GT(peakStrong, peak);
}

TEST_F(TweenTest, ScaleReachesTargetAfterDelayPlusDuration) {
  int completed = 0;
  world.tweens().ScaleTo(target, 2.0f, 0.5f).SetDelay(0.2f).SetEase(Ease::Linear).OnComplete([&completed] { ++completed; });
  Frames(20);  // 0.2 s: the delay only
  EXPECT_FLOAT_EQ(target->localScale().x, 1);
  Frames(25);  // half way
  // 45 frames less the 0.2 s delay leave 0.25 s of 0.5 s, so 1.5. One frame adds 0.02, which the
  // tolerance covers.
  EXPECT_NEAR(target->localScale().x, 1.5f, 0.03f);
  // 71 frames are 0.71 s, one more than delay plus duration needs, so summed rounding cannot leave
  // the tween unfinished.
  Frames(26);
  EXPECT_FLOAT_EQ(target->localScale().x, 2);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndScaledTimeSlowsIt) {
  world.time().timeScale = 0.5f;
  world.tweens().ScaleTo(target, 3.0f, 1.0f);
  Frames(100);  // 0.5 s of game time
  EXPECT_NEAR(target->localScale().x, 1 + 2 * 0.75f, 0.02f);
}

TEST_F(TweenTest, DelayedCallCountsRealTime) {
  world.time().timeScale = 0.1f;
  int calls = 0;
  world.tweens().DelayedCall(0.3f, [&calls] { ++calls; });
  Frames(29);
  EXPECT_EQ(calls, 0);
  // 31 frames are 0.31 s of real time but 0.031 s of game time, so a scaled delay would still be
  // waiting.
  Frames(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, KillStopsWithoutCompleting) {
  int completed = 0;
  TweenHandle h = world.tweens().ScaleTo(target, 2.0f, 1.0f).OnComplete([&completed] { ++completed; });
  Frames(10);
  float midway = target->localScale().x;
  world.tweens().Kill(h);
  Frames(200);
  EXPECT_FLOAT_EQ(target->localScale().x, midway);
  EXPECT_EQ(completed, 0);
  EXPECT_FALSE(world.tweens().IsActive(h));
  // Killing every tween on a target, as a bounce restarting itself does.
  world.tweens().ScaleTo(target, 5.0f, 1.0f);
  world.tweens().ScaleTo(target, 6.0f, 1.0f);
  EXPECT_EQ(world.tweens().KillTarget(target), 2);
  EXPECT_EQ(world.tweens().ActiveCount(), 0);
}

TEST_F(TweenTest, TweenOfADestroyedObjectEndsQuietly) {
  GameObject* go = world.CreateGameObject("gone");
  TweenHandle h = world.tweens().ScaleTo(go->transform(), 2.0f, 1.0f);
  world.DestroyImmediate(go);
  Frames(2);
  EXPECT_FALSE(world.tweens().IsActive(h));
}

}  // namespace
