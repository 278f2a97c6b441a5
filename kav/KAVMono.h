// The toolkit's base component: a destroy notification and delayed actions.
#pragma once

#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"

class KAVMono : public engine::Component {
  ENGINE_COMPONENT(KAVMono, engine::Component)

 public:
  // Raised by the destroy step.
  engine::Event<> destroyEvent;

  // The destroy step: run by the engine when the component is destroyed, and by the pool when
  // it recycles an item that was waiting for a timed return.
  void OnDestroy() override {
    if (!destroyEvent.empty()) destroyEvent.Invoke();
  }

  // Waits `after` seconds of game time, then calls `action` once. Returned unstarted.
  engine::Routine EnumDoItAfter(float after, engine::Delegate<void()> action) {
    co_await engine::WaitSeconds(after);
    if (action) action();  // a missing action is a no-op rather than a crash
  }

  // Starts EnumDoItAfter on this component; it ends unrun if the object is deactivated first.
  engine::RoutineHandle DoItAfter(float after, engine::Delegate<void()> action) {
    return StartRoutine(EnumDoItAfter(after, std::move(action)));
  }
};
