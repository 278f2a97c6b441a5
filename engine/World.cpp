// The world's object bookkeeping, lifecycle and frame loop. See World.h for the frame order.
//
// Order across objects:
//   activation (scene load, SetActive(true), Instantiate) goes parent first; per object, each
//   component in list order gets Awake (first time only) and then OnEnable;
//   deactivation goes parent first; each enabled component gets OnDisable and every routine of
//   the object's components stops;
//   destruction deactivates first, then runs OnDestroy children first, in reverse list order.
#include "engine/World.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/AudioBackend.h"
#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/NullAudioBackend.h"
#include "engine/Reachability.h"
#include "engine/Resources.h"

namespace engine {
namespace {
World* g_current = nullptr;
uint64_t g_nextObjectId = 1;
// Timed routine waits end on the frame whose time reaches the deadline; the tolerance keeps a
// frame rate that divides the wait exactly from slipping a frame through rounding.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

// ---------------------------------------------------------------- Object, Component, GameObject

Object::Object() : id_(g_nextObjectId++), slot_(std::make_shared<ObjectSlot>()) { slot_->object = this; }
Object::~Object() { slot_->object = nullptr; }

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo& Component::StaticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    return t;
  }();
  return info;
}

Transform* Component::transform() const { return gameObject_->transform(); }
RectTransform* Component::rectTransform() const { return gameObject_->rectTransform(); }
World& Component::world() const { return gameObject_->world(); }
const std::string& Component::name() const { return gameObject_->name; }
bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }
void Component::SetEnabled(bool e) { world().EnableComponent(this, e); }
RoutineHandle Component::StartRoutine(Routine r) { return world().StartRoutine(this, std::move(r)); }
void Component::StopRoutine(RoutineHandle h) { world().StopRoutine(this, h); }
void Component::StopAllRoutines() { world().StopAllRoutines(this); }

void GameObject::SetActive(bool active) { world_->SetActive(this, active); }

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  world_->ComponentAdded(raw);
  return raw;
}

Component* GameObject::AddComponentOfType(const TypeInfo& type) {
  if (!type.create) return nullptr;
  return AddComponentInstance(type.create());
}

Component* GameObject::GetComponentOfType(const TypeInfo& type) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

std::string GameObject::Path() const {
  std::string p = name;
  for (Transform* t = transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

// ---------------------------------------------------------------- World

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  time_.time = time_.fixedTime = config_.startTime;
  time_.unscaledTime = config_.startRealTime >= 0 ? config_.startRealTime : config_.startTime;
  if (config_.reachability) {
    reachability_ = config_.reachability;
  } else {
    ownedReachability_ = std::make_unique<ScriptedReachability>();
    reachability_ = ownedReachability_.get();
  }
  if (config_.audio) {
    audio_ = config_.audio;
  } else {
    ownedAudio_ = std::make_unique<NullAudioBackend>();
    audio_ = ownedAudio_.get();
  }
  if (config_.haptics) {
    haptics_ = config_.haptics;
  } else {
    ownedHaptics_ = std::make_unique<LogHaptics>();
    haptics_ = ownedHaptics_.get();
  }
  resources_ = std::make_unique<Resources>(*this, config_.contentDir);
  auto scene = std::make_unique<Scene>();
  scene->name = "Untitled";
  activeScene_ = scene.get();
  scenes_.push_back(std::move(scene));
  previousCurrent_ = g_current;
  g_current = this;
}

World::~World() {
  tearingDown_ = true;
  UnloadAllScenes(true);
  // Templates and anything left unplaced.
  while (!objects_.empty()) {
    GameObject* go = objects_.back().get();
    while (go->transform()->parent()) go = go->transform()->parent()->gameObject();
    DestroyGameObjectNow(go);
  }
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
  routines_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
  resources_.reset();
  if (g_current == this) g_current = previousCurrent_;
}

World* World::Current() { return g_current; }

PreferenceStore& World::prefs() {
  if (!config_.prefs) {
    std::fprintf(stderr, "World: no preference store was configured\n");
    std::abort();  // a broken invariant of the application, not a runtime fault
  }
  return *config_.prefs;
}

template <class F>
void World::Guard(Component* c, const char* step, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error(std::string(step) + " of " + c->GetType().name + " on \"" + c->gameObject()->name + "\" failed: " + e.what());
  } catch (...) {
    Log::Error(std::string(step) + " of " + c->GetType().name + " on \"" + c->gameObject()->name + "\" failed");
  }
}

GameObject* World::NewUnplaced(std::string name, bool rect) {
  auto go = std::unique_ptr<GameObject>(new GameObject(this));
  go->name = std::move(name);
  go->building_ = true;
  std::unique_ptr<Component> t = rect ? std::unique_ptr<Component>(new RectTransform()) : std::unique_ptr<Component>(new Transform());
  t->gameObject_ = go.get();
  t->awoken_ = true;  // transforms have no lifecycle
  go->components_.push_back(std::move(t));
  go->index_ = objects_.size();
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  unplacedRoots_.push_back(raw->transform());
  return raw;
}

void World::SetParentUnplaced(GameObject* child, GameObject* parent) {
  std::erase(unplacedRoots_, child->transform());
  child->transform()->parent_ = parent->transform();
  parent->transform()->children_.push_back(child->transform());
}

void World::Settle(GameObject* root, Scene* scene, bool isTemplate) {
  std::erase(unplacedRoots_, root->transform());
  std::vector<GameObject*> tree;
  CollectHierarchy(root->transform(), tree, true);
  for (GameObject* g : tree) {
    g->building_ = false;
    g->isTemplate_ = isTemplate;
    g->scene_ = scene;
  }
}

void World::Place(GameObject* root, Transform* parent, Scene* scene) {
  Scene* target = parent ? parent->gameObject()->scene_ : (scene ? scene : activeScene_);
  Settle(root, target, parent ? parent->gameObject()->isTemplate_ : false);
  if (parent) {
    root->transform()->parent_ = parent;
    parent->children_.push_back(root->transform());
    if (parent->gameObject()->activeInHierarchy_ && root->activeSelf_) Activate(root);
  } else {
    target->roots.push_back(root->transform());
    if (root->activeSelf_) Activate(root);
  }
}

void World::MarkTemplate(GameObject* root) { Settle(root, nullptr, true); }

void World::DiscardUnplaced(GameObject* root) {
  std::erase(unplacedRoots_, root->transform());
  std::vector<GameObject*> tree;
  CollectHierarchy(root->transform(), tree, true);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) ReleaseObject(*it);
}

GameObject* World::CreateGameObject(std::string name, Transform* parent, bool rect) {
  GameObject* go = NewUnplaced(std::move(name), rect);
  Place(go, parent, nullptr);
  return go;
}

void World::CollectHierarchy(Transform* t, std::vector<GameObject*>& out, bool includeHidden) const {
  if (!includeHidden && t->gameObject()->hidden) return;
  out.push_back(t->gameObject());
  for (Transform* c : t->children_) CollectHierarchy(c, out, includeHidden);
}

std::vector<Transform*>& World::RootTransformsOf(GameObject* object) {
  if (object->scene_) return object->scene_->roots;
  return unplacedRoots_;
}

Scene* World::PersistentScene() {
  for (auto& s : scenes_)
    if (s->persistent) return s.get();
  auto s = std::make_unique<Scene>();
  s->name = "DontDestroyOnLoad";
  s->persistent = true;
  scenes_.push_back(std::move(s));
  return scenes_.back().get();
}

void World::DontDestroyOnLoad(GameObject* object) {
  while (object->transform()->parent()) object = object->transform()->parent()->gameObject();
  if (object->isTemplate_ || !object->scene_ || object->scene_->persistent) return;
  Scene* p = PersistentScene();
  std::erase(object->scene_->roots, object->transform());
  p->roots.push_back(object->transform());
  std::vector<GameObject*> tree;
  CollectHierarchy(object->transform(), tree, true);
  for (GameObject* g : tree) g->scene_ = p;
}

GameObject* World::Find(std::string_view path) const {
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& s : scenes_)
    for (Transform* r : s->roots)
      if (r->gameObject()->name == head && !r->gameObject()->pendingDestroy_) {
        if (slash == std::string_view::npos) return r->gameObject();
        if (Transform* t = r->Find(path.substr(slash + 1))) return t->gameObject();
      }
  return nullptr;
}

std::vector<GameObject*> World::AllObjects(bool includeHidden) const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_)
    for (Transform* r : s->roots) CollectHierarchy(r, out, includeHidden);
  return out;
}

// ---------------------------------------------------------------- activation

void World::SetActive(GameObject* go, bool active) {
  if (go->activeSelf_ == active) return;
  go->activeSelf_ = active;
  if (go->building_ || go->isTemplate_) return;
  Transform* p = go->transform()->parent();
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : go->scene_ != nullptr;
  if (!parentActive) return;
  if (active)
    Activate(go);
  else
    Deactivate(go);
}

class World::ChildSnapshot {
 public:
  ChildSnapshot(World& world, const std::vector<Transform*>& children) : world_(world) {
    if (world.childSnapshotDepth_ == world.childSnapshots_.size()) world.childSnapshots_.emplace_back();
    list_ = &world.childSnapshots_[world.childSnapshotDepth_++];  // deque: earlier levels stay put
    list_->assign(children.begin(), children.end());
  }
  ~ChildSnapshot() {
    list_->clear();
    --world_.childSnapshotDepth_;
  }
  ChildSnapshot(const ChildSnapshot&) = delete;
  ChildSnapshot& operator=(const ChildSnapshot&) = delete;
  const std::vector<Transform*>& list() const { return *list_; }

 private:
  World& world_;
  std::vector<Transform*>* list_;
};

void World::Activate(GameObject* go) {
  if (go->activeInHierarchy_ || go->pendingDestroy_) return;
  go->activeInHierarchy_ = true;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      Guard(c, "Awake", [&] { c->Awake(); });
      if (!go->activeInHierarchy_) return;  // Awake deactivated its own object
    }
    if (c->enabled_ && !c->enabledCalled_) CallEnable(c);
    if (!go->activeInHierarchy_) return;
  }
  ChildSnapshot children(*this, go->transform()->children_);
  for (Transform* child : children.list())
    if (child->gameObject()->activeSelf_ && go->activeInHierarchy_) Activate(child->gameObject());
}

void World::Deactivate(GameObject* go) {
  if (!go->activeInHierarchy_) return;
  go->activeInHierarchy_ = false;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->enabledCalled_) CallDisable(c);
    StopAllRoutines(c);
  }
  ChildSnapshot children(*this, go->transform()->children_);
  for (Transform* child : children.list()) Deactivate(child->gameObject());
}

void World::CallEnable(Component* c) {
  c->enabledCalled_ = true;
  AddToPhases(c);
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
  Guard(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::CallDisable(Component* c) {
  c->enabledCalled_ = false;
  RemoveFromPhases(c);
  Guard(c, "OnDisable", [&] { c->OnDisable(); });
}

void World::EnableComponent(Component* c, bool enabled) {
  if (c->enabled_ == enabled) return;
  c->enabled_ = enabled;
  GameObject* go = c->gameObject_;
  if (go->building_ || go->isTemplate_ || !go->activeInHierarchy_) return;
  if (enabled && c->awoken_ && !c->enabledCalled_) CallEnable(c);
  if (!enabled && c->enabledCalled_) CallDisable(c);
}

void World::ComponentAdded(Component* c) {
  GameObject* go = c->gameObject_;
  if (go->building_ || go->isTemplate_ || !go->activeInHierarchy_) return;
  c->awoken_ = true;
  Guard(c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enabledCalled_ && go->activeInHierarchy_ && !c->destroyed_) CallEnable(c);
}

void World::AddToPhases(Component* c) {
  const TypeInfo& t = c->GetType();
  if (t.hasUpdate) updateList_.push_back(c);
  if (t.hasFixedUpdate) fixedList_.push_back(c);
  if (t.hasLateUpdate) lateList_.push_back(c);
  enabledList_.push_back(c);
}

void World::RemoveFromPhases(Component* c) {
  auto drop = [c](std::vector<Component*>& v) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
  };
  const TypeInfo& t = c->GetType();
  if (t.hasUpdate) drop(updateList_);
  if (t.hasFixedUpdate) drop(fixedList_);
  if (t.hasLateUpdate) drop(lateList_);
  drop(enabledList_);
}

// ---------------------------------------------------------------- hierarchy

void World::Reparent(GameObject* go, GameObject* parentObject, bool worldPositionStays) {
  Transform* t = go->transform();
  Transform* parent = parentObject ? parentObject->transform() : nullptr;
  if (t->parent_ == parent && parent) return;
  if (parent && parent->IsChildOf(t)) {
    Log::Error("SetParent: \"" + parent->gameObject()->name + "\" is inside \"" + go->name + "\"; the object keeps its parent");
    return;
  }
  Vec3 wp = t->position();
  Quat wr = t->rotation();
  Vec3 ws = t->lossyScale();
  bool wasActive = go->activeInHierarchy_;

  // Detach.
  if (t->parent_)
    std::erase(t->parent_->children_, t);
  else
    std::erase(RootTransformsOf(go), t);

  // Attach.
  t->parent_ = parent;
  Scene* newScene = parent ? parent->gameObject()->scene_ : (go->scene_ ? go->scene_ : activeScene_);
  bool newTemplate = parent ? parent->gameObject()->isTemplate_ : false;
  if (parent)
    parent->children_.push_back(t);
  else if (go->building_)
    unplacedRoots_.push_back(t);
  else
    newScene->roots.push_back(t);
  if (!go->building_) {
    // No lifecycle runs here, so the tree is marked in place rather than collected.
    auto mark = [&](auto&& self, Transform* x) -> void {
      x->gameObject()->scene_ = newScene;
      x->gameObject()->isTemplate_ = newTemplate;
      for (Transform* c : x->children_) self(self, c);
    };
    mark(mark, t);
  }

  if (worldPositionStays) {
    Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    t->SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    t->SetRotation(wr);
    t->SetPosition(wp);
  }

  if (go->building_) return;
  bool nowActive = go->activeSelf_ && !newTemplate && (parent ? parent->gameObject()->activeInHierarchy_ : true);
  if (wasActive && !nowActive) Deactivate(go);
  if (!wasActive && nowActive) Activate(go);
}

// ---------------------------------------------------------------- destruction

void World::Destroy(Object* object, float delay) {
  if (!object || !object->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object); go && delay <= 0) {
    if (go->pendingDestroy_) return;
    go->pendingDestroy_ = true;
  }
  PendingDestroy p;
  p.object.SetObject(object);
  p.at = time_.time + std::max(0.0f, delay);
  pendingDestroys_.push_back(std::move(p));
}

void World::DestroyImmediate(Object* object) {
  if (!object || !object->IsAlive()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("A transform cannot be destroyed on its own; destroy its object instead");
      return;
    }
    DestroyComponentNow(c);
  }
}

void World::DestroyGameObjectNow(GameObject* go) {
  if (!go->IsAlive()) return;
  if (go->activeInHierarchy_) Deactivate(go);
  // Children first.
  std::vector<Transform*> children = go->transform()->children_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyGameObjectNow((*it)->gameObject());
  for (size_t i = go->components_.size(); i-- > 0;) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    StopAllRoutines(c);
    if (c->awoken_ && !dynamic_cast<Transform*>(c)) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
    StopAllRoutines(c);  // OnDestroy may have started one
    c->destroyed_ = true;
    c->Kill();
  }
  Transform* t = go->transform();
  if (t->parent_)
    std::erase(t->parent_->children_, t);
  else
    std::erase(RootTransformsOf(go), t);
  t->parent_ = nullptr;
  ReleaseObject(go);
}

void World::ReleaseObject(GameObject* go) {
  for (auto& c : go->components_) {
    if (c->enabledCalled_) RemoveFromPhases(c.get());
    c->destroyed_ = true;
    c->Kill();
  }
  go->Kill();
  size_t idx = go->index_;
  std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
  if (idx != objects_.size() - 1) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->index_ = idx;
  }
  objects_.pop_back();
  // Memory stays until the frame ends, so that walks in progress never touch freed objects.
  if (inFrame_)
    graveyard_.push_back(std::move(owned));
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->enabledCalled_) CallDisable(c);
  StopAllRoutines(c);
  if (c->awoken_) Guard(c, "OnDestroy", [&] { c->OnDestroy(); });
  StopAllRoutines(c);
  c->destroyed_ = true;
  c->Kill();
  auto& list = c->gameObject_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      if (inFrame_) componentGraveyard_.push_back(std::move(owned));
      break;
    }
}

void World::UnloadAllScenes(bool includePersistent) {
  for (auto& s : scenes_) {
    if (s->persistent && !includePersistent) continue;
    std::vector<Transform*> roots = s->roots;
    for (Transform* r : roots)
      if (r->IsAlive()) DestroyGameObjectNow(r->gameObject());
  }
}

bool World::UnloadScene(std::string_view name) {
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if ((*it)->name != name || (*it)->persistent) continue;
    std::vector<Transform*> roots = (*it)->roots;
    for (Transform* r : roots)
      if (r->IsAlive()) DestroyGameObjectNow(r->gameObject());
    bool wasActive = it->get() == activeScene_;
    scenes_.erase(it);
    if (wasActive) {
      auto fresh = std::make_unique<Scene>();
      fresh->name = "Untitled";
      activeScene_ = fresh.get();
      scenes_.insert(scenes_.begin(), std::move(fresh));
    }
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component* owner, Routine routine) {
  if (!routine) return {};
  if (!owner->gameObject_->activeInHierarchy_ || owner->destroyed_) {
    Log::Error("Routine of " + owner->GetType().name + " on \"" + owner->gameObject_->name +
               "\" could not start because the object is inactive");
    return {};
  }
  RoutineEntry e{nextRoutineId_++, owner, routine.Release(), time_.frameCount, true, false};
  routines_.push_back(e);
  size_t index = routines_.size() - 1;
  uint64_t id = e.id;
  e.handle.resume();
  // The vector may have grown while the routine ran; find the entry again.
  if (routines_[index].id != id) {
    for (index = 0; index < routines_.size() && routines_[index].id != id; ++index) {
    }
  }
  RoutineEntry& entry = routines_[index];
  entry.running = false;
  if (entry.dead || entry.handle.done()) {
    FinishRoutine(entry);
    return {id};
  }
  ArmWait(entry);
  return {id};
}

void World::FinishRoutine(RoutineEntry& e) {
  if (e.handle) {
    auto& p = e.handle.promise();
    if (p.error) {
      try {
        std::rethrow_exception(p.error);
      } catch (const std::exception& ex) {
        Log::Error("Routine of " + e.owner->GetType().name + " failed: " + ex.what());
      } catch (...) {
        Log::Error("Routine of " + e.owner->GetType().name + " failed");
      }
    }
    e.handle.destroy();
    e.handle = nullptr;
  }
  e.dead = true;
}

void World::ArmWait(RoutineEntry& e) {
  auto& p = e.handle.promise();
  e.armedFrame = time_.frameCount;
  if (p.armed) return;
  p.armed = true;
  if (p.wait.kind == WaitKind::GameSeconds) p.wait.seconds += time_.time;
  if (p.wait.kind == WaitKind::RealSeconds) p.wait.seconds += time_.unscaledTime;
}

bool World::WaitOver(const RoutineEntry& e) {
  if (time_.frameCount <= e.armedFrame) return false;
  auto& w = e.handle.promise().wait;
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::GameSeconds: return time_.time + kWaitEpsilon >= w.seconds;
    case WaitKind::RealSeconds: return time_.unscaledTime + kWaitEpsilon >= w.seconds;
    case WaitKind::Until: return !w.predicate || w.predicate();
    case WaitKind::While: return !w.predicate || !w.predicate();
  }
  return true;
}

void World::RunRoutines() {
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    if (routines_[i].dead || routines_[i].running) continue;
    bool over;
    try {
      over = WaitOver(routines_[i]);
    } catch (...) {
      over = true;
    }
    if (!over) continue;
    if (routines_[i].dead) continue;  // the predicate stopped it
    routines_[i].running = true;
    routines_[i].handle.resume();
    RoutineEntry& e = routines_[i];
    e.running = false;
    if (e.dead || e.handle.done())
      FinishRoutine(e);
    else
      ArmWait(e);
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead && !e.handle; });
}

void World::StopRoutine(Component* owner, RoutineHandle h) {
  if (!h) return;
  for (auto& e : routines_)
    if (e.id == h.id && e.owner == owner && !e.dead) {
      e.dead = true;
      if (!e.running) FinishRoutine(e);
      return;
    }
}

void World::StopAllRoutines(Component* owner) {
  for (auto& e : routines_)
    if (e.owner == owner && !e.dead) {
      e.dead = true;
      if (!e.running) FinishRoutine(e);
    }
}

size_t World::RoutineCount() const {
  size_t n = 0;
  for (auto& e : routines_) n += !e.dead;
  return n;
}

// ---------------------------------------------------------------- frames

void World::RunPhase(std::vector<Component*>& list, void (Component::*hook)()) {
  scratch_.assign(list.begin(), list.end());
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Component* c = scratch_[i];
    if (c->destroyed_ || !c->enabledCalled_ || !c->started_) continue;
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      Log::Error("Frame step of " + c->GetType().name + " on \"" + c->gameObject_->name + "\" failed: " + e.what());
    }
  }
}

void World::RunPendingStarts() {
  while (!startQueue_.empty()) {
    startScratch_.swap(startQueue_);
    startQueue_.clear();
    for (auto& r : startScratch_) {
      Component* c = r.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (c->started_ || !c->enabledCalled_ || c->destroyed_) continue;
      c->started_ = true;
      Guard(c, "Start", [&] { c->Start(); });
    }
    startScratch_.clear();
  }
}

void World::RunFrame(double dt) {
  inFrame_ = true;
  time_.unscaledDeltaTime = static_cast<float>(dt);
  time_.deltaTime = static_cast<float>(dt * time_.timeScale);
  time_.time += dt * time_.timeScale;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  dispatcher_.Drain();
  inputProcessors_.Invoke();

  if (time_.fixedDeltaTime > 0) {
    float frameDelta = time_.deltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kWaitEpsilon) {
      time_.fixedTime += time_.fixedDeltaTime;
      RunPhase(fixedList_, &Component::FixedUpdate);
    }
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  RunPendingStarts();
  RunPhase(updateList_, &Component::Update);
  RunRoutines();
  tweens_.Step(time_.deltaTime, time_.unscaledDeltaTime);
  RunPhase(lateList_, &Component::LateUpdate);

  // Deferred destroys whose time has come, in request order.
  if (!pendingDestroys_.empty()) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : pendingDestroys_) (p.at <= time_.time + kWaitEpsilon ? due : later).push_back(std::move(p));
    pendingDestroys_ = std::move(later);
    for (auto& p : due) DestroyImmediate(p.object.get());
  }
  inFrame_ = false;
  graveyard_.clear();
  componentGraveyard_.clear();

  audio_->Advance(dt);
  input_.EndFrame();
}

void World::BroadcastApplication(const char* step, void (Component::*hook)(bool), bool value) {
  // A copy, not the shared scratch list: a handler may run a whole frame's worth of code.
  std::vector<Component*> list = enabledList_;
  for (Component* c : list)
    if (!c->destroyed_ && c->enabledCalled_) Guard(c, step, [&] { (c->*hook)(value); });
}

void World::SetApplicationFocus(bool focused) {
  application_.isFocused = focused;
  BroadcastApplication("OnApplicationFocus", &Component::OnApplicationFocus, focused);
}

void World::SetApplicationPause(bool paused) {
  application_.isPaused = paused;
  BroadcastApplication("OnApplicationPause", &Component::OnApplicationPause, paused);
}

Component* World::CorrespondingComponent(Component* original, GameObject* clone) const {
  // The clone's components are in the original's order.
  auto& comps = original->gameObject()->components();
  for (size_t i = 0; i < comps.size() && i < clone->components().size(); ++i)
    if (comps[i].get() == original) return clone->components()[i].get();
  return nullptr;
}

}  // namespace engine
