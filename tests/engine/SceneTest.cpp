// Scenes, objects that survive scene loads, placement when re-parenting, sibling order,
// application focus and pause, and work posted from another thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test drives a World that the fixture builds afresh over a temporary content directory with
// two small scene files, then checks the state left behind by loads, re-parenting, focus changes
// or a frame. Order matters as much as outcome in several of them, so callbacks append to a list
// that is compared whole. The probe component records what the world tells it, and handlers on the
// world's events can write into the same list.
class FocusProbe : public Component {
  ENGINE_COMPONENT(FocusProbe, Component)
 public:
  std::vector<std::string> seen;
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's directory.
    // Tests within one process reuse the path, which works because TearDown removes it.
    dir = fs::temp_directory_path() / ("tapfield-scene-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Scenes");
    std::ofstream(dir / "Scenes" / "One.json") << R"({"objects": [{"name": "level"}, {"name": "music"}]})";
    std::ofstream(dir / "Scenes" / "Two.json") << R"({"objects": [{"name": "other"}]})";
    // The config holds a pointer, so prefs must outlive the world; the member order and the reset
    // in TearDown both ensure that.
    config.prefs = &prefs;
    config.contentDir = dir;
    world = std::make_unique<World>(config);
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(dir);
  }
  fs::path dir;
  MemoryPreferenceStore prefs;
  WorldConfig config;
  std::unique_ptr<World> world;
};

TEST_F(SceneTest, LoadingASceneReplacesTheLastButKeepsSurvivors) {
  std::vector<std::string> loaded;
  struct Listener {
    std::vector<std::string>* out;
    void On(Scene* s) { out->push_back(s->name); }
  } listener{&loaded};
  world->sceneLoaded += Bind(&listener, &Listener::On);
  ASSERT_TRUE(world->LoadScene("One", nullptr));
  // A Ref turns false once its object is destroyed, so it can still be tested after the next load,
  // where a raw pointer would dangle.
  Ref<GameObject> level = world->Find("level");
  Ref<GameObject> music = world->Find("music");
  // From here music belongs to no scene that is replaced: it outlives the load of Two and, further
  // down, the unloading of Two as well.
  world->DontDestroyOnLoad(music.get());
  ASSERT_TRUE(world->LoadScene("Two", nullptr));
  EXPECT_FALSE(level);
  EXPECT_TRUE(music);
  EXPECT_NE(world->Find("other"), nullptr);
  EXPECT_EQ(world->activeScene()->name, "Two");
  EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
  // A scene that does not exist changes nothing.
  std::vector<std::string> errors;
  EXPECT_FALSE(world->LoadScene("Missing", &errors));
  EXPECT_NE(world->Find("other"), nullptr);
  EXPECT_TRUE(world->UnloadScene("Two"));
  EXPECT_EQ(world->Find("other"), nullptr);
  EXPECT_TRUE(music);
  EXPECT_FALSE(world->UnloadScene("Two"));
}

TEST_F(SceneTest, ReparentingKeepsWorldPlacementOnlyWhenAsked) {
  Transform* parent = world->CreateGameObject("parent")->transform();
  parent->SetPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  Transform* a = world->CreateGameObject("a")->transform();
  a->SetPosition({4, 4, 0});
  a->SetParent(parent, true);
  EXPECT_EQ(a->position(), (Vec3{4, 4, 0}));
  // The local position is worked back through the parent: (4 - 10) / 2 = -3 and (4 - 0) / 2 = 2.
  EXPECT_EQ(a->localPosition(), (Vec3{-3, 2, 0}));
  EXPECT_EQ(a->lossyScale(), (Vec3{1, 1, 1}));
  Transform* b = world->CreateGameObject("b")->transform();
  b->SetPosition({4, 4, 0});
  b->SetParent(parent, false);
  // Here (4, 4, 0) is kept as the local position instead, so the object moves: 10 + 2 * 4 = 18 and
  // 0 + 2 * 4 = 8.
  EXPECT_EQ(b->position(), (Vec3{18, 8, 0}));
  // Sibling order.
  EXPECT_EQ(b->GetSiblingIndex(), 1);
  b->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), b);
  EXPECT_EQ(parent->Find("a"), a);
  // An inactive parent deactivates what joins it.
  parent->gameObject()->SetActive(false);
  Transform* c = world->CreateGameObject("c")->transform();
  c->SetParent(parent);
  EXPECT_FALSE(c->gameObject()->activeInHierarchy());
  EXPECT_TRUE(c->gameObject()->activeSelf());
}

// Services that are no components (the ad SDK) hear the same through the world's events,
// each after the components did; a handler that throws is an error line, not a crash.
TEST_F(SceneTest, FocusAndPauseReachEveryEnabledComponentThenTheWorldsEvents) {
  auto* probe = world->CreateGameObject("p")->AddComponent<FocusProbe>();
  auto* asleep = world->CreateGameObject("q")->AddComponent<FocusProbe>();
  asleep->gameObject()->SetActive(false);
  // An alias of the probe's own list, so component calls and event handlers land in one sequence.
  std::vector<std::string>& seen = probe->seen;
  world->applicationFocusChanged += [&](bool f) { seen.push_back(f ? "event focus" : "event blur"); };
  world->applicationPauseChanged += [&](bool p) { seen.push_back(p ? "event pause" : "event resume"); };
  world->applicationPauseChanged += [](bool) { throw std::runtime_error("a broken service"); };
  CapturingLogSink log;
  ScopedLogSink scoped(&log);
  world->SetApplicationFocus(false);
  world->SetApplicationPause(true);
  world->SetApplicationPause(false);
  world->SetApplicationFocus(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"blur", "event blur", "pause", "event pause", "resume", "event resume",
                                            "focus", "event focus"}));
  EXPECT_TRUE(asleep->seen.empty());
  // One line for the pause and one for the resume, since the throwing handler stays subscribed
  // after its first failure.
  EXPECT_EQ(log.CountContaining("An application pause handler"), 2);
}

TEST_F(SceneTest, WorkPostedFromAnotherThreadRunsOnTheNextFrame) {
  // A default-constructed id equals that of no running thread, so the last check cannot pass
  // unless the work ran.
  std::thread::id mainThread = std::this_thread::get_id(), ranOn;
  int runs = 0;
  std::thread worker([&] { world->dispatcher().Post([&] { ranOn = std::this_thread::get_id(), ++runs; }); });
  // Joining first guarantees the work is queued before the frame starts, and that a count of 0
  // means Post did not run it on the worker.
  worker.join();
  EXPECT_EQ(runs, 0);
  world->RunFrame(1.0 / 60);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, mainThread);
}

}  // namespace
