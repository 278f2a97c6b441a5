// The world's instance table: each manager type declares once how its one instance is kept, and
// the world fills and clears the slot as components are created and destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

// One manager type per rule. Each notes, in its Awake, whether the world already handed it the
// slot: the slot is set before Awake, so a manager may rely on it there.
template <InstanceRule R>
class Manager : public Component {
 public:
  static const TypeInfo& StaticType() {
    static const TypeInfo info = MakeTypeInfo<Manager>(Name(), &Component::StaticType());
    return info;
  }
  const TypeInfo& GetType() const override { return StaticType(); }
  using Self = Manager;
  static constexpr InstanceRule kInstanceRule = R;
  using InstanceOwner = Manager;
  static Manager* Instance(World& world) { return static_cast<Manager*>(InstanceOf(world, StaticType())); }

  bool instanceAtAwake = false;
  void Awake() override { instanceAtAwake = Instance(world()) == this; }

 private:
  static const char* Name() {
    switch (R) {
      case InstanceRule::FirstWins: return "FirstWinsManager";
      case InstanceRule::LastWins: return "LastWinsManager";
      case InstanceRule::FirstWinsDestroyLater: return "FirstWinsDestroyLaterManager";
      case InstanceRule::LastWinsDestroyEarlier: return "LastWinsDestroyEarlierManager";
      default: return "OnDemandManager";
    }
  }
};

class Pool : public Component {
  ENGINE_COMPONENT(Pool, Component)
  ENGINE_INSTANCE(FirstWins)
};
// Fills the slot of the class above it.
class GamePool : public Pool {
  ENGINE_COMPONENT(GamePool, Pool)
};
class Plain : public Component {
  ENGINE_COMPONENT(Plain, Component)
};

class InstancesTest : public ::testing::Test {
 protected:
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  template <class T>
  T* Make(const char* name) {
    return world.CreateGameObject(name)->AddComponent<T>();
  }
};

// After a first and a second component of the type: which one is the instance, and which are
// still alive at the end of the frame.
template <InstanceRule R>
void CheckRule(World& world, bool secondIsInstance, bool firstAlive, bool secondAlive, bool secondObjectAlive) {
  SCOPED_TRACE(Manager<R>::StaticType().name);
  using M = Manager<R>;
  if (R != InstanceRule::OnDemand) {
    EXPECT_EQ(M::Instance(world), nullptr);
  }
  Ref<M> first = world.CreateGameObject("first")->AddComponent<M>();
  EXPECT_TRUE(first->instanceAtAwake);
  Ref<GameObject> secondObject = world.CreateGameObject("second");
  Ref<M> second = secondObject->AddComponent<M>();
  EXPECT_EQ(second->instanceAtAwake, secondIsInstance);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(bool(first), firstAlive);
  EXPECT_EQ(bool(second), secondAlive);
  EXPECT_EQ(bool(secondObject), secondObjectAlive);
  EXPECT_EQ(M::Instance(world), secondIsInstance ? second.get() : first.get());
}

TEST_F(InstancesTest, EachRuleKeepsItsInstanceAndDealsWithALaterOne) {
  CheckRule<InstanceRule::FirstWins>(world, false, true, true, true);
  CheckRule<InstanceRule::LastWins>(world, true, true, true, true);
  CheckRule<InstanceRule::FirstWinsDestroyLater>(world, false, true, false, false);
  CheckRule<InstanceRule::LastWinsDestroyEarlier>(world, true, false, true, true);
  CheckRule<InstanceRule::OnDemand>(world, true, true, true, true);
}

TEST_F(InstancesTest, TheSlotIsClearedWhenItsComponentIsDestroyedAndNotBefore) {
  using M = Manager<InstanceRule::FirstWins>;
  M* first = Make<M>("first");
  world.Destroy(Make<M>("second")->gameObject());
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(M::Instance(world), first) << "destroying another one leaves the slot alone";

  world.Destroy(first);  // the component only: its object stays
  EXPECT_EQ(M::Instance(world), first) << "a deferred destroy keeps it until the end of the frame";
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(M::Instance(world), nullptr);
  M* third = Make<M>("third");
  EXPECT_EQ(M::Instance(world), third) << "with the slot empty the next one is first again";

  // Made on an inactive object, a component is created (and claims the slot) when first activated.
  world.DestroyImmediate(third->gameObject());
  GameObject* dormant = world.CreateGameObject("dormant");
  dormant->SetActive(false);
  M* late = dormant->AddComponent<M>();
  EXPECT_EQ(M::Instance(world), nullptr);
  dormant->SetActive(true);
  EXPECT_EQ(M::Instance(world), late);
}

TEST_F(InstancesTest, ASubclassFillsTheSlotOfTheClassThatDeclaresTheRule) {
  GamePool* game = Make<GamePool>("game");
  EXPECT_EQ(Pool::Instance(world), game);
  EXPECT_EQ(world.Instance<GamePool>(), game);
  world.DestroyImmediate(game->gameObject());
  Pool* plain = Make<Pool>("plain");
  EXPECT_EQ(Pool::Instance(world), plain);
  EXPECT_EQ(world.Instance<GamePool>(), nullptr) << "the instance is not a GamePool";

  CapturingLogSink log;
  ScopedLogSink scoped(&log);
  EXPECT_EQ(world.Instance<Plain>(), nullptr);
  EXPECT_EQ(log.CountContaining("Plain declares no instance rule"), 1);
}

TEST_F(InstancesTest, OnDemandFindsAnActiveOneBeforeMakingOne) {
  using M = Manager<InstanceRule::OnDemand>;
  M* older = Make<M>("older");
  M* newer = Make<M>("newer");
  world.DestroyImmediate(newer->gameObject());
  const size_t objects = world.ObjectCount();
  EXPECT_EQ(M::Instance(world), older);
  EXPECT_EQ(world.ObjectCount(), objects);

  older->gameObject()->SetActive(false);
  world.DestroyImmediate(older->gameObject());
  M* made = M::Instance(world);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name, "");
  EXPECT_EQ(M::Instance(world), made);
  EXPECT_EQ(world.ObjectCount(), objects);
}

TEST_F(InstancesTest, TwoWorldsKeepTheirOwnInstances) {
  World other{WorldConfig{&prefs}};
  Pool* here = Make<Pool>("pool");
  EXPECT_EQ(Pool::Instance(other), nullptr);
  Pool* there = other.CreateGameObject("pool")->AddComponent<Pool>();
  EXPECT_EQ(Pool::Instance(world), here);
  EXPECT_EQ(Pool::Instance(other), there);
  using Gate = Manager<InstanceRule::LastWinsDestroyEarlier>;
  Ref<Gate> gateHere = Make<Gate>("gate");
  Gate* gateThere = other.CreateGameObject("gate")->AddComponent<Gate>();
  world.RunFrame(1.0 / 60);
  other.RunFrame(1.0 / 60);
  EXPECT_TRUE(gateHere) << "a manager of another world is never replaced";
  EXPECT_EQ(Gate::Instance(world), gateHere.get());
  EXPECT_EQ(Gate::Instance(other), gateThere);
}

}  // namespace
