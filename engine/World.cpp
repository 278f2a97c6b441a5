// The world's object bookkeeping, lifecycle and frame loop. See World.h for the frame order.
//
// Order across objects:
//   activation (scene load, SetActive(true), Instantiate) goes parent first; per object, each
//   component in list order gets Awake (first time only) and then OnEnable;
//   deactivation goes parent first; each enabled component gets OnDisable and every routine of
//   the object's components stops;
//   destruction deactivates first, then runs OnDestroy children first, in reverse list order.
#include "engine/World.h"

#include <atomic>

#include <algorithm>
#include <cstdio>

#include "engine/AudioBackend.h"
#include "engine/Guard.h"
#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/NullAudioBackend.h"
#include "engine/PreferenceStore.h"
#include "engine/Reachability.h"
#include "engine/Resources.h"

namespace engine {
namespace {
// Fixed steps and due destroys end on the frame whose time reaches theirs; the tolerance keeps
// a frame rate that divides the step exactly from slipping a frame through rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// ---------------------------------------------------------------- World

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  static std::atomic<uint64_t> worlds{0};
  serial_ = ++worlds;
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
  routines_.Clear();
  graveyard_.clear();
  componentGraveyard_.clear();
  resources_.reset();
}

PreferenceStore& World::prefs() {
  if (!config_.prefs) {
    std::fprintf(stderr, "World: no preference store was configured\n");
    std::abort();  // a broken invariant of the application, not a runtime fault
  }
  return *config_.prefs;
}

// While one lives, objects destroyed keep their memory (see ReleaseObject); the outermost one
// outside a frame lets it go. Walks over snapshots of child and component lists hold one, so a
// hook that destroys an object the walk has yet to visit never leaves it a freed pointer.
class World::KeepMemory {
 public:
  explicit KeepMemory(World& world) : world_(world) { ++world_.callDepth_; }
  ~KeepMemory() {
    if (--world_.callDepth_ == 0 && !world_.inFrame_) world_.ReleaseGraveyard();
  }
  KeepMemory(const KeepMemory&) = delete;
  KeepMemory& operator=(const KeepMemory&) = delete;

 private:
  World& world_;
};

template <class F>
void World::Call(Component* c, const char* step, F&& f) {
  KeepMemory keep(*this);
  RunGuarded(std::forward<F>(f), [c, step] { return DescribeCall(step, c); });
}

void World::ReleaseGraveyard() {
  graveyard_.clear();
  componentGraveyard_.clear();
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
  AddUnplacedRoot(raw->transform());
  return raw;
}

void World::AddUnplacedRoot(Transform* t) { unplacedRoots_.PushBack(t); }

// By the slot the transform keeps, so that building a file of many roots stays linear.
void World::RemoveUnplacedRoot(Transform* t) { unplacedRoots_.Remove(t); }

void World::DetachFromRoots(Transform* t) {
  if (Scene* scene = t->gameObject()->scene_)
    scene->roots.Remove(t);
  else
    RemoveUnplacedRoot(t);
}

void World::SetParentUnplaced(GameObject* child, GameObject* parent) {
  RemoveUnplacedRoot(child->transform());
  child->transform()->parent_ = parent->transform();
  parent->transform()->children_.PushBack(child->transform());
  child->transform()->MarkStale();
  LayoutChanged();
}

void World::Settle(GameObject* root, Scene* scene, bool isTemplate) {
  RemoveUnplacedRoot(root->transform());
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
  LayoutChanged();  // a placed tree is new layout
  if (parent) {
    root->transform()->parent_ = parent;
    parent->children_.PushBack(root->transform());
    root->transform()->MarkStale();
    if (parent->gameObject()->activeInHierarchy_ && root->activeSelf_) Activate(root);
  } else {
    target->roots.PushBack(root->transform());
    if (root->activeSelf_) Activate(root);
  }
}


void World::DiscardUnplaced(GameObject* root) {
  RemoveUnplacedRoot(root->transform());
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

ChildList& World::RootTransformsOf(GameObject* object) {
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
  object->scene_->roots.Remove(object->transform());
  p->roots.PushBack(object->transform());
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
  ChildSnapshot(World& world, const ChildList& children) : world_(world) {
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
  KeepMemory keep(*this);
  if (go->activeInHierarchy_ || go->pendingDestroy_) return;
  go->activeInHierarchy_ = true;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      ClaimInstances(c);
      Call(c, "Awake", [&] { c->Awake(); });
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
  KeepMemory keep(*this);
  if (!go->activeInHierarchy_) return;
  go->activeInHierarchy_ = false;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->enabledCalled_) CallDisable(c);
    routines_.StopAll(c);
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
  Call(c, "OnEnable", [&] { c->OnEnable(); });
}

void World::CallDisable(Component* c) {
  c->enabledCalled_ = false;
  RemoveFromPhases(c);
  Call(c, "OnDisable", [&] { c->OnDisable(); });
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
  ClaimInstances(c);
  Call(c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enabledCalled_ && go->activeInHierarchy_ && !c->destroyed_) CallEnable(c);
}

// ---------------------------------------------------------------- instances

void World::ClaimInstances(Component* c) {
  for (const TypeInfo* t = &c->GetType(); t; t = t->base) {
    if (t->instanceSlot < 0) continue;
    if (instances_.size() <= static_cast<size_t>(t->instanceSlot)) instances_.resize(t->instanceSlot + 1);
    Ref<Component>& slot = instances_[t->instanceSlot];
    Component* held = slot.get();
    if (held == c) continue;
    switch (t->instanceRule) {
      case InstanceRule::FirstWins:
        if (!held) slot = c;
        break;
      case InstanceRule::FirstWinsDestroyLater:
        if (held)
          Destroy(c->gameObject());
        else
          slot = c;
        break;
      case InstanceRule::LastWinsDestroyEarlier:
        if (held) Destroy(held);
        slot = c;
        break;
      case InstanceRule::LastWins:
      case InstanceRule::OnDemand:
      case InstanceRule::None:
        slot = c;
        break;
    }
  }
}

void World::ReleaseInstances(Component* c) {
  for (const TypeInfo* t = &c->GetType(); t; t = t->base)
    if (t->instanceSlot >= 0 && static_cast<size_t>(t->instanceSlot) < instances_.size() &&
        instances_[t->instanceSlot].get() == c)
      instances_[t->instanceSlot] = nullptr;
}

Component* World::InstanceOf(const TypeInfo& type) {
  const TypeInfo* owner = type.InstanceOwner();
  if (!owner) {
    Log::Error("World::InstanceOf: " + type.name + " declares no instance rule (ENGINE_INSTANCE), so it has no instance");
    return nullptr;
  }
  const size_t i = static_cast<size_t>(owner->instanceSlot);
  Component* c = i < instances_.size() ? instances_[i].get() : nullptr;
  if (!c && owner->instanceRule == InstanceRule::OnDemand && !tearingDown_) c = MakeInstance(*owner);
  return c && c->GetType().IsA(type) ? c : nullptr;
}

Component* World::MakeInstance(const TypeInfo& owner) {
  for (auto& o : objects_) {
    if (o->isTemplate_ || o->pendingDestroy_ || o->hidden || !o->activeInHierarchy_) continue;
    if (Component* found = o->GetComponentOfType(owner)) {
      if (instances_.size() <= static_cast<size_t>(owner.instanceSlot)) instances_.resize(owner.instanceSlot + 1);
      instances_[owner.instanceSlot] = found;
      return found;
    }
  }
  if (!owner.create) {
    Log::Error("World::InstanceOf: " + owner.name + " cannot be made on demand (it is abstract)");
    return nullptr;
  }
  // Its Awake claims the slot.
  CreateGameObject("")->AddComponentOfType(owner);
  const size_t i = static_cast<size_t>(owner.instanceSlot);
  return i < instances_.size() ? instances_[i].get() : nullptr;
}

Component* InstanceOf(World& world, const TypeInfo& type) { return world.InstanceOf(type); }

void World::AddToPhases(Component* c) {
  const TypeInfo& t = c->GetType();
  if (t.hasUpdate) AddToPhase(updateList_, 0, c);
  if (t.hasFixedUpdate) AddToPhase(fixedList_, 1, c);
  if (t.hasLateUpdate) AddToPhase(lateList_, 2, c);
  AddToPhase(enabledList_, 3, c);
}

void World::RemoveFromPhases(Component* c) {
  const TypeInfo& t = c->GetType();
  if (t.hasUpdate) RemoveFromPhase(updateList_, 0, c);
  if (t.hasFixedUpdate) RemoveFromPhase(fixedList_, 1, c);
  if (t.hasLateUpdate) RemoveFromPhase(lateList_, 2, c);
  RemoveFromPhase(enabledList_, 3, c);
}

void World::AddToPhase(PhaseList& list, int which, Component* c) {
  c->phaseSlot_[which] = list.items.size();
  list.items.push_back(c);
}

void World::RemoveFromPhase(PhaseList& list, int which, Component* c) {
  const size_t slot = c->phaseSlot_[which];
  if (slot >= list.items.size() || list.items[slot] != c) return;
  list.items[slot] = nullptr;
  if (++list.holes * 2 <= list.items.size()) return;
  // Closing up keeps the order; it runs at most once per as many removals as there are left.
  size_t kept = 0;
  for (Component* x : list.items) {
    if (!x) continue;
    x->phaseSlot_[which] = kept;
    list.items[kept++] = x;
  }
  list.items.resize(kept);
  list.holes = 0;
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
    t->parent_->children_.Remove(t);
  else
    DetachFromRoots(t);

  // Attach.
  t->parent_ = parent;
  t->MarkStale();
  Scene* newScene = parent ? parent->gameObject()->scene_ : (go->scene_ ? go->scene_ : activeScene_);
  bool newTemplate = parent ? parent->gameObject()->isTemplate_ : false;
  if (parent)
    parent->children_.PushBack(t);
  else if (go->building_)
    AddUnplacedRoot(t);
  else
    newScene->roots.PushBack(t);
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

  ++hierarchyVersion_;
  LayoutChanged();
  if (go->building_) return;
  bool nowActive = go->activeSelf_ && !newTemplate && (parent ? parent->gameObject()->activeInHierarchy_ : true);
  if (wasActive && !nowActive) Deactivate(go);
  if (!wasActive && nowActive) Activate(go);
  if (wasActive && nowActive) NotifyParentChanged(t);
}

void World::NotifyParentChanged(Transform* t) {
  KeepMemory keep(*this);
  GameObject* go = t->gameObject();
  for (size_t i = 0; i < go->components_.size() && go->activeInHierarchy_; ++i) {
    Component* c = go->components_[i].get();
    if (c->enabledCalled_ && !c->destroyed_) Call(c, "OnTransformParentChanged", [c] { c->OnTransformParentChanged(); });
  }
  ChildSnapshot children(*this, t->children_);
  for (Transform* child : children.list())
    if (child->gameObject()->activeInHierarchy_) NotifyParentChanged(child);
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
  KeepMemory keep(*this);
  if (!go->IsAlive()) return;
  if (go->activeInHierarchy_) Deactivate(go);
  // Children first.
  std::vector<Transform*> children(go->transform()->children_.begin(), go->transform()->children_.end());
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyGameObjectNow((*it)->gameObject());
  for (size_t i = go->components_.size(); i-- > 0;) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    routines_.StopAll(c);
    if (c->awoken_ && !dynamic_cast<Transform*>(c)) Call(c, "OnDestroy", [&] { c->OnDestroy(); });
    routines_.StopAll(c);  // OnDestroy may have started one
    ReleaseInstances(c);
    c->connections_.DisconnectAll();
    c->destroyed_ = true;
    c->Kill();
  }
  Transform* t = go->transform();
  if (t->parent_)
    t->parent_->children_.Remove(t);
  else
    DetachFromRoots(t);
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
  // Memory stays until the frame (or the outermost KeepMemory scope) ends, so that walks in
  // progress and the guard's error line never touch freed objects.
  if (inFrame_ || callDepth_ > 0) graveyard_.push_back(std::move(owned));
}

void World::DestroyComponentNow(Component* c) {
  if (c->destroyed_) return;
  if (c->enabledCalled_) CallDisable(c);
  routines_.StopAll(c);
  if (c->awoken_) Call(c, "OnDestroy", [&] { c->OnDestroy(); });
  routines_.StopAll(c);
  ReleaseInstances(c);
  c->connections_.DisconnectAll();
  c->destroyed_ = true;
  c->Kill();
  auto& list = c->gameObject_->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      if (inFrame_ || callDepth_ > 0) componentGraveyard_.push_back(std::move(owned));
      break;
    }
}

void World::UnloadAllScenes(bool includePersistent) {
  KeepMemory keep(*this);
  for (auto& s : scenes_) {
    if (s->persistent && !includePersistent) continue;
    std::vector<Transform*> roots(s->roots.begin(), s->roots.end());
    for (Transform* r : roots)
      if (r->IsAlive()) DestroyGameObjectNow(r->gameObject());
  }
}

bool World::UnloadScene(std::string_view name) {
  KeepMemory keep(*this);
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if ((*it)->name != name || (*it)->persistent) continue;
    std::vector<Transform*> roots((*it)->roots.begin(), (*it)->roots.end());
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

// ---------------------------------------------------------------- frames

// Keeps the frame's bookkeeping right whatever happens inside it.
class World::FrameScope {
 public:
  FrameScope(World& world, double dt) : world_(world), dt_(dt) { world_.inFrame_ = true; }
  ~FrameScope() { world_.EndFrame(dt_); }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  World& world_;
  double dt_;
};

void World::RunFrame(double dt) {
  if (inFrame_) {
    Log::Error("RunFrame was called from inside a frame; the call is ignored");
    return;
  }
  FrameScope frame(*this, dt);
  AdvanceTime(dt);
  RunPostedWork();
  RunInput();
  RunFixedSteps();
  RunPendingStarts();
  RunPhase(updateList_, &Component::Update, "Update");
  routines_.Step();
  tweens_.Step(time_.deltaTime, time_.unscaledDeltaTime);
  RunPhase(lateList_, &Component::LateUpdate, "LateUpdate");
  RunDueDestroys();
}

void World::AdvanceTime(double dt) {
  time_.unscaledDeltaTime = static_cast<float>(dt);
  const double gameDt = std::min(dt, static_cast<double>(time_.maximumDeltaTime));
  time_.deltaTime = static_cast<float>(gameDt * time_.timeScale);
  time_.time += gameDt * time_.timeScale;
  time_.unscaledTime += dt;
  ++time_.frameCount;
}

void World::RunPostedWork() { dispatcher_.Drain(); }

void World::RunInput() {
  // Each processor guards its own handlers; this catches what escapes a processor itself.
  RunGuarded([this] { inputProcessors_.Invoke(); }, [] { return std::string("An input processor"); });
}

void World::RunFixedSteps() {
  if (time_.fixedDeltaTime <= 0) return;
  const float frameDelta = time_.deltaTime;
  time_.inFixedStep = true;
  time_.deltaTime = time_.fixedDeltaTime;
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon) {
    time_.fixedTime += time_.fixedDeltaTime;
    RunPhase(fixedList_, &Component::FixedUpdate, "FixedUpdate");
  }
  time_.inFixedStep = false;
  time_.deltaTime = frameDelta;
}

void World::RunPhase(PhaseList& list, void (Component::*hook)(), const char* step) {
  scratch_.assign(list.items.begin(), list.items.end());
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Component* c = scratch_[i];
    if (!c || c->destroyed_ || !c->enabledCalled_ || !c->started_) continue;
    Call(c, step, [c, hook] { (c->*hook)(); });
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
      Call(c, "Start", [c] { c->Start(); });
    }
    startScratch_.clear();
  }
}

void World::RunDueDestroys() {
  if (pendingDestroys_.empty()) return;
  // Split in place into due (moved out, in request order) and later (kept, in order); both
  // lists keep their capacity, so a frame with a destroy pending allocates nothing.
  size_t kept = 0;
  for (size_t i = 0; i < pendingDestroys_.size(); ++i) {
    PendingDestroy& p = pendingDestroys_[i];
    if (p.at <= time_.time + kTimeEpsilon)
      dueDestroys_.push_back(std::move(p));
    else if (kept++ != i)
      pendingDestroys_[kept - 1] = std::move(p);
  }
  pendingDestroys_.resize(kept);
  for (auto& p : dueDestroys_) DestroyImmediate(p.object.get());  // may request more destroys
  dueDestroys_.clear();
}

void World::EndFrame(double dt) {
  inFrame_ = false;
  ReleaseGraveyard();
  RunGuarded([&] { audio_->Advance(dt); }, [] { return std::string("Audio playback"); });
  input_.EndFrame();
}

void World::BroadcastApplication(const char* step, void (Component::*hook)(bool), bool value) {
  KeepMemory keep(*this);
  // A copy, not the shared scratch list: a handler may run a whole frame's worth of code.
  std::vector<Component*> list = enabledList_.items;
  for (Component* c : list)
    if (c && !c->destroyed_ && c->enabledCalled_) Call(c, step, [c, hook, value] { (c->*hook)(value); });
}

void World::SetApplicationFocus(bool focused) {
  application_.isFocused = focused;
  BroadcastApplication("OnApplicationFocus", &Component::OnApplicationFocus, focused);
  KeepMemory keep(*this);
  RunGuarded([&] { applicationFocusChanged.Invoke(focused); }, [] { return std::string("An application focus handler"); });
  // After the handlers, so that whatever they stored goes too.
  if (!focused && config_.prefs) config_.prefs->SyncSoon();
}

void World::SetApplicationPause(bool paused) {
  application_.isPaused = paused;
  BroadcastApplication("OnApplicationPause", &Component::OnApplicationPause, paused);
  KeepMemory keep(*this);
  RunGuarded([&] { applicationPauseChanged.Invoke(paused); }, [] { return std::string("An application pause handler"); });
  if (paused && config_.prefs) config_.prefs->SyncSoon();
}

Component* World::CorrespondingComponent(Component* original, GameObject* clone) const {
  // The clone's components are in the original's order.
  auto& comps = original->gameObject()->components();
  for (size_t i = 0; i < comps.size() && i < clone->components().size(); ++i)
    if (comps[i].get() == original) return clone->components()[i].get();
  return nullptr;
}

}  // namespace engine
