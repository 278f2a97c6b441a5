// The sound manager with the null backend: per-row sources, the persisted volume channels,
// playback by name and the odd pitch-changing "volume" calls the game relies on.
#include "kav/KAVSoundManagement.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/NullAudioBackend.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "game/ZPTSoundManagement.h"

using namespace engine;

namespace {

// Plays short silent WAV files, written once for the suite, through a backend that makes no sound
// but keeps each source's state. Each test builds a table of rows and attaches a manager to a
// fresh world; the manager gives each row its own source, which the tests then read for volume,
// pitch, loop and position. Clips belong to the world that loaded them, so rows have to be built
// after NewWorld. A frame is 1/64 second, which is exact in binary, so playback times can be
// compared without rounding.
constexpr double kFrame = 1.0 / 64;

// A silent 16-bit PCM mono WAV of `seconds` at 8 kHz.
void WriteWav(const std::filesystem::path& file, double seconds) {
  // Each frame is one 2-byte sample: 0.1 seconds gives 800 frames and 1600 bytes.
  const uint32_t rate = 8000, frames = static_cast<uint32_t>(seconds * rate), bytes = frames * 2;
  std::ofstream out(file, std::ios::binary);
  // The integers are written in the machine's own byte order. WAV fields are little-endian, so
  // this needs a little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of header remain, then the
  // samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  // The length of the format chunk, which is the six fields that follow.
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  // Bytes per second, then bytes per frame and bits per sample: 16000, 2 and 16 for this format.
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  std::vector<char> silence(bytes, 0);
  out.write(silence.data(), bytes);
}

class KAVSoundManagementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                    ("tapfield_sound_test_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*dir / "Audio");
    WriteWav(*dir / "Audio/bg_idle.wav", 2.0);
    WriteWav(*dir / "Audio/bg_battle.wav", 2.0);
    WriteWav(*dir / "Audio/button_click.wav", 0.1);
    WriteWav(*dir / "Audio/coin_a.wav", 0.2);
    WriteWav(*dir / "Audio/coin_b.wav", 0.2);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The error code form does not throw, so a folder that cannot be removed does not fail the
    // suite.
    std::filesystem::remove_all(*dir, ec);
    delete dir;
  }

  void SetUp() override { NewWorld(1); }

  // The store is a member of the fixture and outlives the world, so saved volumes carry over.
  // Managers, sources and clips from the old world must not be used after this.
  void NewWorld(uint64_t seed) {
    world.reset();
    WorldConfig config{&prefs};
    config.contentDir = *dir;
    config.seed = seed;
    world = std::make_unique<World>(config);
  }

  const AudioClip* Clip(const char* name) {
    const AudioClip* c = world->resources().LoadAudioClip(std::string("Audio/") + name);
    // A missing clip is reported but does not stop the test; the null is passed on to the row.
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  KAVSound Row(const char* name, const char* clip, bool loop = false, bool playAwake = false) {
    KAVSound s;
    s.name = name;
    s.clip = clip ? Clip(clip) : nullptr;
    s.loop = loop;
    s.playAwake = playAwake;
    return s;
  }
  // The usual table: two effects and one music track.
  std::vector<KAVSound> Table() {
    return {Row("button_click", "button_click"), Row("bg_idle", "bg_idle", true), Row("coin", "coin_a")};
  }

  // The table is in place before the manager is attached, as content loading does it.
  template <class T = KAVSoundManagement>
  T* Make(std::vector<KAVSound> rows) {
    // The manager is filled while still detached because it creates its sources when it is
    // attached. Rows added later would miss that step.
    auto m = std::make_unique<T>();
    m->sounds = std::move(rows);
    return static_cast<T*>(world->CreateGameObject("Sound")->AddComponentInstance(std::move(m)));
  }
  AudioSource* Source(KAVSoundManagement* m, const char* name) {
    // Returns the source of the first row with the name, or null if there is none.
    for (auto& s : m->sounds)
      if (s.name == name) return s.source.get();
    return nullptr;
  }
  // A one-shot leaves isPlaying false, so the backend's counter is the way to see it. The cast
  // holds because these worlds run on the null backend.
  int OneShots(AudioSource* s) { return static_cast<NullAudioBackend&>(world->audio()).Get(s->sourceId())->oneShots; }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->RunFrame(kFrame);
  }

  static std::filesystem::path* dir;
  MemoryPreferenceStore prefs;
  std::unique_ptr<World> world;
};
std::filesystem::path* KAVSoundManagementTest::dir = nullptr;

TEST_F(KAVSoundManagementTest, VolumeSettingsPersistAndDriveTheirOwnChannel) {
  KAVSoundManagement* m = Make(Table());
  Frames(1);
  EXPECT_FLOAT_EQ(m->KAVSoundVolume.Get(), 1.0f);
  EXPECT_FLOAT_EQ(m->KAVMusicVolume.Get(), 1.0f);
  EXPECT_FALSE(prefs.HasKey("KAVMusicVolume"));  // reading a default stores nothing

  m->KAVMusicVolume.Set(0.25f, true);
  // The fallback of -1 is no valid volume, so a value that was never stored cannot pass for one.
  EXPECT_FLOAT_EQ(prefs.GetFloat("KAVMusicVolume", -1), 0.25f);
  // bg_idle is the looping row of the table and follows the music setting; the two rows that do
  // not loop follow the sound setting.
  EXPECT_FLOAT_EQ(Source(m, "bg_idle")->volume(), 0.25f);
  EXPECT_FLOAT_EQ(Source(m, "button_click")->volume(), 1.0f);
  EXPECT_FLOAT_EQ(Source(m, "coin")->volume(), 1.0f);

  m->KAVSoundVolume.Set(0.5f, true);
  EXPECT_FLOAT_EQ(prefs.GetFloat("KAVSoundVolume", -1), 0.5f);
  EXPECT_FLOAT_EQ(Source(m, "button_click")->volume(), 0.5f);
  EXPECT_FLOAT_EQ(Source(m, "bg_idle")->volume(), 0.25f);
  auto& backend = static_cast<NullAudioBackend&>(world->audio());
  // The volume must also have reached the backend, not just the source's own field.
  EXPECT_FLOAT_EQ(backend.Get(Source(m, "bg_idle")->sourceId())->volume, 0.25f);
}

TEST_F(KAVSoundManagementTest, StoredVolumesApplyBeforeTheFirstFrameEnds) {
  prefs.SetFloat("KAVSoundVolume", 0.3f);
  prefs.SetFloat("KAVMusicVolume", 0.6f);
  // The game's subclass must keep the base's Start.
  ZPTSoundManagement* m = Make<ZPTSoundManagement>(Table());
  EXPECT_EQ(KAVSoundManagement::Instance(*world), m);
  // Music starts at full volume; the setting lands in Start.
  EXPECT_FLOAT_EQ(Source(m, "bg_idle")->volume(), 1.0f);
  // Start runs in this frame and applies the stored settings to both channels.
  Frames(1);
  EXPECT_FLOAT_EQ(Source(m, "bg_idle")->volume(), 0.6f);
  EXPECT_FLOAT_EQ(Source(m, "button_click")->volume(), 0.3f);
  EXPECT_FLOAT_EQ(Source(m, "coin")->volume(), 0.3f);
}

TEST_F(KAVSoundManagementTest, PlayRestartsAndStopEnds) {
  KAVSoundManagement* m = Make(Table());
  AudioSource* bg = Source(m, "bg_idle");
  EXPECT_TRUE(m->IsSoundPlaying("bg_idle"));  // the only looping row is the music
  EXPECT_FALSE(m->IsSoundPlaying("button_click"));
  Frames(16);
  // 16 frames of 1/64 second are exactly 0.25.
  EXPECT_DOUBLE_EQ(bg->time(), 0.25);
  m->Play("bg_idle");
  // Play on a source that is already playing starts it again from the beginning.
  EXPECT_DOUBLE_EQ(bg->time(), 0);
  EXPECT_TRUE(m->IsSoundPlaying("bg_idle"));
  m->Stop("bg_idle");
  EXPECT_FALSE(m->IsSoundPlaying("bg_idle"));

  m->Play("button_click");
  EXPECT_TRUE(m->IsSoundPlaying("button_click"));
  Frames(7);  // 0.109 s: past the 0.1 s clip
  EXPECT_FALSE(m->IsSoundPlaying("button_click"));
}

TEST_F(KAVSoundManagementTest, UnknownNamesWarnOnlyForPlayAndStop) {
  KAVSoundManagement* m = Make(Table());
  CapturingLogSink log;
  ScopedLogSink scope(&log);
  m->Play("X");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
  EXPECT_EQ(log.Lines()[0].message, "Sound: X is not found");
  log.Clear();
  m->Stop("Y");
  EXPECT_EQ(log.Count(LogLevel::Warning, "Sound: Y is not found"), 1);
  log.Clear();

  m->PlayOneShot("X");
  m->PlayBGSound("X");
  m->PauseSound("X");
  m->StopSound("X");
  m->AddAudioSourceAndPlay("X");
  m->ChangeVolume("X", 1);
  m->SetVolume("X", 2);
  // This call takes no name and touches every source, but it too must stay silent in the log.
  m->ConfigVolume(true);
  EXPECT_FALSE(m->IsSoundPlaying("X"));
  EXPECT_TRUE(log.Lines().empty());
  // Five components in all: asking for an added source under an unknown name must not leave an
  // empty one behind.
  EXPECT_EQ(m->gameObject()->components().size(), 1u + 1u + 3u);  // transform, manager, rows
  // The calls named for volume act on pitch, so the pitch is what shows that no source was
  // changed.
  for (auto& s : m->sounds) EXPECT_FLOAT_EQ(s.source->pitch(), 1.0f);

  // The pitch-shifting one-shot announces itself even for a missing row.
  m->PlayOneShot("X", 0.1f);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].message, "PlayOneShot: X");
}

TEST_F(KAVSoundManagementTest, OneLoopingRowChosenByTheSeedStartsAtCreation) {
  std::set<std::string> chosen;
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    std::string first;
    for (int run = 0; run < 2; ++run) {  // the same seed chooses the same track
      NewWorld(seed);
      KAVSoundManagement* m =
          Make({Row("bg_idle", "bg_idle", true), Row("button_click", "button_click"), Row("bg_battle", "bg_battle", true)});
      // Each bool counts as 0 or 1, so a sum of 1 means exactly one of the two tracks is playing.
      // No frame has run, so it started on attachment.
      int playing = m->IsSoundPlaying("bg_idle") + m->IsSoundPlaying("bg_battle");
      ASSERT_EQ(playing, 1) << "seed " << seed;
      EXPECT_FALSE(m->IsSoundPlaying("button_click"));
      std::string now = m->IsSoundPlaying("bg_idle") ? "bg_idle" : "bg_battle";
      if (run == 0) first = now;
      EXPECT_EQ(now, first) << "seed " << seed;
    }
    chosen.insert(first);
  }
  // Over the 16 fixed seeds both tracks come up, so the choice is not simply the first looping
  // row.
  EXPECT_EQ(chosen.size(), 2u);
}

TEST_F(KAVSoundManagementTest, PlayAwakeDecidesWhetherARowStartsByItself) {
  KAVSoundManagement* m = Make({Row("waits", "coin_a", false, false), Row("eager", "coin_b", false, true)});
  EXPECT_FALSE(m->IsSoundPlaying("waits"));
  // The clip lasts 0.2 seconds and no frame has passed, so a row that started by itself is still
  // playing.
  EXPECT_TRUE(m->IsSoundPlaying("eager"));
  Frames(1);
  EXPECT_FALSE(m->IsSoundPlaying("waits"));
  // Re-enabling the object restarts only the playAwake row.
  m->gameObject()->SetActive(false);
  m->gameObject()->SetActive(true);
  EXPECT_FALSE(m->IsSoundPlaying("waits"));
  EXPECT_TRUE(m->IsSoundPlaying("eager"));
}

TEST_F(KAVSoundManagementTest, ConfigVolumeMutesUntilASettingChanges) {
  KAVSoundManagement* m = Make(Table());
  Frames(1);
  m->ConfigVolume(false);
  // Muting acts on the sources alone; the settings and the store keep their values, as the next
  // two checks show.
  for (auto& s : m->sounds) EXPECT_FLOAT_EQ(s.source->volume(), 0.0f) << s.name;
  EXPECT_FALSE(prefs.HasKey("KAVSoundVolume"));
  EXPECT_FLOAT_EQ(m->KAVSoundVolume.Get(), 1.0f);

  m->KAVSoundVolume.Set(0.5f, true);
  // Changing a setting writes its volume to its own channel only, so the effects are heard again
  // while the music stays at 0.
  EXPECT_FLOAT_EQ(Source(m, "button_click")->volume(), 0.5f);
  EXPECT_FLOAT_EQ(Source(m, "bg_idle")->volume(), 0.0f);
  m->ConfigVolume(true);
  // Unmuting puts every source at full volume, including the effects, whose setting is 0.5 at this
  // point.
  for (auto& s : m->sounds) EXPECT_FLOAT_EQ(s.source->volume(), 1.0f) << s.name;
}

TEST_F(KAVSoundManagementTest, VolumeCallsChangeThePitchOfEverySourceWithTheClip) {
  std::vector<KAVSound> rows = Table();
  rows.push_back(Row("click_alias", "button_click"));  // shares the click's clip
  rows.push_back(Row("silent", nullptr));
  KAVSoundManagement* m = Make(std::move(rows));
  // SetVolume writes the pitch and leaves the volume at 1. It finds sources by clip, not by name,
  // so click_alias changes as well.
  m->SetVolume("button_click", 1.5f);
  EXPECT_FLOAT_EQ(Source(m, "button_click")->pitch(), 1.5f);
  EXPECT_FLOAT_EQ(Source(m, "button_click")->volume(), 1.0f);
  EXPECT_FLOAT_EQ(Source(m, "click_alias")->pitch(), 1.5f);
  EXPECT_FLOAT_EQ(Source(m, "coin")->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(Source(m, "silent")->pitch(), 1.0f);

  // Added sources match too; ChangeVolume adds to what each has.
  m->AddAudioSourceAndPlay("button_click");
  // The added source has no row in the table, so it is reached as the newest component of the
  // object.
  auto* added = static_cast<AudioSource*>(m->gameObject()->components().back().get());
  EXPECT_TRUE(added->isPlaying());
  EXPECT_FALSE(added->loop());
  m->ChangeVolume("button_click", 0.25f);
  // The shift is added to each source's present pitch: 1.5 + 0.25 here, and 1 + 0.25 for the added
  // source, which came after SetVolume.
  EXPECT_FLOAT_EQ(Source(m, "button_click")->pitch(), 1.75f);
  EXPECT_FLOAT_EQ(added->pitch(), 1.25f);

  // The pitch-shifting one-shot: one shot, then the shift.
  m->PlayOneShot("coin", 0.5f);
  EXPECT_EQ(OneShots(Source(m, "coin")), 1);
  EXPECT_FLOAT_EQ(Source(m, "coin")->pitch(), 1.5f);
  // A row with no clip matches nothing, not the sources without a clip.
  m->SetVolume("silent", 3.0f);
  EXPECT_FLOAT_EQ(Source(m, "silent")->pitch(), 1.0f);
}

TEST_F(KAVSoundManagementTest, TheLastRowOfANameChoosesTheClipForPitchCalls) {
  KAVSoundManagement* m = Make({Row("dup", "coin_a"), Row("dup", "coin_b")});
  AudioSource* first = m->sounds[0].source.get();
  AudioSource* second = m->sounds[1].source.get();
  // The later row supplies coin_b as the clip to look for, and the first row's source holds
  // coin_a, so only the second changes.
  m->SetVolume("dup", 2.0f);
  EXPECT_FLOAT_EQ(first->pitch(), 1.0f);
  EXPECT_FLOAT_EQ(second->pitch(), 2.0f);
  // Playback finds the first.
  m->Play("dup");
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FALSE(second->isPlaying());
}

TEST_F(KAVSoundManagementTest, RandomRowsPlayAChosenClipAsAOneShot) {
  KAVSound coins = Row("coins", nullptr);
  coins.random = true;
  coins.clips = {Clip("coin_a"), Clip("coin_b")};
  KAVSound empty = Row("empty", nullptr);
  empty.random = true;
  // Neither row has a single clip: one draws from a list of two, the other from an empty list.
  KAVSoundManagement* m = Make({coins, empty});
  AudioSource* src = Source(m, "coins");
  m->Play("coins");
  m->PlayOneShot("coins");
  m->PlayBGSound("coins");
  m->PlayOneShot("coins", 0.5f);
  // All four calls play a one-shot on a random row, even Play and PlayBGSound, so the source
  // itself neither plays nor loops.
  EXPECT_EQ(OneShots(src), 4);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FALSE(src->loop());
  // The row has no clip of its own to match, so the 0.5 shift reaches no source.
  EXPECT_FLOAT_EQ(src->pitch(), 1.0f);
  m->Play("empty");
  m->PlayOneShot("empty");
  // With no clips to choose from, the calls play nothing and do not fail.
  EXPECT_EQ(OneShots(Source(m, "empty")), 0);
}

TEST_F(KAVSoundManagementTest, BackgroundCallsLoopPauseAndStop) {
  KAVSoundManagement* m = Make(Table());
  m->PlayBGSound("coin");
  AudioSource* coin = Source(m, "coin");
  // The row was made without loop; PlayBGSound switches it on, which is why the clip outlasts its
  // 0.2 seconds below.
  EXPECT_TRUE(coin->loop());
  Frames(20);  // 0.31 s: past the 0.2 s clip, still going
  EXPECT_TRUE(m->IsSoundPlaying("coin"));
  m->PauseSound("coin");
  EXPECT_FALSE(m->IsSoundPlaying("coin"));
  m->PlayBGSound("coin");
  m->StopSound("coin");
  // StopSound also takes back the loop that PlayBGSound set, where PauseSound only halts playback.
  EXPECT_FALSE(coin->loop());
  EXPECT_FALSE(m->IsSoundPlaying("coin"));
  m->PlayOneShot("button_click");
  EXPECT_EQ(OneShots(Source(m, "button_click")), 1);
}

TEST_F(KAVSoundManagementTest, InstanceClearsWhenTheManagerIsDestroyed) {
  KAVSoundManagement* m = Make(Table());
  Frames(1);
  EXPECT_EQ(KAVSoundManagement::Instance(*world), m);
  world->Destroy(m->gameObject());
  // Destroy takes effect during this frame. Afterwards Instance gives null and does not make a new
  // manager.
  Frames(1);
  EXPECT_EQ(KAVSoundManagement::Instance(*world), nullptr);
}

}  // namespace
