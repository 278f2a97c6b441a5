// The scrolling two-quad sprite mesh that KAVBackgroundSpriteMeshMove drives (see SpriteMeshOffset).
#pragma once

#include "kav/SpriteMeshOffset.h"

class KAVSpriteMeshOffset : public SpriteMeshOffset {
  ENGINE_COMPONENT(KAVSpriteMeshOffset, SpriteMeshOffset)
};
