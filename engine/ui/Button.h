// The UI button; see Selectable.h.
#pragma once
#include "engine/ui/Selectable.h"
