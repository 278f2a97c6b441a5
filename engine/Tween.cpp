// Tween stepping and eases.
#include "engine/Tween.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Transform.h"

namespace engine {

float Evaluate(Ease ease, float t, float overshoot) {
  t = Clamp01(t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutSine: return -(std::cos(3.14159265358979f * t) - 1) / 2;
    // Cubic in u, which runs from -1 to 0, so the curve starts at 0 and ends at 1 for any
    // overshoot. In between it passes 1: with 1.70158 and t = 0.5 it gives about 1.088.
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
    }
  }
  return t;
}

TweenBuilder& TweenBuilder::SetDelay(float s) {
  // The record is looked up by handle on each call, since records_ can reallocate; a stale handle
  // makes the setter do nothing.
  if (auto* r = tweens_->Get(handle_)) r->delay = s;
  return *this;
}
TweenBuilder& TweenBuilder::SetEase(Ease e, float overshoot) {
  if (auto* r = tweens_->Get(handle_)) {
    r->ease = e;
    r->overshoot = overshoot;
  }
  return *this;
}
TweenBuilder& TweenBuilder::SetUnscaled(bool u) {
  if (auto* r = tweens_->Get(handle_)) r->unscaled = u;
  return *this;
}
TweenBuilder& TweenBuilder::OnComplete(Delegate<void()> a) {
  if (auto* r = tweens_->Get(handle_)) r->onComplete = std::move(a);
  return *this;
}

// Reuses the most recently freed slot, else appends one. Appending can move every record, so no
// Record reference may be held across this call.
TweenHandle Tweens::Allocate() {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[index];
  uint32_t gen = r.generation;
  // Resets every option left by the previous user but carries the generation over, so older
  // handles to this slot still fail to match.
  r = Record{};
  r.generation = gen;
  r.active = true;
  // Step rereads the record count as it loops, so without this mark it could advance a tween that
  // a callback has just added.
  r.fresh = stepping_;
  return {index, gen};
}

void Tweens::Free(uint32_t index) {
  Record& r = records_[index];
  r.active = false;
  r.target = nullptr;
  r.onComplete = nullptr;
  // Retires all handles to this slot. Zero means "no tween", so a wrap from 4294967295 goes to 1.
  if (++r.generation == 0) r.generation = 1;
  free_.push_back(index);
}

Tweens::Record* Tweens::Get(TweenHandle h) {
  if (!h || h.index >= records_.size()) return nullptr;
  Record& r = records_[h.index];
  return r.active && r.generation == h.generation ? &r : nullptr;
}
const Tweens::Record* Tweens::Get(TweenHandle h) const { return const_cast<Tweens*>(this)->Get(h); }

TweenBuilder Tweens::ScaleTo(Transform* target, Vec3 to, float duration) {
  TweenHandle h = Allocate();
  Record& r = records_[h.index];
  r.target = target;
  r.to = to;
  r.duration = duration;
  return {this, h};
}

TweenBuilder Tweens::DelayedCall(float delay, Delegate<void()> action, bool unscaled) {
  TweenHandle h = Allocate();
  Record& r = records_[h.index];
  r.isCall = true;
  r.delay = delay;
  r.unscaled = unscaled;
  r.onComplete = std::move(action);
  return {this, h};
}

bool Tweens::IsActive(TweenHandle h) const { return Get(h) != nullptr; }

void Tweens::Apply(Record& r, float progress) {
  if (Transform* t = r.target.get()) t->SetLocalScale(Lerp(r.from, r.to, Evaluate(r.ease, progress, r.overshoot)));
}

void Tweens::Kill(TweenHandle h, bool complete) {
  Record* r = Get(h);
  if (!r) return;
  Delegate<void()> done;
  if (complete) {
    if (!r->isCall) {
      // Until a tween begins, its start value is unset, so it is taken here just as Step would
      // take it.
      if (!r->begun && r->target) r->from = r->target->localScale();
      Apply(*r, 1);
    }
    done = r->onComplete;
  }
  Ref<Transform> target = r->target;
  // Freed before the completion runs, so the callback sees the handle as inactive and may start
  // tweens that reuse this slot; hence the copies above.
  Free(h.index);
  if (done) RunGuarded(done, [&target] { return DescribeCall("Completion of a killed tween", target ? target->gameObject() : nullptr); });
}

int Tweens::KillTarget(const Transform* target, bool complete) {
  int n = 0;
  for (uint32_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    // Delayed calls have no target, so without the isCall test a null `target` would match them.
    if (r.active && !r.isCall && r.target.get() == target) {
      Kill({i, r.generation}, complete);
      ++n;
    }
  }
  return n;
}

int Tweens::ActiveCount() const {
  int n = 0;
  for (auto& r : records_) n += r.active;
  return n;
}

void Tweens::Step(float dt, float unscaledDt) {
  stepping_ = true;
  for (uint32_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (!r.active) continue;
    if (r.fresh) {
      r.fresh = false;
      continue;
    }
    if (!r.isCall && !r.target) {  // its object is gone
      // The tween ends silently here: its completion is dropped, not run.
      Free(i);
      continue;
    }
    r.elapsed += r.unscaled ? unscaledDt : dt;
    if (r.elapsed < r.delay) continue;
    if (r.isCall) {
      Delegate<void()> action = r.onComplete;
      Free(i);
      if (action) RunGuarded(action, [] { return std::string("Delayed call"); });
      continue;
    }
    if (!r.begun) {
      r.begun = true;
      r.from = r.target->localScale();
    }
    // Elapsed time includes the delay: delay 0.5, duration 1 and elapsed 0.75 give 0.25. A late
    // frame can exceed 1, which Evaluate clamps. A zero duration finishes at once.
    float progress = r.duration <= 0 ? 1.0f : (r.elapsed - r.delay) / r.duration;
    Apply(records_[i], progress);
    if (progress >= 1) {
      Delegate<void()> done = records_[i].onComplete;
      Ref<Transform> target = records_[i].target;
      Free(i);
      if (done) RunGuarded(done, [&target] { return DescribeCall("Completion of a scale tween", target ? target->gameObject() : nullptr); });
    }
  }
  stepping_ = false;
}

}  // namespace engine
