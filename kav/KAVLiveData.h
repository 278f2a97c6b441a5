// An observable, persisted value: a name, an optional save function, an optional load function
// run once on the first read, and observers told the value in the order they bound.
// The value knows nothing of storage; its owner's save and load functions do, usually with
// `name` as the preference key.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
      Callback cb = callbacks[i];
      if (cb) cb(_value);
    }
  }

  // Appends the observer and calls it at once with the current value; returns it. A null
  // observer is not bound.
  Callback Binding(Callback callback) {
    if (!callback) return callback;
    callbacks.push_back(callback);
    callback(Get());
    return callback;
  }

  // Removes the first binding of the same observer (same object and method); nothing if none.
  void UnBinding(const Callback& callback) {
    if (!callback) return;
    for (auto it = callbacks.begin(); it != callbacks.end(); ++it)
      if (*it == callback) {
        if (walking_ > 0) {
          // A walk is under way: leave a hole so that later observers do not shift past it.
          *it = Callback();
          holes_ = true;
        } else {
          callbacks.erase(it);
        }
        return;
      }
  }

  size_t ObserverCount() const {
    size_t n = 0;
    for (auto& cb : callbacks) n += static_cast<bool>(cb);
    return n;
  }
  bool IsLoaded() const { return !_GetFunction; }

 private:
  T _value{};
  void Compact() {
    std::erase_if(callbacks, [](const Callback& cb) { return !cb; });
    holes_ = false;
  }

  std::vector<Callback> callbacks;
  int walking_ = 0;     // Notify walks in progress (observers may notify again)
  bool holes_ = false;  // observers removed during a walk, to be compacted after it
  SaveFunction _SaveFunction;
  GetFunction _GetFunction;
};
