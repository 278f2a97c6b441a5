// The world: owns scene objects, runs frames, and holds the services the game sees.
//
// One frame (RunFrame), in this order:
//   1. advance time: game time by the frame's duration times the time scale, real time by it;
//   2. posted work: what other threads posted to the dispatcher runs;
//   3. input: the input processors run (the UI event system's pointer dispatch);
//   4. fixed steps: zero or more FixedUpdate rounds, one per 0.02 s of game time;
//   5. pending Starts, in the order the components were enabled (repeated until none is left);
//   6. Update; 7. routines; 8. tweens; 9. LateUpdate;
//  10. due destroys, in request order;
//  11. end of frame: the memory of objects destroyed during the frame is released, audio
//      playback advances and the input's per-frame flags are cleared.
// Every list is walked over a snapshot: what is added during a walk waits for the next frame.
// Every call into game code (each step above, and Awake, OnEnable, OnDisable, OnDestroy, focus
// and pause wherever they run) goes through one guard: an exception of any type becomes an error
// line naming the step, the component's type and its object's path, and the frame goes on.
//
// Pointers. Objects and components are owned by the world. A raw pointer the world returns
// (CreateGameObject, Instantiate, Find, FindObjectOfType, AllObjects) stays valid until that
// object is destroyed; an object destroyed during a frame keeps its memory until the frame
// ends, so code running in the same frame may still test it with IsAlive(). Keep a Ref<T> to
// hold an object across frames: it reads null once the object is gone.
//
// During a frame (from lifecycle steps, routines, tweens, handlers) everything here may be
// called, including Destroy, DestroyImmediate, Instantiate, SetActive and scene loads, except
// RunFrame itself (refused with an error line) and the world's destruction.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Dispatcher.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Registry.h"
#include "engine/Routines.h"
#include "engine/Services.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

class PreferenceStore;
class AudioBackend;
class Haptics;
class Resources;
class Reachability;
class Camera;
class Canvas;
class EventSystem;

struct Scene {
  std::string name;
  ChildList roots;
  bool persistent = false;  // the scene of objects that survive scene loads
};

// The services a world hands to the game; not owned.
struct WorldConfig {
  PreferenceStore* prefs = nullptr;   // required for anything that persists
  AudioBackend* audio = nullptr;      // null: a null backend owned by the world
  Haptics* haptics = nullptr;         // null: a backend that only logs
  std::filesystem::path contentDir;   // where scenes, templates and assets live
  uint64_t seed = 1;
  double startTime = 0;               // game time at frame 0 (a restarted world goes on counting)
  double startRealTime = -1;          // real time at frame 0; negative: the same as startTime
  Reachability* reachability = nullptr;  // null: always reachable
  Services services;                  // further backends by interface (HTTP, device, ads)
};

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // A number no other world of this process had: tells a new world from a destroyed one whose
  // memory it took over (the assets a frame names by address belong to their world).
  uint64_t serial() const { return serial_; }

  // --- services
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Application& application() { return application_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Tweens& tweens() { return tweens_; }
  Routines& routines() { return routines_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  PreferenceStore& prefs();
  AudioBackend& audio() { return *audio_; }
  Haptics& haptics() { return *haptics_; }
  Resources& resources() { return *resources_; }
  Reachability& reachability() { return *reachability_; }
  Services& services() { return config_.services; }
  const WorldConfig& config() const { return config_; }

  // The enabled cameras, canvases and event systems of this world (never of another).
  Registry<Camera>& cameras() { return cameras_; }
  Registry<Canvas>& canvases() { return canvases_; }
  Registry<EventSystem>& eventSystems() { return eventSystems_; }
  const Registry<Camera>& cameras() const { return cameras_; }

  // --- instances: the one component of each manager type (see ENGINE_INSTANCE)
  // The component in the slot of `type` (or of the type above it that declares the rule), if it
  // is a `type`; else null. For the OnDemand rule an empty slot is filled first: with an active
  // component of the type in the loaded scenes, else with one on a new unnamed object (not while
  // the world is torn down). Returned pointers are as CreateGameObject's; no allocation when the
  // slot is filled. A type without a rule is a programming error (an error line, null).
  Component* InstanceOf(const TypeInfo& type);
  template <class T>
  T* Instance() {
    return static_cast<T*>(InstanceOf(T::StaticType()));
  }

  // --- objects
  // A new active object in the active scene (or under `parent`). Owned by the world; see
  // "Pointers" above.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr, bool rect = false);
  // Clones `original` (a scene object or a template) with fresh components and copied fields;
  // references inside the cloned tree point into the clone. The clone is placed under `parent`
  // (or made a root) keeping the original's local placement; if it ends up active in the
  // hierarchy, its Awake and OnEnable steps run before this returns. Owned by the world; null
  // (with an error line) when `original` is missing or destroyed.
  GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
  template <class T>
  T* Instantiate(T* original, Transform* parent = nullptr) {
    GameObject* clone = Instantiate(original->gameObject(), parent);
    return clone ? static_cast<T*>(CorrespondingComponent(original, clone)) : nullptr;
  }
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
  size_t ObjectCount() const { return objects_.size(); }

  // --- scenes
  Scene* activeScene() const { return activeScene_; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  // Loads content/Scenes/<name>.json in place of the loaded scenes (persistent objects stay).
  // On any content error nothing of the scene is left and the errors are returned.
  bool LoadScene(std::string_view name, std::vector<std::string>* errors);
  void UnloadAllScenes(bool includePersistent);
  // Destroys every object of the loaded scene of that name; false if none is loaded.
  bool UnloadScene(std::string_view name);
  Event<Scene*> sceneLoaded;

  // --- frames
  // One frame of `unscaledDeltaTime` real seconds, in the order at the top of this file.
  void RunFrame(double unscaledDeltaTime);
  // True while RunFrame runs.
  bool InFrame() const { return inFrame_; }
  // The application gained or lost the focus, went to the background (paused) or came back, as
  // the OS reports it: every enabled component hears OnApplicationFocus / OnApplicationPause,
  // then the event below does (for services that are no components, such as the ad SDK); losing
  // focus and going to the background then ask the preference store to sync
  // (PreferenceStore::SyncSoon), so that whatever the handlers stored goes too.
  void SetApplicationFocus(bool focused);
  void SetApplicationPause(bool paused);
  Event<bool> applicationFocusChanged;
  Event<bool> applicationPauseChanged;
  // Called in the input step of every frame (the UI event system registers here).
  void AddInputProcessor(Delegate<void()> processor) { inputProcessors_ += std::move(processor); }
  void RemoveInputProcessor(const Delegate<void()>& processor) { inputProcessors_ -= processor; }
  // Changes whenever an object gets a new parent or its sibling order changes.
  uint64_t hierarchyVersion() const { return hierarchyVersion_; }
  // Changes whenever a transform's placement may have moved: a setter given a new value (local
  // position, rotation or scale; a rect transform's anchors, pivot, size, anchored position or
  // depth), fields loaded or copied into a placed transform, or a new parent. While it holds,
  // every world position, rotation, scale and rectangle reads as it did.
  uint64_t layoutVersion() const { return layoutVersion_; }

 private:
  friend class Component;
  friend class GameObject;
  uint64_t serial_;
  friend class Transform;
  friend class TreeBuilder;

  struct PendingDestroy {
    Ref<Object> object;
    double at;
  };

  // The frame's steps, in order.
  void AdvanceTime(double dt);
  void RunPostedWork();
  void RunInput();
  void RunFixedSteps();
  void RunPendingStarts();
  struct PhaseList;
  void RunPhase(PhaseList& list, void (Component::*hook)(), const char* step);
  void RunDueDestroys();
  void EndFrame(double dt);
  class FrameScope;

  // Calls one hook of `c` through the guard, keeping the memory of anything destroyed inside it
  // until the outermost call returns.
  template <class F>
  void Call(Component* c, const char* step, F&& f);
  class KeepMemory;
  void ReleaseGraveyard();

  // Object bookkeeping for Transform, GameObject and Component.
  void Reparent(GameObject* object, GameObject* parent, bool worldPositionStays);
  ChildList& RootTransformsOf(GameObject* object);
  void SetActive(GameObject* object, bool active);
  void EnableComponent(Component* c, bool enabled);
  void ComponentAdded(Component* c);
  void SiblingOrderChanged() { ++hierarchyVersion_; }
  void LayoutChanged() { ++layoutVersion_; }

  // Trees built outside every scene (TreeBuilder).
  GameObject* NewUnplaced(std::string name, bool rect);
  void SetParentUnplaced(GameObject* child, GameObject* parent);
  void AddUnplacedRoot(Transform* t);
  void RemoveUnplacedRoot(Transform* t);
  void DetachFromRoots(Transform* t);
  void Place(GameObject* root, Transform* parent, Scene* scene);
  void Settle(GameObject* root, Scene* scene, bool isTemplate);
  void DiscardUnplaced(GameObject* root);
  Component* CorrespondingComponent(Component* original, GameObject* clone) const;
  Scene* PersistentScene();

  void Activate(GameObject* go);
  void Deactivate(GameObject* go);
  void CallEnable(Component* c);
  void CallDisable(Component* c);
  void NotifyParentChanged(Transform* t);
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void ReleaseObject(GameObject* go);
  void BroadcastApplication(const char* step, void (Component::*hook)(bool), bool value);
  void AddToPhases(Component* c);
  void RemoveFromPhases(Component* c);
  // The instance rules of `c`'s type and the types above it: ClaimInstances before its Awake,
  // ReleaseInstances after its OnDestroy.
  void ClaimInstances(Component* c);
  void ReleaseInstances(Component* c);
  Component* MakeInstance(const TypeInfo& owner);
  void CollectHierarchy(Transform* t, std::vector<GameObject*>& out, bool includeHidden) const;

  WorldConfig config_;
  Time time_;
  Application application_;
  Input input_;
  Random random_;
  Tweens tweens_;
  Routines routines_{time_};
  Dispatcher dispatcher_;
  Registry<Camera> cameras_;
  Registry<Canvas> canvases_;
  Registry<EventSystem> eventSystems_;
  std::unique_ptr<AudioBackend> ownedAudio_;
  std::unique_ptr<Haptics> ownedHaptics_;
  AudioBackend* audio_ = nullptr;
  Haptics* haptics_ = nullptr;
  std::unique_ptr<Reachability> ownedReachability_;
  Reachability* reachability_ = nullptr;
  std::unique_ptr<Resources> resources_;
  // Indexed by TypeInfo::instanceSlot; weak, so a destroyed instance reads as absent.
  std::vector<Ref<Component>> instances_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  ChildList unplacedRoots_;

  // The enabled components per phase, in the order they were enabled. A component taken out
  // leaves a null behind (found through its phaseSlot_, so taking out thousands stays linear);
  // a list is closed up once half of it is holes.
  struct PhaseList {
    std::vector<Component*> items;
    size_t holes = 0;
  };
  PhaseList updateList_, fixedList_, lateList_, enabledList_;
  void AddToPhase(PhaseList& list, int which, Component* c);
  void RemoveFromPhase(PhaseList& list, int which, Component* c);
  std::vector<Component*> scratch_;
  // Child lists copied for the activation walks, one per nesting level (lifecycle steps may
  // activate other objects), kept so that steady-state activation makes no allocation.
  class ChildSnapshot;
  std::deque<std::vector<Transform*>> childSnapshots_;
  size_t childSnapshotDepth_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startScratch_;
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<PendingDestroy> dueDestroys_;  // kept between frames: the step allocates nothing
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  Event<> inputProcessors_;
  uint64_t hierarchyVersion_ = 0;
  uint64_t layoutVersion_ = 0;
  int callDepth_ = 0;  // KeepMemory scopes alive
  bool inFrame_ = false;
  bool tearingDown_ = false;
};

}  // namespace engine
