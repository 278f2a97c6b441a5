// Value tweens: uniform or per-axis scale of a transform toward a target over a duration, with a
// delay and an ease, in game or real time; delayed calls; kill without completing. Records are
// recycled, so a tween started in steady state does not touch the heap.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Transform;

enum class Ease { Linear, OutQuad, OutBack, InOutSine };

// Eased progress for t in [0, 1]; `overshoot` only matters for OutBack.
float Evaluate(Ease ease, float t, float overshoot = 1.70158f);

// Names a tween or delayed call; stale handles are ignored.
struct TweenHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: no tween
  explicit operator bool() const { return generation != 0; }
};

class Tweens;

// Returned by the starters to set options before the first step.
class TweenBuilder {
 public:
  TweenBuilder(Tweens* t, TweenHandle h) : tweens_(t), handle_(h) {}
  TweenBuilder& SetDelay(float seconds);
  TweenBuilder& SetEase(Ease ease, float overshoot = 1.70158f);
  // Counts in real time, independent of the time scale.
  TweenBuilder& SetUnscaled(bool unscaled = true);
  TweenBuilder& OnComplete(Delegate<void()> action);
  TweenHandle handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }

 private:
  Tweens* tweens_;
  TweenHandle handle_;
};

class Tweens {
 public:
  // Scales `target` from its scale when the tween starts (after the delay) to `to`.
  TweenBuilder ScaleTo(Transform* target, Vec3 to, float duration);
  TweenBuilder ScaleTo(Transform* target, float to, float duration) { return ScaleTo(target, Vec3(to), duration); }
  // Calls `action` after `delay` seconds, real time unless `unscaled` is false.
  TweenBuilder DelayedCall(float delay, Delegate<void()> action, bool unscaled = true);

  bool IsActive(TweenHandle h) const;
  // Stops the tween; with `complete` it jumps to its end and runs its completion first.
  void Kill(TweenHandle h, bool complete = false);
  // Kills every tween on `target`; returns how many.
  int KillTarget(const Transform* target, bool complete = false);
  int ActiveCount() const;

  // Advances every tween by one frame. Tweens started during the step begin on the next one.
  void Step(float deltaTime, float unscaledDeltaTime);

 private:
  friend class TweenBuilder;
  struct Record {
    uint32_t generation = 1;
    bool active = false;
    bool isCall = false;
    bool unscaled = false;
    bool begun = false;  // the start value has been taken
    bool fresh = false;  // started during the current step
    Ref<Transform> target;
    Vec3 from{}, to{};
    float duration = 0, delay = 0, elapsed = 0;
    Ease ease = Ease::OutQuad;
    float overshoot = 1.70158f;
    Delegate<void()> onComplete;
  };
  Record* Get(TweenHandle h);
  const Record* Get(TweenHandle h) const;
  TweenHandle Allocate();
  void Free(uint32_t index);
  void Apply(Record& r, float progress);

  std::vector<Record> records_;
  std::vector<uint32_t> free_;
  bool stepping_ = false;
};

}  // namespace engine
