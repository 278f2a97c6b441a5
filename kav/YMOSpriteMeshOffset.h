// The scrolling two-quad sprite mesh under the name content places by hand (see SpriteMeshOffset).
#pragma once

#include "kav/SpriteMeshOffset.h"

class YMOSpriteMeshOffset : public SpriteMeshOffset {
  ENGINE_COMPONENT(YMOSpriteMeshOffset, SpriteMeshOffset)
};
