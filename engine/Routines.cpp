// Routine scheduling: arming waits, resuming, and ending routines.
#include "engine/Routines.h"

#include <algorithm>
#include <exception>

#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"

namespace engine {
namespace {
// Timed waits end on the frame whose time reaches the deadline; the tolerance keeps a frame rate
// that divides the wait exactly from slipping a frame through rounding.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

Routines::~Routines() { Clear(); }

void Routines::Clear() {
  for (auto& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

// Entries stay in start order, so in id order.
Routines::Entry* Routines::Find(uint64_t id) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const Entry& e, uint64_t v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

void Routines::MarkDead(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  --e.owner->liveRoutines_;
}

RoutineHandle Routines::Start(Component* owner, Routine routine) {
  if (!routine) return {};
  if (!owner->IsAlive() || !owner->gameObject()->activeInHierarchy()) {
    Log::Error(DescribeCall("Routine", owner) + " could not start because the object is inactive");
    return {};
  }
  const uint64_t id = nextId_++;
  entries_.push_back({id, owner, routine.Release(), time_.frameCount, true, false});
  ++owner->liveRoutines_;
  owner->lastRoutine_ = id;
  Routine::Handle h = entries_.back().handle;
  h.resume();  // the body's exceptions are kept in the promise, never thrown here
  // The list may have grown while the routine ran.
  Entry& e = *Find(id);
  e.running = false;
  if (e.dead || e.handle.done())
    Finish(e);
  else
    Arm(e);
  return {id};
}

void Routines::Finish(Entry& e) {
  if (e.handle) {
    if (std::exception_ptr error = e.handle.promise().error) {
      try {
        std::rethrow_exception(error);
      } catch (...) {
        LogCallbackFailure(DescribeCall("Routine", e.owner));
      }
    }
    e.handle.destroy();
    e.handle = nullptr;
  }
  MarkDead(e);
}

void Routines::Arm(Entry& e) {
  auto& p = e.handle.promise();
  e.armedFrame = time_.frameCount;
  if (p.armed) return;
  p.armed = true;
  if (p.wait.kind == WaitKind::GameSeconds) p.wait.seconds += time_.time;
  if (p.wait.kind == WaitKind::RealSeconds) p.wait.seconds += time_.unscaledTime;
}

bool Routines::WaitOver(Entry& e, bool& failed) {
  if (time_.frameCount <= e.armedFrame) return false;
  auto& w = e.handle.promise().wait;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::GameSeconds: return time_.time + kWaitEpsilon >= w.seconds;
    case WaitKind::RealSeconds: return time_.unscaledTime + kWaitEpsilon >= w.seconds;
    case WaitKind::Until:
    case WaitKind::While: {
      if (!w.predicate) return true;
      bool value = false;
      const Component* owner = e.owner;
      // A condition that throws ends its routine: the wait could never be decided.
      failed = !RunGuarded([&] { value = w.predicate(); }, [owner] { return DescribeCall("Wait condition of a routine", owner); });
      return w.kind == WaitKind::Until ? value : !value;
    }
  }
  return true;
}

void Routines::Step() {
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    if (entries_[i].dead || entries_[i].running) continue;
    bool failed = false;
    const bool over = WaitOver(entries_[i], failed);
    if (entries_[i].dead) continue;  // the condition stopped it
    if (failed) {
      Finish(entries_[i]);
      continue;
    }
    if (!over) continue;
    entries_[i].running = true;
    entries_[i].handle.resume();
    Entry& e = entries_[i];
    e.running = false;
    if (e.dead || e.handle.done())
      Finish(e);
    else
      Arm(e);
  }
  std::erase_if(entries_, [](const Entry& e) { return e.dead && !e.handle; });
}

void Routines::Stop(Component* owner, RoutineHandle h) {
  if (!h) return;
  if (Entry* e = Find(h.id); e && e->owner == owner && !e->dead) {
    MarkDead(*e);
    if (!e->running) Finish(*e);
  }
}

void Routines::StopAll(Component* owner) {
  if (owner->liveRoutines_ == 0) return;
  if (owner->liveRoutines_ == 1)
    if (Entry* e = Find(owner->lastRoutine_); e && e->owner == owner && !e->dead) {
      MarkDead(*e);
      if (!e->running) Finish(*e);
      return;
    }
  for (auto& e : entries_)
    if (e.owner == owner && !e.dead) {
      MarkDead(e);
      if (!e.running) Finish(e);
    }
}

size_t Routines::Count() const {
  size_t n = 0;
  for (auto& e : entries_) n += !e.dead;
  return n;
}

}  // namespace engine
