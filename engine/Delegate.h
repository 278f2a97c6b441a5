// Delegates and events. A delegate is a function pointer plus storage: no allocation for a
// member binding or a small trivially copyable lambda. A delegate made from (object, member
// function) compares equal to any other made from the same pair, so `event -= Bind(this, &X::F)`
// removes what `event += Bind(this, &X::F)` added. Events call handlers in the order added.
// `event.Connect(handler)` adds a handler and returns the Connection that removes it (see
// Connection.h); components keep theirs in the list that ends them when they are destroyed.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Connection.h"

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  Delegate() = default;
  Delegate(std::nullptr_t) {}

  // Any callable. Small trivially copyable callables live inline; others are shared on the heap.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                              std::is_invocable_r_v<R, F&, A...>>>
  Delegate(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_pointer_v<Fn> && std::is_function_v<std::remove_pointer_t<Fn>>) {
      if (!f) return;
    }
    if constexpr (sizeof(Fn) <= kStorage && std::is_trivially_copyable_v<Fn> &&
                  std::is_trivially_destructible_v<Fn> && alignof(Fn) <= alignof(void*)) {
      new (storage_) Fn(std::forward<F>(f));
      thunk_ = [](const Delegate& d, A... a) -> R {
        return (*std::launder(reinterpret_cast<Fn*>(const_cast<unsigned char*>(d.storage_))))(std::forward<A>(a)...);
      };
    } else {
      heap_ = std::make_shared<Fn>(std::forward<F>(f));
      thunk_ = [](const Delegate& d, A... a) -> R { return (*static_cast<Fn*>(d.heap_.get()))(std::forward<A>(a)...); };
    }
  }

  // A binding of `method` on `object`, equal to every other binding of the same pair.
  template <class C, class M>
  static Delegate Member(C* object, M method) {
    static_assert(sizeof(M) + sizeof(void*) <= kStorage);
    Delegate d;
    std::memcpy(d.storage_, &object, sizeof(object));
    std::memcpy(d.storage_ + sizeof(void*), &method, sizeof(M));
    d.thunk_ = [](const Delegate& self, A... a) -> R {
      C* obj;
      M m;
      std::memcpy(&obj, self.storage_, sizeof(obj));
      std::memcpy(&m, self.storage_ + sizeof(void*), sizeof(M));
      return (obj->*m)(std::forward<A>(a)...);
    };
    return d;
  }

  R operator()(A... a) const { return thunk_(*this, std::forward<A>(a)...); }
  explicit operator bool() const { return thunk_ != nullptr; }

  friend bool operator==(const Delegate& x, const Delegate& y) {
    if (x.thunk_ != y.thunk_) return false;
    if (x.heap_ || y.heap_) return x.heap_ == y.heap_;
    return std::memcmp(x.storage_, y.storage_, kStorage) == 0;
  }

 private:
  static constexpr size_t kStorage = 3 * sizeof(void*);
  alignas(void*) unsigned char storage_[kStorage] = {};
  R (*thunk_)(const Delegate&, A...) = nullptr;
  std::shared_ptr<void> heap_;
};

// Bind(this, &X::OnTap): a delegate with identity (object, member function).
template <class C, class R, class... A>
Delegate<R(A...)> Bind(C* object, R (C::*method)(A...)) {
  return Delegate<R(A...)>::Member(object, method);
}
template <class C, class R, class... A>
Delegate<R(A...)> Bind(const C* object, R (C::*method)(A...) const) {
  return Delegate<R(A...)>::Member(object, method);
}

// A multicast event. Handlers run in the order they were added; a handler added while the event
// runs is first called on the next Invoke, one removed while it runs is not called any more.
// An event is not copied or moved: connections refer to it where it lives.
template <class... A>
class Event {
 public:
  using Handler = Delegate<void(A...)>;

  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    if (link_) link_->event = nullptr;
  }

  Event& operator+=(Handler h) {
    if (h) handlers_.push_back({std::move(h), 0});
    return *this;
  }
  // Removes the last handler equal to `h`, if any (one added by Connect too).
  Event& operator-=(const Handler& h) {
    for (size_t i = handlers_.size(); i-- > 0;) {
      if (handlers_[i].handler == h) {
        RemoveAt(i);
        break;
      }
    }
    return *this;
  }
  // Adds `h` as += does and returns the connection that removes exactly this entry; an empty
  // handler adds nothing and gives an empty connection.
  Connection Connect(Handler h) {
    if (!h) return {};
    if (!link_) {
      link_ = std::make_shared<EventLink>();
      link_->event = this;
      link_->disconnect = [](void* event, uint32_t id) { static_cast<Event*>(event)->RemoveId(id); };
    }
    if (++lastId_ == 0) lastId_ = 1;  // 0 marks the entries of +=
    handlers_.push_back({std::move(h), lastId_});
    return Connection(link_, lastId_);
  }

  void Invoke(A... a) {
    ++depth_;
    const size_t n = handlers_.size();
    struct Guard {
      Event* e;
      ~Guard() {
        if (--e->depth_ == 0 && e->dirty_) e->Compact();
      }
    } guard{this};
    for (size_t i = 0; i < n && i < handlers_.size(); ++i) {
      if (handlers_[i].handler) {
        Handler h = handlers_[i].handler;  // the handler may remove itself while it runs
        h(a...);
      }
    }
  }
  void operator()(A... a) { Invoke(a...); }

  bool empty() const {
    for (auto& e : handlers_)
      if (e.handler) return false;
    return true;
  }
  size_t size() const {
    size_t n = 0;
    for (auto& e : handlers_) n += static_cast<bool>(e.handler);
    return n;
  }
  void Clear() {
    if (depth_ > 0) {
      for (auto& e : handlers_) e = Entry{};
      dirty_ = true;
    } else {
      handlers_.clear();
    }
  }

 private:
  struct Entry {
    Handler handler;
    uint32_t id;  // of its connection, 0 for +=
  };
  // While the event runs the entry is only emptied, so the walk's positions stay put.
  void RemoveAt(size_t i) {
    if (depth_ > 0) {
      handlers_[i].handler = Handler();
      handlers_[i].id = 0;
      dirty_ = true;
    } else {
      handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  void RemoveId(uint32_t id) {
    for (size_t i = 0; i < handlers_.size(); ++i) {
      if (handlers_[i].id == id) {
        RemoveAt(i);
        return;
      }
    }
  }
  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
    dirty_ = false;
  }
  std::vector<Entry> handlers_;
  std::shared_ptr<EventLink> link_;
  uint32_t lastId_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace engine
