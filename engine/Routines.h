// The routine scheduler of a world: started routines, their waits, and the once-a-frame step
// that resumes those whose wait is over (after Update; see World.h for the frame order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class Component;

class Routines {
 public:
  explicit Routines(const Time& time) : time_(time) {}
  ~Routines();
  Routines(const Routines&) = delete;
  Routines& operator=(const Routines&) = delete;

  // Runs `routine` at once up to its first wait and keeps it, owned by `owner`. Starting on a
  // destroyed component or an object that is not active logs an error and returns an empty
  // handle. May be called from inside a routine or any lifecycle step.
  RoutineHandle Start(Component* owner, Routine routine);
  // Ends a routine of `owner`; a stale or foreign handle does nothing. A routine may stop
  // itself: it ends at its next suspension.
  void Stop(Component* owner, RoutineHandle handle);
  void StopAll(Component* owner);
  // Resumes, in start order, every routine whose wait is over; routines started during the
  // step are first resumed on the next one. A routine that throws, or whose wait condition
  // throws, ends with an error line naming its component.
  void Step();
  // Routines that have not ended.
  size_t Count() const;
  // Ends every routine without resuming it (the world's teardown).
  void Clear();

 private:
  struct Entry {
    uint64_t id;
    Component* owner;
    Routine::Handle handle;
    int64_t armedFrame;
    bool running;
    bool dead;
  };
  void Arm(Entry& e);
  bool WaitOver(Entry& e, bool& failed);
  void Finish(Entry& e);
  void MarkDead(Entry& e);
  Entry* Find(uint64_t id);

  const Time& time_;
  std::vector<Entry> entries_;
  uint64_t nextId_ = 1;
};

}  // namespace engine
