// Tests for the toolkit's base components: KAVMono's destroy event and delayed actions, and the
// KAVSingletonMB lookup that finds or makes the one instance.
#include "kav/KAVMono.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "kav/KAVSingletonMB.h"

namespace {

// Steps a small world frame by frame to pin down when things happen: delayed actions run inside
// RunFrame, and Destroy waits for the end of a frame while DestroyImmediate acts within the call.
// The singleton tests use a component of their own, Director, and follow which instance the lookup
// returns as objects are added, switched off and destroyed. They count the world's objects to tell
// an instance that was found from one that was made.
class KAVMonoTest : public ::testing::Test {
 protected:
  // Declared before the world, which keeps a pointer to it, and so destroyed after it.
  engine::MemoryPreferenceStore prefs;
  engine::World world{engine::WorldConfig{&prefs}};
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
  }
  KAVMono* MakeMono(const char* name = "mono") { return world.CreateGameObject(name)->AddComponent<KAVMono>(); }
};

TEST_F(KAVMonoTest, DoItAfterZeroRunsOnTheNextRoutineStepNotAtOnce) {
  KAVMono* mono = MakeMono();
  int calls = 0;
  // Even with no delay the action does not run inside the call, so a caller can finish its own
  // work first. It then runs once and is not repeated.
  mono->DoItAfter(0, [&calls] { ++calls; });
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  Frames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(KAVMonoTest, DoItAfterOneSecondFiresOnTheSixtiethFrameAtSixtyFps) {
  KAVMono* mono = MakeMono();
  int calls = 0;
  double firedAt = -1;
  mono->DoItAfter(1, [&] {
    ++calls;
    firedAt = world.time().time;
  });
  // 59 frames make 0.983 seconds. The action is due on frame 60 even if sixty additions of 1/60 do
  // not sum to exactly 1.
  Frames(59);
  EXPECT_EQ(calls, 0);
  Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(firedAt, 1.0, 1e-6);
}

TEST_F(KAVMonoTest, DoItAfterFollowsGameTimeNotRealTime) {
  KAVMono* mono = MakeMono();
  int calls = 0;
  world.time().timeScale = 0.5f;
  mono->DoItAfter(1, [&calls] { ++calls; });
  Frames(60);  // one real second, half a game second
  EXPECT_EQ(calls, 0);
  // 120 frames at half speed make one game second, which is what the wait counts.
  Frames(60);
  EXPECT_EQ(calls, 1);
}

TEST_F(KAVMonoTest, DeactivatingBeforeTheWaitEndsCancelsTheAction) {
  KAVMono* mono = MakeMono();
  int calls = 0;
  mono->DoItAfter(1, [&calls] { ++calls; });
  // Half of the wait has passed. The 120 frames after reactivation are far more than the other
  // half, so a wait that was only paused would fire.
  Frames(30);
  mono->gameObject()->SetActive(false);
  Frames(60);
  mono->gameObject()->SetActive(true);
  Frames(120);
  EXPECT_EQ(calls, 0);
  // The routine itself is gone from the world, not just kept from calling the action.
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(KAVMonoTest, DestroyEventRunsHandlersInOrderWhenDestroyed) {
  struct Case {
    const char* what;
    bool destroyObject;  // else only the component
    bool deferred;
  };
  const Case cases[] = {
      {"object, end of frame", true, true},
      {"object, at once", true, false},
      {"component, at once", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KAVMono* mono = MakeMono();
    engine::GameObject* go = mono->gameObject();
    std::vector<int> order;
    mono->destroyEvent += [&order] { order.push_back(1); };
    mono->destroyEvent += [&order] { order.push_back(2); };
    // The cast gives both branches of the conditional a common type, since a GameObject pointer
    // and a KAVMono pointer do not convert to each other.
    engine::Object* target = c.destroyObject ? static_cast<engine::Object*>(go) : mono;
    if (c.deferred) {
      world.Destroy(target);
      // Destroy only schedules the object, so the handlers have not run yet; they run during the
      // next frame.
      EXPECT_TRUE(order.empty());
      Frames(1);
    } else {
      world.DestroyImmediate(target);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Destroying the component alone leaves its object behind, so it is removed before the next
    // case.
    if (!c.destroyObject) world.DestroyImmediate(go);
  }
}

// ---------------------------------------------------------------- KAVSingletonMB

class Director : public KAVSingletonMB<Director> {
  ENGINE_COMPONENT(Director, KAVSingletonMB<Director>)
};

TEST_F(KAVMonoTest, SingletonIsMadeOnceOnAnUnnamedObjectWhenNoneExists) {
  const size_t before = world.ObjectCount();
  Director* d = Director::Instance(world);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(world.ObjectCount(), before + 1);
  EXPECT_EQ(d->gameObject()->name, "");
  EXPECT_TRUE(d->gameObject()->activeInHierarchy());
  EXPECT_EQ(Director::Instance(world), d);
  // The second lookup returned the instance made by the first, so the count has not grown again.
  EXPECT_EQ(world.ObjectCount(), before + 1);
}

TEST_F(KAVMonoTest, SingletonLaterInstanceReplacesEarlierAndAnActiveOneIsFoundAgain) {
  Director* first = world.CreateGameObject("first")->AddComponent<Director>();
  EXPECT_EQ(Director::Instance(world), first);
  Director* second = world.CreateGameObject("second")->AddComponent<Director>();
  // A newer instance takes over as soon as it is added, with no frame in between, and the older
  // one is left alive.
  EXPECT_EQ(Director::Instance(world), second);
  EXPECT_TRUE(first->IsAlive());

  // The current one is gone: the remaining active one is found, nothing new is made.
  world.DestroyImmediate(second->gameObject());
  const size_t count = world.ObjectCount();
  EXPECT_EQ(Director::Instance(world), first);
  EXPECT_EQ(world.ObjectCount(), count);

  // An inactive one is not found.
  first->gameObject()->SetActive(false);
  world.CreateGameObject("other")->AddComponent<Director>();
  // \"other\" became the current instance when it was added. Destroying it leaves just the
  // inactive first, so the next lookup has to make a new one on an unnamed object.
  world.DestroyImmediate(Director::Instance(world)->gameObject());
  Director* made = Director::Instance(world);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, first);
  EXPECT_EQ(made->gameObject()->name, "");
}

TEST_F(KAVMonoTest, SingletonIsMadeOncePerWorld) {
  Director* here = Director::Instance(world);
  // Both worlds are alive at once and share a store, so an instance kept per process instead of
  // per world would show up here.
  engine::World other{engine::WorldConfig{&prefs}};
  Director* there = Director::Instance(other);
  ASSERT_NE(there, nullptr);
  EXPECT_NE(there, here);
  EXPECT_EQ(&there->world(), &other);
  // Making an instance in the other world has not displaced this world's own.
  EXPECT_EQ(Director::Instance(world), here);
  EXPECT_EQ(Director::Instance(other), there);
}

}  // namespace
