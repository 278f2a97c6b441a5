// Whatever a callback of the frame throws, of any type, the frame goes on: an error line names
// the callback, its component's type and its object's path, the frame's bookkeeping (time,
// memory of destroyed objects, the input's end of frame) stays right, and the other callbacks
// still run.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60;

// Throws from the hook named by `in`: a std::runtime_error("boom"), or a plain int.
class Thrower : public Component, public IPointerClickHandler {
  ENGINE_COMPONENT(Thrower, Component)
 public:
  std::string in;
  bool plain = false;
  void Throw(const char* hook) {
    if (in != hook) return;
    if (plain) throw 42;
    throw std::runtime_error("boom");
  }
  void Awake() override { Throw("Awake"); }
  void OnEnable() override { Throw("OnEnable"); }
  void Start() override {
    Throw("Start");
    if (in == "Routine") StartRoutine(ThrowAfterAFrame());
    if (in == "Wait condition") StartRoutine(WaitOnAThrowingCondition());
    if (in == "Tween completion") world().tweens().ScaleTo(transform(), 2.0f, 0.01f).OnComplete([this] { Throw("Tween completion"); });
    if (in == "Delayed call") world().tweens().DelayedCall(0.01f, [this] { Throw("Delayed call"); });
    if (in == "Posted work") world().dispatcher().Post([this] { Throw("Posted work"); });
  }
  void Update() override { Throw("Update"); }
  void FixedUpdate() override { Throw("FixedUpdate"); }
  void LateUpdate() override { Throw("LateUpdate"); }
  void OnDisable() override { Throw("OnDisable"); }
  void OnDestroy() override { Throw("OnDestroy"); }
  void OnApplicationFocus(bool) override { Throw("OnApplicationFocus"); }
  void OnPointerClick(PointerEventData&) override { Throw("Pointer handler"); }
  Routine ThrowAfterAFrame() {
    co_await NextFrame();
    Throw("Routine");
  }
  Routine WaitOnAThrowingCondition() {
    co_await WaitUntil([this] {
      Throw("Wait condition");
      return true;
    });
    ++resumedAfterCondition;
  }
  int resumedAfterCondition = 0;
};

// Counts presses seen in Update and frames lived, to show that the frame went on around a
// failure and that a press is seen once.
class Witness : public Component {
  ENGINE_COMPONENT(Witness, Component)
 public:
  int presses = 0, updates = 0, lates = 0;
  void Update() override {
    ++updates;
    presses += world().input().GetMouseButtonDown(0);
  }
  void LateUpdate() override { ++lates; }
};

struct Kind {
  const char* hook;     // the Thrower hook that throws
  const char* logged;   // what the error line must contain (with the object path)
  std::function<void(World&, GameObject*)> trigger;  // what makes the hook run, once the scene is set up
};

void NoTrigger(World&, GameObject*) {}

std::vector<Kind> Kinds() {
  return {
      {"Awake", "Awake of Thrower on \"Root/Target\"", NoTrigger},
      {"OnEnable", "OnEnable of Thrower on \"Root/Target\"", NoTrigger},
      {"Start", "Start of Thrower on \"Root/Target\"", NoTrigger},
      {"Update", "Update of Thrower on \"Root/Target\"", NoTrigger},
      {"FixedUpdate", "FixedUpdate of Thrower on \"Root/Target\"", NoTrigger},
      {"LateUpdate", "LateUpdate of Thrower on \"Root/Target\"", NoTrigger},
      {"OnDisable", "OnDisable of Thrower on \"Root/Target\"", [](World&, GameObject* t) { t->SetActive(false); }},
      {"OnDestroy", "OnDestroy of Thrower on \"Root/Target\"", [](World& w, GameObject* t) { w.Destroy(t); }},
      {"OnApplicationFocus", "OnApplicationFocus of Thrower on \"Root/Target\"",
       [](World& w, GameObject*) { w.SetApplicationFocus(false); }},
      {"Routine", "Routine of Thrower on \"Root/Target\"", NoTrigger},
      {"Wait condition", "Wait condition of a routine of Thrower on \"Root/Target\"", NoTrigger},
      {"Tween completion", "Completion of a scale tween on \"Root/Target\"", NoTrigger},
      {"Delayed call", "Delayed call", NoTrigger},
      {"Posted work", "Posted work", NoTrigger},
      {"Pointer handler", "Pointer handler of Thrower on \"Root/Target\"", NoTrigger},
  };
}

TEST(FrameGuard, EveryKindOfCallbackThatThrowsIsLoggedAndTheFrameGoesOn) {
  for (const Kind& kind : Kinds()) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(std::string(kind.hook) + (plain ? ", a non-std exception" : ", a std::exception"));
      CapturingLogSink log;
      ScopedLogSink scoped(&log);
      MemoryPreferenceStore prefs;
      World world{WorldConfig{&prefs}};
      world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
      GameObject* root = world.CreateGameObject("Root", nullptr, true);
      root->AddComponent<Canvas>();
      auto* witness = world.CreateGameObject("Witness")->AddComponent<Witness>();
      // Built inactive so that Awake and OnEnable also throw inside the guard, on activation.
      GameObject* target = world.CreateGameObject("Target", root->transform(), true);
      target->SetActive(false);
      target->AddComponent<Image>();
      auto* thrower = target->AddComponent<Thrower>();
      thrower->in = kind.hook;
      thrower->plain = plain;
      target->SetActive(true);

      for (int frame = 0; frame < 4; ++frame) {
        if (frame == 1) kind.trigger(world, target);
        if (frame == 1) {
          // A press in the middle of the screen, where the target's rect is.
          world.input().PointerDown({540, 960});
          world.input().PointerUp({540, 960});
        }
        world.RunFrame(kFrame);
        EXPECT_FALSE(world.InFrame());
        EXPECT_FALSE(world.input().GetMouseButtonDown(0)) << "the input's end of frame ran";
      }
      EXPECT_EQ(witness->updates, 4);
      EXPECT_EQ(witness->lates, 4);
      EXPECT_EQ(witness->presses, 1) << "a press is seen in one frame only";
      EXPECT_NEAR(world.time().time, 4 * kFrame, 1e-9);
      const std::string failed = std::string(kind.logged) + " failed";
      EXPECT_GE(log.CountContaining(failed), 1) << failed;
      EXPECT_EQ(log.CountContaining(plain ? "not a std::exception" : "boom"), log.CountContaining(" failed"));
      if (std::string(kind.hook) == "Wait condition") {
        EXPECT_EQ(thrower->resumedAfterCondition, 0) << "a condition that throws ends its routine";
      }
    }
  }
}

TEST(FrameGuard, RunFrameFromInsideAFrameIsRefused) {
  CapturingLogSink log;
  ScopedLogSink scoped(&log);
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  world.dispatcher().Post([&] { world.RunFrame(kFrame); });
  world.RunFrame(kFrame);
  EXPECT_EQ(world.time().frameCount, 1);
  EXPECT_EQ(log.CountContaining("RunFrame was called from inside a frame"), 1);
}

}  // namespace
