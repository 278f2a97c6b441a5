// The engine by example: objects, components and the order of their lifecycle steps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Records every lifecycle step it receives, as "<name>.<step>", into a shared journal.
std::vector<std::string>* g_journal = nullptr;

class Recorder : public Component {
  ENGINE_COMPONENT(Recorder, Component)
 public:
  std::string label = "r";
  int updates = 0;
  void Note(const char* step) {
    if (g_journal) g_journal->push_back(label + "." + step);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Fields(FieldVisitor& v) override { v("label", label); }
};

class Ticker : public Component {
  ENGINE_COMPONENT(Ticker, Component)
 public:
  int steps = 0;
  bool finished = false;
  Routine Count(int n) {
    for (int i = 0; i < n; ++i) {
      co_await NextFrame();
      ++steps;
    }
    finished = true;
  }
  Routine AfterSeconds(float s) {
    co_await WaitSeconds(s);
    finished = true;
  }
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { g_journal = &journal; }
  void TearDown() override { g_journal = nullptr; }
  std::vector<std::string> journal;
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.RunFrame(dt);
  }
};

TEST_F(WorldTest, ComponentLifecycleRunsInOrder) {
  GameObject* go = world.CreateGameObject("hero");
  auto* r = go->AddComponent<Recorder>();
  // Awake and OnEnable run as the component is added to an active object; Start waits.
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
  journal.clear();
  go->SetActive(false);
  Frames(1);
  go->SetActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.OnDisable", "r.OnEnable"}));
  journal.clear();
  Ref<Recorder> ref = r;
  world.Destroy(go);
  EXPECT_TRUE(ref);  // destroy is deferred to the end of the frame
  EXPECT_EQ(world.Find("hero"), nullptr) << "but a find no longer sees it";
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(WorldTest, InactiveObjectAwakensOnFirstActivation) {
  GameObject* go = world.CreateGameObject("sleeper");
  go->SetActive(false);
  go->AddComponent<Recorder>();
  Frames(2);
  EXPECT_TRUE(journal.empty());
  go->SetActive(true);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

// An Awake that deactivates its own object ends the activation there: the object's components
// get no OnEnable, Start or Update, and those after it do not wake.
TEST_F(WorldTest, AnAwakeThatDeactivatesItsObjectEndsTheActivation) {
  class Retreater : public Recorder {
    ENGINE_COMPONENT(Retreater, Recorder)
   public:
    void Awake() override {
      Recorder::Awake();
      gameObject()->SetActive(false);
    }
  };
  GameObject* go = world.CreateGameObject("shy");
  go->SetActive(false);
  go->AddComponent<Retreater>()->label = "a";
  go->AddComponent<Recorder>()->label = "b";
  go->SetActive(true);
  Frames(2);
  EXPECT_EQ(journal, std::vector<std::string>{"a.Awake"});
}

// A component made during a frame, from posted work (before the fixed steps) or from an Update
// (before LateUpdate), has its Start before any other step.
TEST_F(WorldTest, AComponentMadeDuringAFrameStartsBeforeItsOtherSteps) {
  class StepNoter : public Component {
    ENGINE_COMPONENT(StepNoter, Component)
   public:
    std::string label;
    void Note(const char* step) { g_journal->push_back(label + "." + step); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
  };
  class MakerInUpdate : public Component {
    ENGINE_COMPONENT(MakerInUpdate, Component)
   public:
    bool made = false;
    void Update() override {
      if (std::exchange(made, true)) return;
      gameObject()->AddComponent<StepNoter>()->label = "made";
    }
  };
  world.CreateGameObject("maker")->AddComponent<MakerInUpdate>();
  world.dispatcher().Post([this] { world.CreateGameObject("p")->AddComponent<StepNoter>()->label = "posted"; });
  Frames(2, 0.02);  // one fixed step a frame
  EXPECT_EQ(journal, (std::vector<std::string>{"posted.Start", "posted.Update", "posted.LateUpdate",
                                               "posted.FixedUpdate", "made.Start", "posted.Update", "made.Update",
                                               "posted.LateUpdate", "made.LateUpdate"}));
}

// A destroy after a delay happens on the frame whose time reaches it, also when the frames add up
// to the delay exactly.
TEST_F(WorldTest, ADelayedDestroyHappensOnTheFrameThatReachesItsTime) {
  Ref<GameObject> brief = world.CreateGameObject("brief");
  world.Destroy(brief.get(), 0.1f);
  Frames(1, 0.1);
  EXPECT_FALSE(brief);
}

TEST_F(WorldTest, RoutinesResumeAfterUpdateAndEndWithDeactivation) {
  GameObject* go = world.CreateGameObject("t");
  auto* t = go->AddComponent<Ticker>();
  t->StartRoutine(t->Count(10));
  Frames(3);
  EXPECT_EQ(t->steps, 3);
  go->SetActive(false);
  go->SetActive(true);
  Frames(3);
  EXPECT_EQ(t->steps, 3);
  EXPECT_FALSE(t->finished);
  EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(WorldTest, RoutinesResumeAfterEveryUpdateOfTheFrame) {
  class Stepper : public Component {
    ENGINE_COMPONENT(Stepper, Component)
   public:
    void Update() override { g_journal->push_back("Update"); }
    void LateUpdate() override { g_journal->push_back("LateUpdate"); }
    Routine Loop() {
      for (;;) {
        co_await NextFrame();
        g_journal->push_back("Routine");
      }
    }
  };
  auto* s = world.CreateGameObject("s")->AddComponent<Stepper>();
  s->StartRoutine(s->Loop());
  Frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"Update", "Routine", "LateUpdate", "Update", "Routine", "LateUpdate"}));
}

TEST_F(WorldTest, WaitSecondsCountsGameTime) {
  GameObject* go = world.CreateGameObject("t");
  auto* t = go->AddComponent<Ticker>();
  t->StartRoutine(t->AfterSeconds(1.0f));
  Frames(59);
  EXPECT_FALSE(t->finished);
  Frames(1);
  EXPECT_TRUE(t->finished);
  // At half speed, the same wait takes twice as many frames.
  t->finished = false;
  world.time().timeScale = 0.5f;
  t->StartRoutine(t->AfterSeconds(1.0f));
  Frames(119);
  EXPECT_FALSE(t->finished);
  Frames(1);
  EXPECT_TRUE(t->finished);
}

TEST_F(WorldTest, WaitRealSecondsCountsRealTimeFromWhenItStarts) {
  class Waiter : public Component {
    ENGINE_COMPONENT(Waiter, Component)
   public:
    bool finished = false;
    Routine AfterRealSeconds(float s) {
      co_await WaitRealSeconds(s);
      finished = true;
    }
  };
  auto* w = world.CreateGameObject("w")->AddComponent<Waiter>();
  world.time().timeScale = 0;  // game time stands still, so it lags real time from here on
  Frames(60);
  w->StartRoutine(w->AfterRealSeconds(1.0f));
  Frames(59);
  EXPECT_FALSE(w->finished);
  Frames(1);
  EXPECT_TRUE(w->finished);
}

TEST_F(WorldTest, StoppedRoutineNeverResumes) {
  GameObject* go = world.CreateGameObject("t");
  auto* t = go->AddComponent<Ticker>();
  RoutineHandle h = t->StartRoutine(t->Count(5));
  Frames(2);
  t->StopRoutine(h);
  Frames(5);
  EXPECT_EQ(t->steps, 2);
}

// What a stopped routine holds in its frame (an idle hold, say) is let go at the stop, not when
// the world ends.
TEST_F(WorldTest, StoppingARoutineReleasesWhatItsFrameHolds) {
  class Holder : public Component {
    ENGINE_COMPONENT(Holder, Component)
   public:
    Routine Hold(std::shared_ptr<int> held) {
      co_await WaitSeconds(100);
      ++*held;
    }
  };
  auto* h = world.CreateGameObject("h")->AddComponent<Holder>();
  auto held = std::make_shared<int>(0);
  RoutineHandle r = h->StartRoutine(h->Hold(held));
  Frames(1);
  ASSERT_EQ(held.use_count(), 2);
  h->StopRoutine(r);
  EXPECT_EQ(held.use_count(), 1);
  Frames(1);
  EXPECT_EQ(*held, 0);
}

TEST_F(WorldTest, CloneRemapsReferencesInsideTheTree) {
  RegisterComponent<Recorder>();
  GameObject* root = world.CreateGameObject("root");
  GameObject* child = world.CreateGameObject("child", root->transform());
  GameObject* outside = world.CreateGameObject("outside");
  struct Holder : Component {
    ENGINE_COMPONENT(Holder, Component)
   public:
    Ref<GameObject> inner, outer;
    Ref<Transform> innerTransform;
    float speed = 1;
    void Fields(FieldVisitor& v) override {
      v("inner", inner);
      v("outer", outer);
      v("innerTransform", innerTransform);
      v("speed", speed);
    }
  };
  auto* h = root->AddComponent<Holder>();
  h->inner = child;
  h->outer = outside;
  h->innerTransform = child->transform();
  h->speed = 7;
  auto* copy = world.Instantiate(h);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->inner.get(), child);
  EXPECT_EQ(copy->inner.get(), copy->gameObject()->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(copy->innerTransform.get(), copy->inner->transform());
  EXPECT_EQ(copy->outer.get(), outside);
  EXPECT_EQ(copy->speed, 7);
}

// Outside a frame a destroyed object used to be freed at once, under the activation walk that
// still held it in its snapshot of the parent's children (the sanitizer build caught the read).
class SiblingDestroyer : public Component {
  ENGINE_COMPONENT(SiblingDestroyer, Component)
 public:
  GameObject* victim = nullptr;
  void Awake() override {
    if (victim) world().DestroyImmediate(victim);
  }
};

TEST_F(WorldTest, AHookThatDestroysWhatTheWalkHasYetToVisitIsSafeOutsideAFrame) {
  GameObject* parent = world.CreateGameObject("parent");
  parent->SetActive(false);
  GameObject* first = world.CreateGameObject("first", parent->transform());
  GameObject* second = world.CreateGameObject("second", parent->transform());
  second->AddComponent<Recorder>()->label = "second";
  first->AddComponent<SiblingDestroyer>()->victim = second;
  Ref<GameObject> watch = second;
  parent->SetActive(true);  // first's Awake destroys second before the walk reaches it
  EXPECT_FALSE(watch);
  EXPECT_EQ(parent->transform()->childCount(), 1);
  EXPECT_EQ(journal, std::vector<std::string>{});  // second never woke
}

TEST_F(WorldTest, DelegatesCompareByObjectAndMethod) {
  GameObject* go = world.CreateGameObject("x");
  auto* a = go->AddComponent<Recorder>();
  auto* b = go->AddComponent<Recorder>();
  a->label = "a";
  b->label = "b";
  Event<> e;
  e += Bind(static_cast<Component*>(a), &Component::Start);
  e += Bind(static_cast<Component*>(b), &Component::Start);
  e += Bind(static_cast<Component*>(a), &Component::Start);
  journal.clear();
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start", "a.Start"}));
  e -= Bind(static_cast<Component*>(a), &Component::Start);
  journal.clear();
  e.Invoke();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Start", "b.Start"}));
}

}  // namespace

namespace {

// Components leave the update lists in constant time (thousands on one object used to make a
// scene's teardown quadratic); what stays keeps its order, and a re-enabled one goes last.
TEST_F(WorldTest, UpdateOrderSurvivesManyDisablesAndDestroys) {
  GameObject* go = world.CreateGameObject("Many");
  std::vector<Recorder*> rs;
  for (int i = 0; i < 1000; ++i) {
    rs.push_back(go->AddComponent<Recorder>());
    rs.back()->label = std::to_string(i);
  }
  Frames(1);
  for (int i = 0; i < 1000; ++i)
    if (i % 3 != 0) rs[static_cast<size_t>(i)]->SetEnabled(false);  // enough holes to close up
  world.DestroyImmediate(rs[3]);
  rs[5]->SetEnabled(true);
  rs[1]->SetEnabled(true);
  journal.clear();
  Frames(1);
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; i += 3)
    if (i != 3) expected.push_back(std::to_string(i) + ".Update");
  expected.push_back("5.Update");
  expected.push_back("1.Update");
  std::vector<std::string> updates;
  for (const std::string& s : journal)
    if (s.ends_with(".Update")) updates.push_back(s);
  EXPECT_EQ(updates, expected);
  world.Destroy(go);
  Frames(1);
  journal.clear();
  Frames(1);
  EXPECT_TRUE(journal.empty());
}

}  // namespace

namespace {

// Stopping a component's routines finds them without walking the world's (each component keeps
// a count and its last one); whichever of its routines is left, it is the one stopped.
TEST_F(WorldTest, StopAllRoutinesEndsExactlyTheComponentsOwn) {
  GameObject* go = world.CreateGameObject("T");
  Ticker* a = go->AddComponent<Ticker>();
  Ticker* b = go->AddComponent<Ticker>();
  a->StartRoutine(a->AfterSeconds(10));  // left running
  a->StartRoutine(a->Count(1));          // the last one started ends first
  b->StartRoutine(b->AfterSeconds(10));
  Frames(2);
  EXPECT_EQ(world.routines().Count(), 2u);
  a->StopAllRoutines();
  EXPECT_EQ(world.routines().Count(), 1u);
  b->StopAllRoutines();
  EXPECT_EQ(world.routines().Count(), 0u);
  b->StartRoutine(b->AfterSeconds(0.1f));
  Frames(12);
  EXPECT_TRUE(b->finished);
}

}  // namespace
