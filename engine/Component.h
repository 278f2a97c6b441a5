// Components: the behaviour attached to scene objects, driven by the world's lifecycle.
//
// Lifecycle of one component (the world's source states the order across objects):
//   Awake      once, when its object is first active in the hierarchy (at once for an active
//              object, later for one created inactive);
//   OnEnable   each time it becomes enabled on an active object (right after Awake the first time);
//   Start      once, before its first Update, in the frame's start step; for a loaded scene only
//              after every Awake of that scene;
//   Update / FixedUpdate (every 0.02 s of game time) / LateUpdate while enabled and active;
//   OnDisable  when disabled or its object deactivated; OnDestroy once, when destroyed.
// Routines started on a component end when it is destroyed or its object is deactivated; the
// subscriptions it made with Listen end right after its OnDestroy.
// Every hook runs through the world's guard: an exception of any type becomes an error line
// naming the hook, the type and the object's path, and the frame goes on.
#pragma once

#include <string>
#include <type_traits>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Reflect.h"
#include "engine/Routine.h"

namespace engine {

class GameObject;
class Transform;
class RectTransform;
class World;
class ObjectStore;

class Component : public Object {
 public:
  static const TypeInfo& StaticType();
  virtual const TypeInfo& GetType() const { return StaticType(); }

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  RectTransform* rectTransform() const;
  World& world() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Lifecycle hooks; see the top of this file.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // After the object, or an object above it, got a new parent while this component stays
  // enabled and active.
  virtual void OnTransformParentChanged() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // The component's editor-set fields, for loading, cloning and the state dump.
  virtual void Fields(FieldVisitor& /*v*/) {}
  // Checks the fields just loaded from content, before anything runs (see Validator).
  virtual void Validate(Validator& /*v*/) {}

  // Subscribes `handler` to `event` until this component is destroyed (right after its
  // OnDestroy) or, when `source` is given (the object whose event it is, such as an ad the
  // component replaces), until StopListening(source). Safe when the event goes first.
  template <class... A>
  void Listen(Event<A...>& event, std::type_identity_t<Delegate<void(A...)>> handler, const void* source = nullptr) {
    connections_.Add(event.Connect(std::move(handler)), source);
  }
  // Keeps a subscription made elsewhere (an observable value's binding, say) on the same terms.
  void Listen(Connection connection, const void* source = nullptr) { connections_.Add(std::move(connection), source); }
  // Ends what Listen subscribed with `source`.
  void StopListening(const void* source) { connections_.DisconnectFrom(source); }
  // The connections that end when this component is destroyed: Listen's, and any added here.
  ConnectionList& connections() { return connections_; }

  // Runs the routine at once up to its first wait; the world resumes it after each Update.
  // Starting on an inactive object logs an error and returns an empty handle.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 protected:
  Component() = default;

 private:
  friend class ObjectStore;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not run since
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  // Where it sits in the world's update, fixed, late and enabled lists while it is in them.
  size_t phaseSlot_[4] = {};
  // Its routines that have not ended, and the id of the last one started: stopping a
  // component's routines then needs no walk over every routine of the world.
  friend class Routines;
  int liveRoutines_ = 0;
  uint64_t lastRoutine_ = 0;
  ConnectionList connections_;
};

// Builds the type record of T; used by ENGINE_COMPONENT.
template <class T>
TypeInfo MakeTypeInfo(const char* name, const TypeInfo* base) {
  TypeInfo t;
  t.name = name;
  t.base = base;
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    t.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  t.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  t.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
  t.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  if constexpr (requires { typename T::InstanceOwner; }) {
    if constexpr (std::is_same_v<typename T::InstanceOwner, T>) {
      t.instanceRule = T::kInstanceRule;
      t.instanceSlot = TypeRegistry::NewInstanceSlot();
    }
  }
  return t;
}

// The instance of `type` in `world` (see World::InstanceOf); for ENGINE_INSTANCE.
Component* InstanceOf(World& world, const TypeInfo& type);

// Declares the reflection record of a component class. Put it first in the class body.
#define ENGINE_COMPONENT(Type, Base)                                                     \
 public:                                                                                 \
  using Super [[maybe_unused]] = Base;                                                   \
  using Self [[maybe_unused]] = Type;                                                                  \
  static const ::engine::TypeInfo& StaticType() {                                        \
    static const ::engine::TypeInfo info = ::engine::MakeTypeInfo<Type>(#Type, &Base::StaticType()); \
    return info;                                                                         \
  }                                                                                      \
  const ::engine::TypeInfo& GetType() const override { return StaticType(); }            \
                                                                                         \
 private:

// Declares that the component class has one instance per world, kept by `Rule` (an
// InstanceRule), and gives it `static T* Instance(World&)`: that instance, or null. Put it right
// after ENGINE_COMPONENT. A subclass fills the slot of the class that declares the rule. The world
// sets the slot when such a component is created, before its Awake, and clears it when that
// component is destroyed, after its OnDestroy: no component writes the slot itself.
#define ENGINE_INSTANCE(Rule)                                                              \
 public:                                                                                   \
  static constexpr ::engine::InstanceRule kInstanceRule = ::engine::InstanceRule::Rule;    \
  using InstanceOwner = Self;                                                              \
  static Self* Instance(::engine::World& world) {                                          \
    return static_cast<Self*>(::engine::InstanceOf(world, StaticType()));                  \
  }                                                                                        \
                                                                                           \
 private:

// Adds T to the registry of types the content loader knows by name.
template <class T>
void RegisterComponent() {
  TypeRegistry::Instance().Add(T::StaticType());
}

}  // namespace engine
