// Mixing of sources and one-shots, with linear-interpolation resampling.
#include "engine/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Assets.h"
#include "engine/Log.h"

namespace engine {

// Sums playing sources and one-shots into an interleaved float buffer, resampling each clip to the
// output rate. The control methods and Mix share sources_, oneShots_ and paused_ under one mutex,
// and MixVoice relies on its caller holding it. Clips are loaded before the lock is taken, so
// samples are ready by the time Mix reads them. One-shots refer to a source for volume and pitch
// and go when it is destroyed. Their vector is reserved up front and never outgrows that bound, so
// adding one does not reallocate.
Mixer::Mixer(int maxOneShots) : maxOneShots_(static_cast<size_t>(std::max(1, maxOneShots))) {
  oneShots_.reserve(maxOneShots_);
}

const AudioClip* Mixer::Loaded(const AudioClip* clip) {
  if (!clip) return nullptr;
  std::string error;
  if (!clip->LoadSamples(&error)) {
    Log::Warning("Mixer: cannot read the samples of " + clip->address + ": " + error + "; it plays silent");
    return clip;  // keeps its play state; it just has nothing to hear
  }
  return clip;
}

AudioBackend::SourceId Mixer::CreateSource() {
  std::lock_guard lock(mutex_);
  return sources_.Create();
}

void Mixer::DestroySource(SourceId id) {
  std::lock_guard lock(mutex_);
  if (sources_.Destroy(id)) std::erase_if(oneShots_, [id](const OneShot& o) { return o.source == id; });
}

void Mixer::SetClip(SourceId id, const AudioClip* clip) {
  clip = Loaded(clip);  // file reading outside the lock: the device never waits for a disk
  std::lock_guard lock(mutex_);
  sources_.SetClip(id, clip);
}

void Mixer::Play(SourceId id) {
  std::lock_guard lock(mutex_);
  sources_.Play(id);
}

void Mixer::Stop(SourceId id) {
  std::lock_guard lock(mutex_);
  sources_.Stop(id);
}

void Mixer::Pause(SourceId id) {
  std::lock_guard lock(mutex_);
  sources_.Pause(id);
}

void Mixer::PlayOneShot(SourceId id, const AudioClip* clip, float volumeScale) {
  clip = Loaded(clip);
  std::lock_guard lock(mutex_);
  // sources_ decides whether the one-shot may start; on a refusal no voice is added or replaced.
  if (!sources_.OneShot(id, clip)) return;
  OneShot shot{id, {clip, 0, volumeScale}};
  if (oneShots_.size() < maxOneShots_) {
    oneShots_.push_back(shot);
    return;
  }
  // Full: the voice with the least left to play gives way.
  auto left = [](const OneShot& o) {
    // Samples are interleaved, so 2000 samples in stereo are 1000 frames; at position 900 this
    // voice has 100 left. Pitch is not taken into account.
    const double frames = static_cast<double>(o.voice.clip->samples.size()) / std::max(1, o.voice.clip->channels);
    return frames - o.voice.position;
  };
  *std::min_element(oneShots_.begin(), oneShots_.end(),
                    [&](const OneShot& a, const OneShot& b) { return left(a) < left(b); }) = shot;
}

void Mixer::SetLoop(SourceId id, bool loop) {
  std::lock_guard lock(mutex_);
  sources_.SetLoop(id, loop);
}

void Mixer::SetVolume(SourceId id, float volume) {
  std::lock_guard lock(mutex_);
  sources_.SetVolume(id, volume);
}

void Mixer::SetPitch(SourceId id, float pitch) {
  std::lock_guard lock(mutex_);
  sources_.SetPitch(id, pitch);
}

bool Mixer::IsPlaying(SourceId id) const {
  std::lock_guard lock(mutex_);
  return sources_.IsPlaying(id);
}

double Mixer::PlayPosition(SourceId id) const {
  std::lock_guard lock(mutex_);
  const AudioSourceState* s = sources_.Get(id);
  // Position counts clip frames, so 22050 in a 44100 Hz clip is 0.5 seconds. An unknown source,
  // one without a clip, or a rate of zero gives 0.
  return s && s->clip && s->clip->sampleRate > 0 ? s->position / s->clip->sampleRate : 0;
}

void Mixer::SetPaused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

bool Mixer::MixVoice(Voice& v, float pitch, bool loop, float* out, int frames, int channels, int rate) {
  const AudioClip& clip = *v.clip;
  const int cc = std::max(1, clip.channels);
  const size_t clipFrames = clip.samples.size() / static_cast<size_t>(cc);
  if (clipFrames == 0 || clip.sampleRate <= 0 || rate <= 0) {
    // Nothing to hear; a looping clip keeps "playing", a one-time clip ends at once.
    return loop;
  }
  // Clip frames advanced per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output moves
  // 0.5 a frame, so every second output frame falls halfway between samples.
  const double step = static_cast<double>(pitch) * clip.sampleRate / rate;
  const double length = static_cast<double>(clipFrames);
  constexpr float kScale = 1.0f / 32768.0f;
  for (int f = 0; f < frames; ++f) {
    if (v.position >= length) {
      if (!loop) return false;
      // Keeping the overshoot avoids a jump in timing at the loop point: with length 100, position
      // 100.5 becomes 0.5.
      v.position = std::fmod(v.position, length);
    }
    const size_t i0 = static_cast<size_t>(v.position);
    // The last frame blends into the first when looping; otherwise it is held, which also keeps
    // the index in range.
    const size_t i1 = i0 + 1 < clipFrames ? i0 + 1 : (loop ? 0 : i0);
    const float t = static_cast<float>(v.position - static_cast<double>(i0));
    float* frame = out + static_cast<ptrdiff_t>(f) * channels;
    for (int c = 0; c < channels; ++c) {
      const int from = c < cc ? c : cc - 1;  // a mono clip feeds every channel
      const float a = clip.samples[i0 * static_cast<size_t>(cc) + static_cast<size_t>(from)];
      const float b = clip.samples[i1 * static_cast<size_t>(cc) + static_cast<size_t>(from)];
      // Adds to what earlier voices left in the buffer, so it must start zeroed. With a = 100, b =
      // 200 and t = 0.25 the sample is 125 before scaling.
      frame[c] += (a + (b - a) * t) * kScale * v.volume;
    }
    v.position += step;
  }
  // Reports the end in the same block that reaches it, so a finished voice is not kept until the
  // next Mix.
  if (v.position >= length && !loop) return false;
  return true;
}

void Mixer::Mix(float* out, int frames, int channels, int rate) {
  // Clearing comes before the pause check so that a paused mixer outputs silence; returning there
  // leaves the play positions where they were.
  std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * static_cast<size_t>(channels));
  std::lock_guard lock(mutex_);
  if (paused_) return;
  sources_.ForEachPlaying([&](AudioSourceState& s) {
    Voice v{s.clip, s.position, s.volume};
    if (!MixVoice(v, s.pitch, s.loop, out, frames, channels, rate)) s.Ended();
    else s.position = v.position;
  });
  for (size_t i = 0; i < oneShots_.size();) {
    OneShot& o = oneShots_[i];
    const AudioSourceState* s = sources_.Get(o.source);
    Voice v = o.voice;
    // The source's volume is applied at mix time, so changing it also affects one-shots already
    // sounding.
    v.volume = o.voice.volume * (s ? s->volume : 0);
    if (!s || !MixVoice(v, s->pitch, false, out, frames, channels, rate)) {
      // The last voice fills the gap and i stays put, so the moved voice is mixed next. Order does
      // not matter because voices are summed.
      oneShots_[i] = oneShots_.back();
      oneShots_.pop_back();
      continue;
    }
    o.voice.position = v.position;
    ++i;
  }
  // Limits the finished sum and not each voice: 0.8 + 0.7 becomes 1.0, while a later voice of
  // opposite sign can still bring a peak back in range.
  for (size_t i = 0, n = static_cast<size_t>(frames) * static_cast<size_t>(channels); i < n; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
