// A component that plays clips through one source of the world's audio backend.
// Settings forward to the backend as they are set; the source lives from Awake to OnDestroy.
#pragma once

#include "engine/AudioBackend.h"
#include "engine/Component.h"

namespace engine {

struct AudioClip;

class AudioSource : public Component {
  ENGINE_COMPONENT(AudioSource, Component)

 public:
  AudioSource() = default;
  ~AudioSource() override;

  // Read when the component becomes enabled: with a clip, playback starts then.
  bool playOnAwake = true;

  // The clip is not owned (assets live as long as the world). Setting it stops playback.
  const AudioClip* clip() const { return clip_; }
  void SetClip(const AudioClip* clip);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  float volume() const { return volume_; }
  void SetVolume(float volume);
  // Playback speed factor; 1 is the recorded speed.
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);

  // Starts the clip from the beginning. Before Awake (no source yet) this does nothing.
  void Play();
  void Stop();
  // Holds the position; Play starts over from the beginning.
  void Pause();
  // Plays `clip` once over whatever the source plays; it does not count as "playing".
  void PlayOneShot(const AudioClip* clip, float volumeScale = 1);
  // True exactly while the source's own clip plays.
  bool isPlaying() const;
  // Seconds into the clip (real time scaled by the pitch).
  double time() const;
  // The backend source, from Awake until OnDestroy (for backends and tests).
  bool hasSource() const { return backend_ != nullptr; }
  AudioBackend::SourceId sourceId() const { return id_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Fields(FieldVisitor& v) override;

 private:
  void Release();
  void Apply();

  const AudioClip* clip_ = nullptr;
  bool loop_ = false;
  float volume_ = 1;
  float pitch_ = 1;
  // The backend is the world's; the world destroys its objects before its own backend.
  AudioBackend* backend_ = nullptr;
  AudioBackend::SourceId id_ = 0;
};

}  // namespace engine
