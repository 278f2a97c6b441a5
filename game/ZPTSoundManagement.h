// The game's sound manager: the toolkit's, with a hook before the first frame kept for the game.
#pragma once

#include "kav/KAVSoundManagement.h"

class ZPTSoundManagement : public KAVSoundManagement {
  ENGINE_COMPONENT(ZPTSoundManagement, KAVSoundManagement)

 public:
  // Binds the volume settings, as the toolkit's manager does.
  void Start() override;
};
