// The listener list of a UI control (a button's click, a slider's change): an engine::Event
// with the add/remove/invoke names UI code expects.
#pragma once

#include "engine/Delegate.h"

namespace engine {

template <class... A>
class UIEvent {
 public:
  using Listener = Delegate<void(A...)>;

  // Listeners run in the order added; a listener added during Invoke first runs on the next one.
  void AddListener(Listener d) { event_ += std::move(d); }
  // Removes the last listener equal to `d` (same object and member function, or same lambda copy).
  void RemoveListener(const Listener& d) { event_ -= d; }
  void RemoveAllListeners() { event_.Clear(); }
  void Invoke(A... a) { event_.Invoke(a...); }
  size_t ListenerCount() const { return event_.size(); }

  UIEvent& operator+=(Listener d) {
    AddListener(std::move(d));
    return *this;
  }
  UIEvent& operator-=(const Listener& d) {
    RemoveListener(d);
    return *this;
  }

 private:
  Event<A...> event_;
};

}  // namespace engine
