// AudioSource: keeps its settings, mirrors them onto its backend source.
#include "engine/AudioSource.h"

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

// Keeps clip, loop, volume and pitch in the component and drives one backend source with them.
// Settings made before Awake are only stored; Awake creates the source and Apply sends them all at
// once, after which the setters store and forward together. Play control and queries act on the
// backend only while backend_ is set. Release gives the source back and clears backend_, so
// running it from both OnDestroy and the destructor destroys the source once.
AudioSource::~AudioSource() { Release(); }

void AudioSource::Release() {
  if (!backend_) return;
  backend_->DestroySource(id_);
  backend_ = nullptr;
}

void AudioSource::Apply() {
  if (!backend_) return;
  backend_->SetClip(id_, clip_);
  backend_->SetLoop(id_, loop_);
  backend_->SetVolume(id_, volume_);
  backend_->SetPitch(id_, pitch_);
}

void AudioSource::Awake() {
  // An existing source is kept, so a repeated call cannot create a second one and lose the first
  // id.
  if (backend_) return;
  backend_ = &world().audio();
  id_ = backend_->CreateSource();
  Apply();
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Release(); }

void AudioSource::SetClip(const AudioClip* clip) {
  clip_ = clip;
  if (backend_) backend_->SetClip(id_, clip);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (backend_) backend_->SetLoop(id_, loop);
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  if (backend_) backend_->SetVolume(id_, volume);
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  if (backend_) backend_->SetPitch(id_, pitch);
}

void AudioSource::Play() {
  if (backend_) backend_->Play(id_);
}

void AudioSource::Stop() {
  if (backend_) backend_->Stop(id_);
}

void AudioSource::Pause() {
  if (backend_) backend_->Pause(id_);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
  if (backend_ && clip) backend_->PlayOneShot(id_, clip, volumeScale);
}

bool AudioSource::isPlaying() const { return backend_ && backend_->IsPlaying(id_); }

double AudioSource::time() const { return backend_ ? backend_->PlayPosition(id_) : 0.0; }

void AudioSource::Fields(FieldVisitor& v) {
  const AudioClip* before = clip_;
  v("clip", clip_);
  v("loop", loop_);
  v("volume", volume_);
  v("pitch", pitch_);
  v("playOnAwake", playOnAwake);
  // A read into a live source (rare: content is read before Awake) must reach the backend,
  // but a write (dump, clone) must not disturb playback.
  if (backend_) {
    // A clip change stops playback, so it is sent only when the visitor really replaced the
    // pointer; the other settings are sent again regardless.
    if (clip_ != before) backend_->SetClip(id_, clip_);
    backend_->SetLoop(id_, loop_);
    backend_->SetVolume(id_, volume_);
    backend_->SetPitch(id_, pitch_);
  }
}

}  // namespace engine
