// The engine's mixer behind the SDL audio device: what a device reading it would hear, and the
// play state the game asks about (volume, pitch by resampling, loop, one-shots, pause), and
// the game scene heard through it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apps/Wiring.h"
#include "engine/Assets.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Mixer.h"
#include "engine/NullAudioBackend.h"
#include "engine/World.h"
#include "game/GameHost.h"
#include "kav/KAVSoundManagement.h"

using engine::AudioClip;
using engine::Mixer;

namespace {

// A clip of `frames` frames holding one constant value (as a fraction of full scale).
AudioClip Constant(float value, int frames, int rate = 44100, int channels = 1) {
  AudioClip c;
  c.address = "Test/constant";
  c.sampleRate = rate;
  c.channels = channels;
  // Truncates to 16 bits: 0.5 becomes 16384. The value must stay below 1, since 32768 does not fit
  // in an int16_t.
  c.samples.assign(static_cast<size_t>(frames * channels), static_cast<int16_t>(value * 32768));
  c.length = static_cast<double>(frames) / rate;
  return c;
}

// Keeps the last mixed block so a test can look inside it: frame n has its left sample at 2 * n
// and its right one at 2 * n + 1.
struct Out {
  std::vector<float> buffer;
  // Mixes `frames` stereo frames at 44.1 kHz; returns the first frame's left channel.
  float Mix(Mixer& m, int frames) {
    buffer.assign(static_cast<size_t>(frames) * 2, 99.0f);  // the mixer must overwrite, not add
    m.Mix(buffer.data(), frames, 2, 44100);
    return buffer[0];
  }
};

TEST(SdlMixerTest, SourcesPlayAtTheirVolumeOnEveryChannelAndEndWithTheirClip) {
  AudioClip clip = Constant(0.5f, 1000);
  Mixer m;
  Out out;
  auto id = m.CreateSource();
  m.SetClip(id, &clip);
  EXPECT_EQ(out.Mix(m, 64), 0.0f) << "silence until played";
  m.SetVolume(id, 0.5f);
  m.Play(id);
  // A clip value of 0.5 at volume 0.5 gives 0.25.
  EXPECT_NEAR(out.Mix(m, 600), 0.25f, 1e-3);
  EXPECT_NEAR(out.buffer[1], 0.25f, 1e-3) << "a mono clip feeds both channels";
  EXPECT_TRUE(m.IsPlaying(id));
  EXPECT_NEAR(m.PlayPosition(id), 600.0 / 44100, 1e-6);
  out.Mix(m, 600);
  // The first block used 600 of the clip's 1000 frames, so this one has sound for 400 frames and
  // frame 500 lies past the end.
  EXPECT_EQ(out.buffer[2 * 500], 0.0f) << "nothing past the clip's end";
  EXPECT_FALSE(m.IsPlaying(id));
}

TEST(SdlMixerTest, PitchAndClipRateResampleAndLoopsWrap) {
  struct Case {
    float pitch;
    int clipRate;
    // Follows from 1000 / pitch * 44100 / clipRate: pitch 2 gives 500, and a 22050 Hz clip at
    // pitch 1 gives 2000.
    int framesHeard;  // output frames at 44.1 kHz before the 1000-frame clip ends
  } cases[] = {{1, 44100, 1000}, {2, 44100, 500}, {0.5f, 44100, 2000}, {1, 22050, 2000}};
  for (const Case& c : cases) {
    AudioClip clip = Constant(0.5f, 1000, c.clipRate);
    Mixer m;
    Out out;
    auto id = m.CreateSource();
    m.SetClip(id, &clip);
    m.SetPitch(id, c.pitch);
    m.Play(id);
    out.Mix(m, 4000);
    // Looks two frames before the expected end and one after it, which leaves room for rounding in
    // the resampling.
    EXPECT_NE(out.buffer[2 * (c.framesHeard - 2)], 0.0f) << "pitch " << c.pitch << " rate " << c.clipRate;
    EXPECT_EQ(out.buffer[2 * (c.framesHeard + 1)], 0.0f) << "pitch " << c.pitch << " rate " << c.clipRate;
    EXPECT_FALSE(m.IsPlaying(id));
  }
  AudioClip loop = Constant(0.5f, 1000);
  Mixer m;
  Out out;
  auto id = m.CreateSource();
  m.SetClip(id, &loop);
  m.SetLoop(id, true);
  m.Play(id);
  for (int i = 0; i < 10; ++i) out.Mix(m, 777);
  EXPECT_TRUE(m.IsPlaying(id));
  EXPECT_NEAR(out.buffer[2 * 776], 0.5f, 1e-3) << "still heard after many buffers";
  // Ten blocks of 777 frames are 7770, which is seven full turns of the clip and 770 frames into
  // the eighth.
  EXPECT_NEAR(m.PlayPosition(id), std::fmod(7770.0, 1000.0) / 44100, 1e-6);
}

TEST(SdlMixerTest, OneShotsOverlapBesideTheSourcesOwnClipAndClipAtFullScale) {
  AudioClip music = Constant(0.25f, 100000), click = Constant(0.25f, 100);
  // The limit of 2 is for one-shots; the source's own clip plays beside them.
  Mixer m(2);
  Out out;
  auto id = m.CreateSource();
  m.SetClip(id, &music);
  m.Play(id);
  m.PlayOneShot(id, &click, 1);
  m.PlayOneShot(id, &click, 1);
  EXPECT_NEAR(out.Mix(m, 200), 0.75f, 1e-3) << "music and two clicks together";
  EXPECT_NEAR(out.buffer[2 * 150], 0.25f, 1e-3) << "the clicks end by themselves";
  EXPECT_TRUE(m.IsPlaying(id));
  for (int i = 0; i < 5; ++i) m.PlayOneShot(id, &click, 2);  // past the limit: the oldest give way
  // A one-shot volume of 2 really doubles the click, to 0.5. Were it held at 1, the sum would be
  // 0.75 and this check would fail.
  EXPECT_NEAR(out.Mix(m, 10), 1.0f, 1e-6) << "0.25 + 2 x 0.5, clipped at full scale";
}

TEST(SdlMixerTest, PausingTheApplicationSilencesAndHoldsAndSourcesPauseAndRestart) {
  AudioClip clip = Constant(0.5f, 10000);
  Mixer m;
  Out out;
  auto id = m.CreateSource();
  m.SetClip(id, &clip);
  m.Play(id);
  out.Mix(m, 1000);
  m.SetPaused(true);
  EXPECT_EQ(out.Mix(m, 1000), 0.0f);
  EXPECT_NEAR(m.PlayPosition(id), 1000.0 / 44100, 1e-6) << "nothing moves on in the background";
  m.SetPaused(false);
  // Lifting the application's pause carries on from the held position, unlike Pause on a source
  // followed by Play, which starts the clip over as shown below.
  EXPECT_NEAR(out.Mix(m, 10), 0.5f, 1e-3);

  m.Pause(id);
  EXPECT_FALSE(m.IsPlaying(id));
  EXPECT_EQ(out.Mix(m, 10), 0.0f);
  m.Play(id);
  EXPECT_TRUE(m.IsPlaying(id));
  EXPECT_NEAR(m.PlayPosition(id), 0, 1e-9) << "Play starts the clip from its beginning";
  m.DestroySource(id);
  EXPECT_FALSE(m.IsPlaying(id));
  EXPECT_EQ(out.Mix(m, 10), 0.0f);
}

// The device's mixer and the simulator's null backend keep one play state: the same calls, and
// the same time played (device frames for one, seconds for the other), leave both alike.
TEST(SdlMixerTest, PlaysByTheSameRulesAsTheNullBackend) {
  AudioClip clip = Constant(0.5f, 1000);
  Mixer m;
  engine::NullAudioBackend null;
  Out out;
  std::vector<engine::AudioBackend::SourceId> ids;
  for (engine::AudioBackend* b : {static_cast<engine::AudioBackend*>(&m), static_cast<engine::AudioBackend*>(&null)}) {
    // The first source is left unused, so the id under test is not the first one handed out.
    b->CreateSource();
    ids.push_back(b->CreateSource());
  }
  ASSERT_EQ(ids[0], ids[1]);
  const auto id = ids[0];
  // Each step: calls on both, then `frames` frames played; a step of -1 frames skips playing.
  struct Step {
    const char* what;
    void (*call)(engine::AudioBackend& b, engine::AudioBackend::SourceId id, const AudioClip* clip);
    int frames;
    bool playing;
    // State carries over from step to step, so the order of the table matters. At pitch 8, 100
    // frames move 800 into the clip; the next 100 run past frame 1000, which stops it back at 0.
    double position;  // seconds
  } steps[] = {
      {"a clip alone does not play", [](auto& b, auto i, auto c) { b.SetClip(i, c); }, 100, false, 0},
      {"play", [](auto& b, auto i, auto) { b.Play(i); }, 300, true, 300.0 / 44100},
      {"pause holds", [](auto& b, auto i, auto) { b.Pause(i); }, 300, false, 300.0 / 44100},
      {"play starts over", [](auto& b, auto i, auto) { b.Play(i); }, 0, true, 0},
      {"a negative pitch plays forwards, 8 at most",
       [](auto& b, auto i, auto) { b.SetPitch(i, -20); }, 100, true, 800.0 / 44100},
      {"the end of a one-time clip stops it at its start", [](auto&, auto, auto) {}, 100, false, 0},
      {"a loop wraps", [](auto& b, auto i, auto) {
         // Undoes the pitch of 8 from the earlier step, so 1300 frames wrap once and end at 300;
         // the NaN step then adds 100 to reach 400.
         b.SetPitch(i, 1);
         b.SetLoop(i, true);
         b.Play(i);
       }, 1300, true, 300.0 / 44100},
      {"NaN pitch plays at 1", [](auto& b, auto i, auto) { b.SetPitch(i, std::nanf("")); }, 100, true, 400.0 / 44100},
      {"setting a clip stops", [](auto& b, auto i, auto c) { b.SetClip(i, c); }, 100, false, 0},
      {"a destroyed source is gone", [](auto& b, auto i, auto) {
         b.Play(i);
         b.DestroySource(i);
       }, 100, false, 0},
  };
  for (const Step& s : steps) {
    s.call(m, id, &clip);
    s.call(null, id, &clip);
    if (s.frames > 0) {
      out.Mix(m, s.frames);
      // The mixer counts device frames and this backend counts seconds, so the frames are divided
      // by the rate to give both the same time.
      null.Advance(s.frames / 44100.0);
    }
    EXPECT_EQ(m.IsPlaying(id), s.playing) << "mixer: " << s.what;
    EXPECT_EQ(null.IsPlaying(id), s.playing) << "null: " << s.what;
    EXPECT_NEAR(m.PlayPosition(id), s.position, 1e-6) << "mixer: " << s.what;
    EXPECT_NEAR(null.PlayPosition(id), s.position, 1e-6) << "null: " << s.what;
  }
  null.SetVolume(null.CreateSource(), 2);
  EXPECT_FLOAT_EQ(null.Get(id)->volume, 1) << "the null backend clamps a volume as the mixer does";
}

}  // namespace

namespace {

// Root mean square over both channels of 4096 frames, about 93 ms. It grows in proportion to
// volume, so a quarter of the volume gives a quarter of the result. Measuring also plays the sound
// on, so two calls hear different passages.
double Loudness(Mixer& m) {
  std::vector<float> buffer(2 * 4096);
  m.Mix(buffer.data(), 4096, 2, 44100);
  double sum = 0;
  for (float s : buffer) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(buffer.size()));
}

TEST(SdlMixerTest, TheGameIsHeardThroughTheMixerAndTheMusicFollowsItsVolumeSetting) {
  engine::MemoryPreferenceStore prefs;
  // The preferences and the mixer are declared before the host because the configuration passes
  // their addresses; they then outlive it even when a failed ASSERT leaves the test early.
  Mixer mixer;
  game::GameHostConfig config;
  config.world.prefs = &prefs;
  config.world.audio = &mixer;
  config.world.contentDir = game::DefaultContentDir();
  config.extras = apps::ShippedExtras();
  std::vector<std::string> errors;
  auto host = game::GameHost::Start(config, &errors);
  ASSERT_TRUE(host) << (errors.empty() ? "" : errors.front());
  for (int i = 0; i < 5; ++i) host->world().RunFrame(1.0 / 60);
  const double music = Loudness(mixer);
  EXPECT_GT(music, 0.01) << "the idle music plays";
  KAVSoundManagement* sound = KAVSoundManagement::Instance(host->world());
  ASSERT_TRUE(sound);
  sound->KAVMusicVolume.Set(0.25f, true);
  host->world().RunFrame(1.0 / 60);
  // The margin is a tenth of the first loudness, since the music has moved on between the two
  // measurements.
  EXPECT_NEAR(Loudness(mixer), music * 0.25, music * 0.1) << "a quarter of the volume";
  sound->KAVMusicVolume.Set(0, true);
  host->world().RunFrame(1.0 / 60);
  EXPECT_LT(Loudness(mixer), 1e-6);
  host.reset();  // the world's sources go before the mixer
}

}  // namespace
