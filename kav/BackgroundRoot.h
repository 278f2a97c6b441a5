// The root speed source of a family of scrolling backgrounds, one per world: set when a root
// controller is created (a later root replaces an earlier one), never cleared, and read as
// absent once that controller is destroyed.
#pragma once

#include <memory>

#include "engine/Object.h"
#include "engine/Services.h"
#include "engine/World.h"

template <class Controller>
struct BackgroundRoot {
  engine::Ref<Controller> control;

  static engine::Ref<Controller>& Of(engine::World& world) {
    return world.services().GetOrOwn<BackgroundRoot>([] { return std::make_shared<BackgroundRoot>(); }).control;
  }
};
