// An observable, persisted value: a name, an optional save function, an optional load function
// run once on the first read, and observers told the value in the order they bound.
// The value knows nothing of storage; its owner's save and load functions do, usually with
// `name` as the preference key. A binding ends with the engine::Connection that Binding returns
// (a component hands it to Listen, which ends it when the component is destroyed), or by
// UnBinding the same observer; either side may go first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Connection.h"
#include "engine/Delegate.h"

template <class T>
class KAVLiveData {
 public:
  using Callback = engine::Delegate<void(T)>;
  using SaveFunction = engine::Delegate<void(KAVLiveData&)>;
  using GetFunction = engine::Delegate<T(KAVLiveData&)>;

  std::string name;

  KAVLiveData(std::string name_, SaveFunction save = nullptr, GetFunction get = nullptr)
      : name(std::move(name_)), _SaveFunction(std::move(save)), _GetFunction(std::move(get)) {}
  // Connections follow the value where it moves (its owner's containers may move it before any
  // walk); it is not copied, as observers hold on to one value.
  KAVLiveData(KAVLiveData&& o) noexcept
      : name(std::move(o.name)),
        _value(std::move(o._value)),
        callbacks(std::move(o.callbacks)),
        link_(std::move(o.link_)),
        lastId_(o.lastId_),
        _SaveFunction(std::move(o._SaveFunction)),
        _GetFunction(std::move(o._GetFunction)) {
    if (link_) link_->event = this;
  }
  KAVLiveData(const KAVLiveData&) = delete;
  KAVLiveData& operator=(const KAVLiveData&) = delete;
  KAVLiveData& operator=(KAVLiveData&&) = delete;
  ~KAVLiveData() {
    if (link_) link_->event = nullptr;
  }

  // Runs the pending load once (dropped after its first successful use), then returns the value.
  // A load that throws leaves the value unchanged and the load pending, so the next read retries.
  T Get() {
    if (_GetFunction) {
      _value = _GetFunction(*this);
      _GetFunction = nullptr;
    }
    return _value;
  }

  // Assigns and saves; observers are not told. A pending load is dropped: the value set is the
  // value kept, so a save that reads through Get() writes it and not the stored one.
  void Set(T value) {
    _GetFunction = nullptr;
    _value = value;
    if (_SaveFunction) _SaveFunction(*this);
  }

  void Set(T value, bool notify) {
    Set(value);
    if (notify) Notify();
  }

  // Tells every observer, in binding order, the value as it is when that observer is called.
  // An observer that sets the value again re-runs the whole list with the newer value first.
  // An observer removed during the walk is not called any more; the others keep their turn.
  // The walk covers the observers bound when it began: one bound during it has already been
  // told the value by Binding and is first notified by the next walk.
  void Notify() {
    Get();
    ++walking_;
    struct Done {
      KAVLiveData* d;
      ~Done() {
        if (--d->walking_ == 0 && d->holes_) d->Compact();
      }
    } done{this};
    // Removals during a walk leave holes instead of shifting, so the first `bound` slots are
    // exactly the observers of the snapshot.
    const size_t bound = callbacks.size();
    for (size_t i = 0; i < bound && i < callbacks.size(); ++i) {
      Callback cb = callbacks[i].callback;
      if (cb) cb(_value);
    }
  }

  // Appends the observer and calls it at once with the current value. The connection returned
  // ends exactly this binding when it is disconnected or dropped (Listen keeps it for a
  // component). A null observer is not bound and gets an empty connection.
  engine::Connection Binding(Callback callback) {
    if (!callback) return {};
    if (!link_) {
      link_ = std::make_shared<engine::EventLink>();
      link_->event = this;
      link_->disconnect = [](void* value, uint32_t id) { static_cast<KAVLiveData*>(value)->RemoveId(id); };
    }
    if (++lastId_ == 0) lastId_ = 1;
    callbacks.push_back({callback, lastId_});
    engine::Connection connection(link_, lastId_);
    callback(Get());
    return connection;
  }

  // Removes the first binding of the same observer (same object and method); nothing if none.
  // Its connection then ends nothing.
  void UnBinding(const Callback& callback) {
    if (!callback) return;
    for (size_t i = 0; i < callbacks.size(); ++i)
      if (callbacks[i].callback == callback) return RemoveAt(i);
  }

  size_t ObserverCount() const {
    size_t n = 0;
    for (auto& e : callbacks) n += static_cast<bool>(e.callback);
    return n;
  }
  bool IsLoaded() const { return !_GetFunction; }

 private:
  struct Entry {
    Callback callback;
    uint32_t id;  // of its connection
  };
  T _value{};
  void RemoveAt(size_t i) {
    if (walking_ > 0) {
      // A walk is under way: leave a hole so that later observers do not shift past it.
      callbacks[i] = Entry{Callback(), 0};
      holes_ = true;
    } else {
      callbacks.erase(callbacks.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  void RemoveId(uint32_t id) {
    for (size_t i = 0; i < callbacks.size(); ++i)
      if (callbacks[i].id == id) return RemoveAt(i);
  }
  void Compact() {
    std::erase_if(callbacks, [](const Entry& e) { return !e.callback; });
    holes_ = false;
  }

  std::vector<Entry> callbacks;
  std::shared_ptr<engine::EventLink> link_;
  uint32_t lastId_ = 0;
  int walking_ = 0;     // Notify walks in progress (observers may notify again)
  bool holes_ = false;  // observers removed during a walk, to be compacted after it
  SaveFunction _SaveFunction;
  GetFunction _GetFunction;
};
