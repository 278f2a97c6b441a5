// One row of the sound table: a named clip (or a set to pick from) and how it plays.
#pragma once

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"
#include "engine/Reflect.h"

struct KAVSound {
  std::string name;
  // Plays one clip of `clips`, chosen uniformly, as a one-shot instead of `clip`.
  bool random = false;
  const engine::AudioClip* clip = nullptr;
  std::vector<const engine::AudioClip*> clips;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playAwake = false;

  // The source the sound manager made for this row at creation; not content.
  engine::Ref<engine::AudioSource> source;

  void Fields(engine::FieldVisitor& v) {
    v("name", name);
    v("random", random);
    v("clip", clip);
    v("clips", clips);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("playAwake", playAwake);
  }
};
