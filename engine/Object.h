// Object identity and liveness, weak references, and the component type registry.
// Every engine object has a process-unique id and a liveness slot; a Ref<T> holds the slot, so a
// destroyed object reads as null instead of dangling.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Object;
class Component;
class GameObject;

struct ObjectSlot {
  Object* object = nullptr;  // null once the object is destroyed
};

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the whole run of the process, never reused.
  uint64_t InstanceId() const { return id_; }
  // False once destroyed (the memory may live a little longer; see ObjectStore).
  bool IsAlive() const { return slot_->object != nullptr; }
  const std::shared_ptr<ObjectSlot>& Slot() const { return slot_; }

 protected:
  Object();
  // Marks the object dead: every Ref to it reads null from now on.
  void Kill() { slot_->object = nullptr; }

 private:
  friend class ObjectStore;
  friend class GameObject;
  uint64_t id_;
  std::shared_ptr<ObjectSlot> slot_;
};

// Type-erased part of a Ref, used by the field visitor to set references of any type.
class RefBase {
 public:
  Object* GetObject() const { return slot_ && slot_->object ? raw_ : nullptr; }
  void SetObject(Object* o) {
    raw_ = o;
    slot_ = o ? o->Slot() : nullptr;
  }
  explicit operator bool() const { return GetObject() != nullptr; }

 protected:
  std::shared_ptr<ObjectSlot> slot_;
  Object* raw_ = nullptr;
};

// A weak handle: reads as null once its object is destroyed.
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { SetObject(p); }
  T* get() const { return static_cast<T*>(GetObject()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  operator T*() const { return get(); }
  Ref& operator=(T* p) {
    SetObject(p);
    return *this;
  }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
};

// How a world keeps the one instance of a manager type (declared with ENGINE_INSTANCE). The world
// applies the rule when a component of the type, or of a subclass, is created (before its Awake).
enum class InstanceRule {
  None,
  FirstWins,               // the first one stays; a later one lives on, unreachable
  LastWins,                // a later one takes the place; the earlier one lives on
  FirstWinsDestroyLater,   // the first one stays; a later one's scene object is destroyed
  LastWinsDestroyEarlier,  // a later one takes the place; the earlier component is destroyed
  OnDemand,                // as LastWins, and reading an empty slot finds or makes one
};

// Reflection record of one component type.
struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // null for abstract types
  bool hasUpdate = false, hasFixedUpdate = false, hasLateUpdate = false;
  InstanceRule instanceRule = InstanceRule::None;  // declared by this type itself
  int instanceSlot = -1;  // its place in every world's instance table, when it declares a rule
  // The type at or above this one that declares an instance rule, or null.
  const TypeInfo* InstanceOwner() const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t->instanceSlot >= 0) return t;
    return nullptr;
  }
  bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
};

// The registry of component types by name, used by the content loader.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  // A new index into the worlds' instance tables, one per type that declares a rule.
  static int NewInstanceSlot();
  void Add(const TypeInfo& type) { types_[type.name] = &type; }
  const TypeInfo* Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& [k, v] : types_) out.push_back(k);
    return out;
  }

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

}  // namespace engine
