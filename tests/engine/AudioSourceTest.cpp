// AudioSource against the null backend: play time, looping, stop/pause, enable/disable and
// the source's lifetime.
#include "engine/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/Assets.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/NullAudioBackend.h"
#include "engine/World.h"

using namespace engine;

namespace {

// 1/64 s frames add up exactly, so "half a second of frames" has no rounding slack.
constexpr double kFrame = 1.0 / 64;

class AudioSourceTest : public ::testing::Test {
 protected:
  AudioSourceTest() {
    halfSecond.name = "half";
    halfSecond.length = 0.5;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  const NullAudioBackend::Source* Backend(const AudioSource* s) {
    return static_cast<NullAudioBackend&>(world.audio()).Get(s->sourceId());
  }
  // A source configured before it is attached, as content loading does.
  AudioSource* Attach(bool playOnAwake, bool loop = false) {
    auto s = std::make_unique<AudioSource>();
    s->SetClip(&halfSecond);
    s->SetLoop(loop);
    s->playOnAwake = playOnAwake;
    return static_cast<AudioSource*>(go->AddComponentInstance(std::move(s)));
  }

  AudioClip halfSecond;
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  GameObject* go = world.CreateGameObject("speaker");
};

TEST_F(AudioSourceTest, ClipPlaysForItsLengthThenStops) {
  AudioSource* s = Attach(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  Frames(31);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 31 * kFrame);
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, LoopingClipKeepsPlayingAndWraps) {
  AudioSource* s = Attach(false, true);
  s->Play();
  Frames(40);  // 0.625 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.125);
  s->SetLoop(false);  // the current pass finishes, then it stops
  Frames(23);
  EXPECT_TRUE(s->isPlaying());
  Frames(1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, StopRewindsPauseHoldsAndPlayStartsOver) {
  AudioSource* s = Attach(false);
  s->Play();
  Frames(8);
  s->Pause();
  Frames(8);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0.125);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0);
  Frames(4);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnEnableAndDisableStops) {
  AudioSource* eager = Attach(true);
  AudioSource* quiet = Attach(false);
  EXPECT_TRUE(eager->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  eager->SetEnabled(false);
  EXPECT_FALSE(eager->isPlaying());
  go->SetActive(false);
  go->SetActive(true);
  eager->SetEnabled(true);
  EXPECT_TRUE(eager->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  // Added bare (no clip at its OnEnable), a source does not start when a clip arrives later.
  auto* late = go->AddComponent<AudioSource>();
  late->SetClip(&halfSecond);
  EXPECT_FALSE(late->isPlaying());
}

TEST_F(AudioSourceTest, SettingsReachTheBackendAtOnce) {
  AudioSource* s = Attach(false);
  s->SetVolume(0.25f);
  s->SetPitch(1.5f);
  s->SetLoop(true);
  const NullAudioBackend::Source* b = Backend(s);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->clip, &halfSecond);
  EXPECT_FLOAT_EQ(b->volume, 0.25f);
  EXPECT_FLOAT_EQ(b->pitch, 1.5f);
  EXPECT_TRUE(b->loop);
  // Pitch speeds play time up.
  s->Play();
  Frames(4);
  EXPECT_DOUBLE_EQ(s->time(), 4 * kFrame * 1.5);
}

TEST_F(AudioSourceTest, OneShotsDoNotCountAsPlaying) {
  AudioSource* s = Attach(false);
  AudioClip blip;
  blip.name = "blip";
  blip.length = 0.1;
  s->PlayOneShot(&blip, 0.5f);
  s->PlayOneShot(nullptr);
  EXPECT_EQ(Backend(s)->oneShots, 1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, SourceIsReleasedWithTheComponent) {
  AudioSource* a = Attach(true);
  AudioSource* b = Attach(true);
  AudioBackend::SourceId ida = a->sourceId(), idb = b->sourceId();
  EXPECT_NE(ida, idb);
  world.DestroyImmediate(a);
  auto& backend = static_cast<NullAudioBackend&>(world.audio());
  EXPECT_EQ(backend.Get(ida), nullptr);
  ASSERT_NE(backend.Get(idb), nullptr);
  world.Destroy(go);
  Frames(1);
  EXPECT_EQ(backend.Get(idb), nullptr);
}

// A source on an object that outlives the frame loop is released while the world's own
// backend still exists (the world tears objects down first).
TEST(AudioSourceLifetime, WorldTeardownReleasesBeforeTheBackend) {
  MemoryPreferenceStore prefs;
  AudioClip clip;
  clip.length = 1;
  {
    World world{WorldConfig{&prefs}};
    auto* s = world.CreateGameObject("a")->AddComponent<AudioSource>();
    s->SetClip(&clip);
    s->Play();
    world.RunFrame(kFrame);
  }
  // External backend: it must outlive the world; the world releases every source it made.
  NullAudioBackend backend;
  AudioBackend::SourceId id;
  {
    WorldConfig config{&prefs};
    config.audio = &backend;
    World world{config};
    id = world.CreateGameObject("b")->AddComponent<AudioSource>()->sourceId();
    ASSERT_NE(backend.Get(id), nullptr);
  }
  EXPECT_EQ(backend.Get(id), nullptr);
}

}  // namespace
