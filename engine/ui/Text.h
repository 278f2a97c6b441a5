// The text label; see Graphic.h.
#pragma once
#include "engine/ui/Graphic.h"
