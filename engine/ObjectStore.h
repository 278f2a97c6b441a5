// The objects of one world: scenes and their roots, trees being built, the hierarchy, activation
// and the lifecycle steps it runs, the instance slots of manager types, destroy requests, and the
// memory of destroyed objects.
//
// Pointers. Objects and components are owned by the store. A raw pointer it returns
// (CreateGameObject, Find, FindObjectOfType, AllObjects, and the world's Instantiate) stays valid
// until that object is destroyed; an object destroyed during a frame, or inside any lifecycle
// step, keeps its memory until the frame (or that outermost step) ends, so code running there may
// still test it with IsAlive(). Keep a Ref<T> to hold an object across frames: it reads null once
// the object is gone.
//
// During a frame (from lifecycle steps, routines, tweens, handlers) everything public here may be
// called, including Destroy, DestroyImmediate, SetActive and scene unloads; only the world's
// destruction is not. Every call into game code made here (Awake, OnEnable, Start, the update
// steps, OnDisable, OnDestroy, OnTransformParentChanged, focus and pause) goes through the guard:
// an exception of any type becomes an error line naming the step, the component's type and its
// object's path, and the walk goes on.
//
// Order across objects:
//   activation (scene load, SetActive(true), placing a built tree) goes parent first; per object,
//   each component in list order gets Awake (first time only) and then OnEnable;
//   deactivation goes parent first; each enabled component gets OnDisable and every routine of
//   the object's components stops;
//   destruction deactivates first, then runs OnDestroy children first, in reverse list order.
// Child and phase lists are walked over snapshots: a child added during a walk is not
// visited by it, and a component enabled during an update walk waits for the next one.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class World;
class Routines;
struct Time;

struct Scene {
  std::string name;
  ChildList roots;
  bool persistent = false;  // the scene of objects that survive scene loads
};

class ObjectStore {
 public:
  // `routines` and `time` are the world's, and outlive the store.
  ObjectStore(World& world, Routines& routines, const Time& time);
  ~ObjectStore();
  ObjectStore(const ObjectStore&) = delete;
  ObjectStore& operator=(const ObjectStore&) = delete;

  // A new active object in the active scene (or under `parent`); see "Pointers" above.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr, bool rect = false);
  // Destroys at the end of the frame (or after `delay` seconds of game time).
  void Destroy(Object* object, float delay = 0);
  void DestroyImmediate(Object* object);
  void DontDestroyOnLoad(GameObject* object);

  // The first component of type T on a live scene object, or null; templates, hidden objects
  // and objects awaiting destruction are left out.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->isTemplate_ || o->pendingDestroy_ || o->hidden) continue;
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // The first live object (in hierarchy order) at a '/'-separated path from a scene root, or
  // null.
  GameObject* Find(std::string_view path) const;
  // Every live scene object in hierarchy order (templates excluded).
  std::vector<GameObject*> AllObjects(bool includeHidden = false) const;
  // Every object the store owns: scene objects, templates and trees being built.
  size_t ObjectCount() const { return objects_.size(); }
  // Calls f(component) for every component of every object the store owns, templates and
  // inactive objects included. `f` must not create or destroy objects or components.
  template <class F>
  void ForEachComponent(F&& f) const {
    for (auto& o : objects_)
      for (auto& c : o->components()) f(*c);
  }
  // The world's end has begun (see DestroyAll).
  bool TearingDown() const { return tearingDown_; }

  Scene* activeScene() const { return activeScene_; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  void UnloadAllScenes(bool includePersistent);
  // Destroys every object of the loaded scene of that name; false if none is loaded.
  bool UnloadScene(std::string_view name);

  // The component in the instance slot of `type` (or of the type above it that declares the
  // rule; see ENGINE_INSTANCE), if it is a `type`; else null. The slot is filled before the
  // component's Awake and cleared after its OnDestroy. For the OnDemand rule an empty slot is
  // filled first: with an active component of the type in the loaded scenes, else with one on a
  // new unnamed object (not while the world is torn down). Returned pointers are as
  // CreateGameObject's; no allocation when the slot is filled. A type without a rule is a
  // programming error (an error line, null).
  Component* InstanceOf(const TypeInfo& type);

  // Changes whenever an object gets a new parent or its sibling order changes.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  // Changes whenever a transform's placement may have moved: a setter given a new value (local
  // position, rotation or scale; a rect transform's anchors, pivot, size, anchored position or
  // depth), fields loaded or copied into a placed transform, or a new parent. While it holds,
  // every world position, rotation, scale and rectangle reads as it did.
  uint64_t layoutVersion() const { return layoutVersion_; }

 private:
  friend class World;
  friend class Component;
  friend class GameObject;
  friend class Transform;
  friend class TreeBuilder;

  // --- for the world's frame (see World.h for the order). The checks for nothing to do are
  // inline: a frame with nothing to start, run or destroy makes no call into the store.
  enum class Phase { FixedUpdate, Update, LateUpdate };
  // While a frame runs, destroyed objects keep their memory; EndFrame lets it go.
  void BeginFrame() { inFrame_ = true; }
  void EndFrame() {
    inFrame_ = false;
    ReleaseMemory();
  }
  // Start for every component enabled since the last call, in the order they were enabled
  // (repeated until none is left).
  void RunPendingStarts() {
    if (!startQueue_.empty()) RunStarts();
  }
  // The phase's hook on every enabled, started component, in the order they were enabled.
  void RunPhase(Phase phase) {
    switch (phase) {
      case Phase::FixedUpdate:
        if (!fixedList_.items.empty()) RunList(fixedList_, &Component::FixedUpdate, "FixedUpdate");
        return;
      case Phase::Update:
        if (!updateList_.items.empty()) RunList(updateList_, &Component::Update, "Update");
        return;
      case Phase::LateUpdate:
        if (!lateList_.items.empty()) RunList(lateList_, &Component::LateUpdate, "LateUpdate");
        return;
    }
  }
  // The destroys requested for a game time up to now, in request order.
  void RunDueDestroys() {
    if (!pendingDestroys_.empty()) RunDue();
  }
  // The application's focus or pause, told to every enabled component.
  void BroadcastApplication(const char* step, void (Component::*hook)(bool), bool value);
  // A loaded scene named `name` with `roots` (built trees) replaces the loaded scenes; the
  // persistent scene stays. Every root is in the scene before the first Awake runs.
  void ReplaceLoadedScenes(std::string_view name, const std::vector<GameObject*>& roots);
  // The world's end: every object goes (OnDestroy runs), then, after the world has stopped the
  // routines, ReleaseMemory frees what a step kept.
  void DestroyAll();
  void ReleaseMemory() {
    graveyard_.clear();
    componentGraveyard_.clear();
  }

  // --- for Transform, GameObject and Component
  void Reparent(GameObject* object, GameObject* parent, bool worldPositionStays);
  ChildList& RootTransformsOf(GameObject* object);
  void SetActive(GameObject* object, bool active);
  void EnableComponent(Component* c, bool enabled);
  void ComponentAdded(Component* c);
  void SiblingOrderChanged() { ++hierarchyVersion_; }
  void LayoutChanged() { ++layoutVersion_; }

  // --- trees built outside every scene (TreeBuilder, the world's clones and scene loads)
  GameObject* NewUnplaced(std::string name, bool rect);
  void SetParentUnplaced(GameObject* child, GameObject* parent);
  void Place(GameObject* root, Transform* parent, Scene* scene);
  void Settle(GameObject* root, Scene* scene, bool isTemplate);
  void DiscardUnplaced(GameObject* root);

  // Calls one hook of `c` through the guard, keeping the memory of anything destroyed inside it
  // until the outermost call returns.
  // While one lives, objects destroyed keep their memory (see ReleaseObject); the outermost one
  // outside a frame lets it go. Walks over snapshots of child and component lists hold one, so a
  // hook that destroys an object the walk has yet to visit never leaves it a freed pointer.
  class KeepMemory {
   public:
    explicit KeepMemory(ObjectStore& store) : store_(store) { ++store_.callDepth_; }
    ~KeepMemory() {
      if (--store_.callDepth_ == 0 && !store_.inFrame_) store_.ReleaseMemory();
    }
    KeepMemory(const KeepMemory&) = delete;
    KeepMemory& operator=(const KeepMemory&) = delete;

   private:
    ObjectStore& store_;
  };
  template <class F>
  void Call(Component* c, const char* step, F&& f);
  class ChildSnapshot;

  void DetachFromRoots(Transform* t);
  Scene* PersistentScene();
  void Activate(GameObject* go);
  void Deactivate(GameObject* go);
  void CallEnable(Component* c);
  void CallDisable(Component* c);
  void NotifyParentChanged(Transform* t);
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void ReleaseObject(GameObject* go);
  void CollectHierarchy(Transform* t, std::vector<GameObject*>& out, bool includeHidden) const;
  // The instance rules of `c`'s type and the types above it: ClaimInstances before its Awake,
  // ReleaseInstances after its OnDestroy.
  void ClaimInstances(Component* c);
  void ReleaseInstances(Component* c);
  Component* MakeInstance(const TypeInfo& owner);

  // The enabled components per phase, in the order they were enabled. A component taken out
  // leaves a null behind (found through its phaseSlot_, so taking out thousands stays linear);
  // a list is closed up once half of it is holes.
  struct PhaseList {
    std::vector<Component*> items;
    size_t holes = 0;
  };
  void AddToPhases(Component* c);
  void RemoveFromPhases(Component* c);
  void AddToPhase(PhaseList& list, int which, Component* c);
  void RemoveFromPhase(PhaseList& list, int which, Component* c);
  void RunList(PhaseList& list, void (Component::*hook)(), const char* step);
  void RunStarts();
  void RunDue();

  World& world_;
  Routines& routines_;
  const Time& time_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  ChildList unplacedRoots_;
  // Indexed by TypeInfo::instanceSlot; weak, so a destroyed instance reads as absent.
  std::vector<Ref<Component>> instances_;

  PhaseList updateList_, fixedList_, lateList_, enabledList_;
  std::vector<Component*> scratch_;
  // Child lists copied for the activation walks, one per nesting level (lifecycle steps may
  // activate other objects), kept so that steady-state activation makes no allocation.
  std::deque<std::vector<Transform*>> childSnapshots_;
  size_t childSnapshotDepth_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startScratch_;

  struct PendingDestroy {
    Ref<Object> object;
    double at;  // game time
  };
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<PendingDestroy> dueDestroys_;  // kept between frames: the step allocates nothing
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;

  uint64_t hierarchyVersion_ = 0;
  uint64_t layoutVersion_ = 0;
  int callDepth_ = 0;  // KeepMemory scopes alive
  bool inFrame_ = false;
  bool tearingDown_ = false;  // DestroyAll has begun: nothing is made on demand any more
};

}  // namespace engine
