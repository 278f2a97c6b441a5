// The world: owns scene objects, runs frames, and holds the services the game sees.
//
// One frame (RunFrame), in this order:
//   1. time advances by the frame's duration (scaled and unscaled);
//   2. work posted to the dispatcher runs; input processors (the UI event system) run;
//   3. fixed steps: zero or more FixedUpdate rounds, one per 0.02 s of game time;
//   4. pending Starts, in the order the components were enabled (repeated until none is left);
//   5. Update; 6. routines; 7. tweens; 8. LateUpdate;
//   9. deferred destroys, then the memory of destroyed objects is released;
//  10. audio playback advances; the input's per-frame flags are cleared.
// Every list is walked over a snapshot: what is added during a walk waits for the next frame.
// No exception leaves a lifecycle call: it becomes an error line naming the component.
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
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

class PreferenceStore;
class AudioBackend;
class Haptics;
class Resources;
class Reachability;

struct Scene {
  std::string name;
  std::vector<Transform*> roots;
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
};

class World {
 public:
  explicit World(WorldConfig config);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world most recently created and not yet destroyed.
  static World* Current();

  // --- services
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Application& application() { return application_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  Tweens& tweens() { return tweens_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  PreferenceStore& prefs();
  AudioBackend& audio() { return *audio_; }
  Haptics& haptics() { return *haptics_; }
  Resources& resources() { return *resources_; }
  Reachability& reachability() { return *reachability_; }
  const WorldConfig& config() const { return config_; }

  // --- objects
  // A new active object in the active scene (or under `parent`).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr, bool rect = false);
  // Clones `original` (a scene object or a template) with fresh components and copied fields;
  // references inside the cloned tree point into the clone. The clone is placed under `parent`
  // (or made a root) keeping the original's local placement; if it ends up active in the
  // hierarchy, its Awake and OnEnable steps run before this returns.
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

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->isTemplate_ || o->pendingDestroy_ || o->hidden) continue;
      if (!includeInactive && !o->activeInHierarchy_) continue;
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  // The first live object (in hierarchy order) at a '/'-separated path from a scene root.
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
  void RunFrame(double unscaledDeltaTime);
  void SetApplicationFocus(bool focused);
  void SetApplicationPause(bool paused);
  // Called in step 2 of every frame (the UI event system registers here).
  void AddInputProcessor(Delegate<void()> processor) { inputProcessors_ += std::move(processor); }
  void RemoveInputProcessor(const Delegate<void()>& processor) { inputProcessors_ -= processor; }

  // --- used by the engine's own classes
  void Reparent(GameObject* object, GameObject* parent, bool worldPositionStays);
  std::vector<Transform*>& RootTransformsOf(GameObject* object);
  void SetActive(GameObject* object, bool active);
  void EnableComponent(Component* c, bool enabled);
  void ComponentAdded(Component* c);
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(Component* owner, RoutineHandle handle);
  void StopAllRoutines(Component* owner);
  size_t RoutineCount() const;

  // Creation of objects that are placed later (content loading, cloning): no lifecycle runs
  // until Place() puts the tree into a scene or under a parent.
  GameObject* NewUnplaced(std::string name, bool rect);
  void SetParentUnplaced(GameObject* child, GameObject* parent);
  void Place(GameObject* root, Transform* parent, Scene* scene);
  void MarkTemplate(GameObject* root);
  // Frees a tree that never ran any lifecycle (a failed load).
  void DiscardUnplaced(GameObject* root);
  Component* CorrespondingComponent(Component* original, GameObject* clone) const;
  Scene* PersistentScene();

 private:
  struct RoutineEntry {
    uint64_t id;
    Component* owner;
    Routine::Handle handle;
    int64_t armedFrame;
    bool running;
    bool dead;
  };
  struct PendingDestroy {
    Ref<Object> object;  // Ref<Object> through RefBase
    double at;
  };

  // Ends the building state of a tree and assigns it to `scene` (null for a template).
  void Settle(GameObject* root, Scene* scene, bool isTemplate);
  void Activate(GameObject* go);
  void Deactivate(GameObject* go);
  void CallEnable(Component* c);
  void CallDisable(Component* c);
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void ReleaseObject(GameObject* go);
  void ArmWait(RoutineEntry& e);
  bool WaitOver(const RoutineEntry& e);
  void FinishRoutine(RoutineEntry& e);
  void RunRoutines();
  void RunPendingStarts();
  void RunPhase(std::vector<Component*>& list, void (Component::*hook)());
  void BroadcastApplication(const char* step, void (Component::*hook)(bool), bool value);
  template <class F>
  void Guard(Component* c, const char* step, F&& f);
  void AddToPhases(Component* c);
  void RemoveFromPhases(Component* c);
  void CollectHierarchy(Transform* t, std::vector<GameObject*>& out, bool includeHidden) const;

  WorldConfig config_;
  Time time_;
  Application application_;
  Input input_;
  Random random_;
  Tweens tweens_;
  Dispatcher dispatcher_;
  std::unique_ptr<AudioBackend> ownedAudio_;
  std::unique_ptr<Haptics> ownedHaptics_;
  AudioBackend* audio_ = nullptr;
  Haptics* haptics_ = nullptr;
  std::unique_ptr<Reachability> ownedReachability_;
  Reachability* reachability_ = nullptr;
  std::unique_ptr<Resources> resources_;
  World* previousCurrent_ = nullptr;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  std::vector<Transform*> unplacedRoots_;

  std::vector<Component*> updateList_, fixedList_, lateList_, enabledList_;
  std::vector<Component*> scratch_;
  // Child lists copied for the activation walks, one per nesting level (lifecycle steps may
  // activate other objects), kept so that steady-state activation makes no allocation.
  class ChildSnapshot;
  std::deque<std::vector<Transform*>> childSnapshots_;
  size_t childSnapshotDepth_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startScratch_;
  std::vector<RoutineEntry> routines_;
  uint64_t nextRoutineId_ = 1;
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  Event<> inputProcessors_;
  bool inFrame_ = false;
  bool tearingDown_ = false;
};

}  // namespace engine
