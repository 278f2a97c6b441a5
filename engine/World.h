// The world: runs frames, and holds the services the game sees and the store of its objects.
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
// Objects. The world owns one ObjectStore (objects()), which keeps the objects, scenes,
// hierarchy, activation and destroys, and runs steps 5, 6, 9 and 10 (and the fixed steps'
// FixedUpdate) over its enabled components; ObjectStore.h says how long a pointer to an object
// stays valid. The object calls below forward to it.
//
// During a frame (from lifecycle steps, routines, tweens, handlers) everything here may be
// called, including Destroy, DestroyImmediate, Instantiate, SetActive and scene loads, except
// RunFrame itself (refused with an error line) and the world's destruction.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Dispatcher.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ObjectStore.h"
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

  // --- instances: the one component of each manager type (see ENGINE_INSTANCE); the store keeps
  // the table, since its lifecycle steps fill and clear the slots (see ObjectStore::InstanceOf).
  Component* InstanceOf(const TypeInfo& type) { return store_.InstanceOf(type); }
  template <class T>
  T* Instance() {
    return static_cast<T*>(InstanceOf(T::StaticType()));
  }

  // --- objects: the store's calls, forwarded (their contracts are in ObjectStore.h)
  ObjectStore& objects() { return store_; }
  const ObjectStore& objects() const { return store_; }
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr, bool rect = false) {
    return store_.CreateGameObject(std::move(name), parent, rect);
  }
  // Clones `original` (a scene object or a template) with fresh components and copied fields;
  // references inside the cloned tree point into the clone. The clone is placed under `parent`
  // (or made a root) keeping the original's local placement; if it ends up active in the
  // hierarchy, its Awake and OnEnable steps run before this returns. Owned by the store; null
  // (with an error line) when `original` is missing or destroyed.
  GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
  template <class T>
  T* Instantiate(T* original, Transform* parent = nullptr) {
    GameObject* clone = Instantiate(original->gameObject(), parent);
    return clone ? static_cast<T*>(CorrespondingComponent(original, clone)) : nullptr;
  }
  void Destroy(Object* object, float delay = 0) { store_.Destroy(object, delay); }
  void DestroyImmediate(Object* object) { store_.DestroyImmediate(object); }
  void DontDestroyOnLoad(GameObject* object) { store_.DontDestroyOnLoad(object); }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    return store_.FindObjectOfType<T>(includeInactive);
  }
  GameObject* Find(std::string_view path) const { return store_.Find(path); }
  std::vector<GameObject*> AllObjects(bool includeHidden = false) const { return store_.AllObjects(includeHidden); }
  size_t ObjectCount() const { return store_.ObjectCount(); }

  // --- scenes
  Scene* activeScene() const { return store_.activeScene(); }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return store_.scenes(); }
  // Loads content/Scenes/<name>.json in place of the loaded scenes (persistent objects stay).
  // On any content error nothing of the scene is left and the errors are returned.
  bool LoadScene(std::string_view name, std::vector<std::string>* errors);
  void UnloadAllScenes(bool includePersistent) { store_.UnloadAllScenes(includePersistent); }
  bool UnloadScene(std::string_view name) { return store_.UnloadScene(name); }
  Event<Scene*> sceneLoaded;

  // --- frames
  // One frame of `unscaledDeltaTime` real seconds, in the order at the top of this file.
  void RunFrame(double unscaledDeltaTime);
  // True while RunFrame runs.
  bool InFrame() const { return store_.inFrame_; }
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
  // See ObjectStore.h.
  uint64_t hierarchyVersion() const { return store_.hierarchyVersion(); }
  uint64_t layoutVersion() const { return store_.layoutVersion(); }

 private:
  // The frame's steps, in order (the store runs the walks over components).
  void AdvanceTime(double dt);
  void RunPostedWork();
  void RunInput();
  void RunFixedSteps();
  void EndFrame(double dt);
  class FrameScope;

  static Component* CorrespondingComponent(Component* original, GameObject* clone);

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

  // After the services: components reach them up to their OnDestroy, which ~World runs first.
  ObjectStore store_{*this, routines_, time_};

  Event<> inputProcessors_;
  uint64_t serial_;
};

}  // namespace engine
