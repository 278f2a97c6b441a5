// The haptic setting: its stored form, its default, and the gate in front of the motor.
#include "kav/KAVHapticManagement.h"

#include <gtest/gtest.h>

#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

class KAVHapticTest : public ::testing::Test {
 protected:
  KAVHapticManagement* Make() { return world.CreateGameObject("Haptic")->AddComponent<KAVHapticManagement>(); }
  LogHaptics& motor() { return static_cast<LogHaptics&>(world.haptics()); }

  CapturingLogSink log;
  ScopedLogSink scope{&log};
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
};

TEST_F(KAVHapticTest, FirstRunIsOnAndAnnouncedOnceInStart) {
  KAVHapticManagement* h = Make();
  EXPECT_EQ(KAVHapticManagement::Instance(world), h);
  EXPECT_EQ(log.CountContaining("Haptic setting"), 0);
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(prefs.HasKey("KAVHaptic"));
  EXPECT_TRUE(h->IsHapticEnabled());
  EXPECT_EQ(log.Count(LogLevel::Info, "Haptic setting changed to: True"), 1);
  EXPECT_EQ(log.CountContaining("Haptic setting"), 1);
  h->Vibrate();
  h->VibrateCustom(40);
  EXPECT_EQ(motor().count, 2);
  EXPECT_EQ(log.Count("Vibrate 40 ms"), 1);
}

// 0 and 1 are the only values the game writes; the setting is on exactly when 1 is stored (any
// other value is reported by the game-level stored-value tests).
TEST_F(KAVHapticTest, StoredValuesReadAsTheSetting) {
  struct Case {
    int stored;
    bool on;
  };
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    prefs.SetInt("KAVHaptic", c.stored);
    KAVHapticManagement* h = Make();
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(h->IsHapticEnabled(), c.on);
    int before = motor().count;
    h->Vibrate();
    h->VibrateCustom(100);
    EXPECT_EQ(motor().count, before + (c.on ? 2 : 0));
  }
}

TEST_F(KAVHapticTest, SetHapticEnabledStoresAndAnnounces) {
  KAVHapticManagement* h = Make();
  world.RunFrame(1.0 / 60);
  log.Clear();
  h->SetHapticEnabled(false);
  EXPECT_FALSE(h->IsHapticEnabled());
  EXPECT_EQ(prefs.GetInt("KAVHaptic", -1), 0);
  EXPECT_EQ(log.Count(LogLevel::Info, "Haptic setting changed to: False"), 1);
  h->Vibrate();
  EXPECT_EQ(motor().count, 0);
  h->SetHapticEnabled(true);
  EXPECT_EQ(prefs.GetInt("KAVHaptic", -1), 1);
  h->Vibrate();
  EXPECT_EQ(motor().count, 1);
  // A second manager reads what the first stored.
  h->SetHapticEnabled(false);
  KAVHapticManagement* next = Make();
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(next->IsHapticEnabled());
}

TEST_F(KAVHapticTest, DestroyedManagerIsNoLongerTheInstance) {
  KAVHapticManagement* h = Make();
  world.RunFrame(1.0 / 60);
  world.DestroyImmediate(h->gameObject());
  EXPECT_EQ(KAVHapticManagement::Instance(world), nullptr);
}

}  // namespace
