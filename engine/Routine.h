// Routines: C++20 coroutines started on a component and resumed by the world once per frame,
// after Update. A routine waits with `co_await NextFrame()`, `co_await WaitSeconds(s)` (game
// time), `co_await WaitRealSeconds(s)` (unscaled time), `co_await WaitUntil(pred)` or
// `co_await WaitWhile(pred)`. It ends when it returns, when stopped, when its component is
// destroyed or when its object is deactivated. Coroutine frames are recycled, so starting a
// routine in steady state does not touch the heap.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "engine/Delegate.h"

namespace engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until, While };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double seconds = 0;       // for the timed waits: duration when awaited, deadline once armed
  Delegate<bool()> predicate;
};

// Allocation of coroutine frames from per-size free lists that are never handed back.
void* AllocateRoutineFrame(size_t size);
void FreeRoutineFrame(void* p, size_t size);

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    bool armed = false;  // the world has turned a duration into a deadline
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    static void* operator new(size_t size) { return AllocateRoutineFrame(size); }
    static void operator delete(void* p, size_t size) { FreeRoutineFrame(p, size); }
    std::exception_ptr error;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = nullptr;
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  // Gives up ownership of the coroutine (the world takes it over).
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Names a started routine; StopRoutine with a stale handle does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// The awaitable of every wait: it records the wait in the promise and suspends.
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    h.promise().wait = wait;
    h.promise().armed = false;
  }
  void await_resume() const noexcept {}
};

inline WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0, {}}}; }
// A reusable wait of a fixed length in game time; `co_await` it as often as needed.
struct WaitSeconds {
  float seconds;
  explicit WaitSeconds(float s) : seconds(s) {}
  WaitAwaiter operator co_await() const { return {{WaitKind::GameSeconds, seconds, {}}}; }
};
struct WaitRealSeconds {
  float seconds;
  explicit WaitRealSeconds(float s) : seconds(s) {}
  WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds, {}}}; }
};
inline WaitAwaiter WaitUntil(Delegate<bool()> pred) { return {{WaitKind::Until, 0, std::move(pred)}}; }
inline WaitAwaiter WaitWhile(Delegate<bool()> pred) { return {{WaitKind::While, 0, std::move(pred)}}; }

}  // namespace engine
