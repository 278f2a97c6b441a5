// Services of a world beyond the fixed ones of WorldConfig, found by interface type: the
// application hands in backends (HTTP, device properties, the ad network), the layers above ask
// for them. Each world has its own set, so two worlds in one process never share a backend.
#pragma once

#include <map>
#include <memory>
#include <utility>

namespace engine {

class Services {
 public:
  // Makes `service` the one of type T (not owned; it must outlive the world). Null removes it.
  template <class T>
  void Set(T* service) {
    entries_[Key<T>()] = Entry{service, nullptr};
  }
  // Makes `service` the one of type T and keeps it alive as long as this set (and its copies).
  template <class T>
  T* Own(std::shared_ptr<T> service) {
    T* raw = service.get();
    entries_[Key<T>()] = Entry{raw, std::move(service)};
    return raw;
  }
  // The service of type T; when there is none, the one that `make()` returns (a shared_ptr to a
  // T or to a subclass), kept by this set.
  template <class T, class Make>
  T& GetOrOwn(Make&& make) {
    if (T* t = Get<T>()) return *t;
    return *Own<T>(std::forward<Make>(make)());
  }
  // The service of type T, or null when none was given.
  template <class T>
  T* Get() const {
    auto it = entries_.find(Key<T>());
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.raw);
  }

 private:
  struct Entry {
    void* raw = nullptr;
    std::shared_ptr<void> owned;
  };
  // One distinct address per type, the same in every library of the program.
  template <class T>
  static const void* Key() {
    static const char key = 0;
    return &key;
  }
  std::map<const void*, Entry> entries_;
};

}  // namespace engine
