// The image; see Graphic.h.
#pragma once
#include "engine/ui/Graphic.h"
