// The objects of one world: building, placing, activating, re-parenting and destroying them, and
// the walks of the frame's lifecycle steps over the enabled components. See ObjectStore.h for the
// order across objects.
#include "engine/ObjectStore.h"

#include <algorithm>

#include "engine/Guard.h"
#include "engine/Log.h"
#include "engine/Routines.h"
#include "engine/Time.h"

namespace engine {
namespace {
// Due destroys end on the frame whose time reaches theirs; the tolerance keeps a frame rate that
// divides the delay exactly from slipping a frame through rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

ObjectStore::ObjectStore(World& world, Routines& routines, const Time& time)
    : world_(world), routines_(routines), time_(time) {
  // A world starts with an empty active scene, so Place has somewhere to put a root when the
  // caller names neither a parent nor a scene. UnloadScene and ReplaceLoadedScenes set a new
  // active scene for the same reason.
  auto scene = std::make_unique<Scene>();
  scene->name = "Untitled";
  activeScene_ = scene.get();
  scenes_.push_back(std::move(scene));
}

ObjectStore::~ObjectStore() = default;

void ObjectStore::DestroyAll() {
  // Set before any hook runs: an OnDestroy that reads an empty on-demand instance now gets null
  // from InstanceOf instead of creating a new object in the middle of teardown.
  tearingDown_ = true;
  UnloadAllScenes(true);
  // Templates and anything left unplaced.
  while (!objects_.empty()) {
    // Takes the last object but climbs to its root first, so the tree goes down as a whole. The
    // list is read afresh on each turn because one destroy removes many entries and its hooks may
    // add some.
    GameObject* go = objects_.back().get();
    while (go->transform()->parent()) go = go->transform()->parent()->gameObject();
    DestroyGameObjectNow(go);
  }
}

template <class F>
void ObjectStore::Call(Component* c, const char* step, F&& f) {
  KeepMemory keep(*this);
  // The description is passed as a lambda rather than a finished string, so a call costs no text
  // building unless RunGuarded asks for it.
  RunGuarded(std::forward<F>(f), [c, step] { return DescribeCall(step, c); });
}

// ---------------------------------------------------------------- trees and scenes

GameObject* ObjectStore::NewUnplaced(std::string name, bool rect) {
  auto go = std::unique_ptr<GameObject>(new GameObject(&world_));
  go->name = std::move(name);
  // While building_ is set, SetActive, EnableComponent and ComponentAdded only record state and
  // run no hooks. Settle clears the flag for the whole tree.
  go->building_ = true;
  std::unique_ptr<Component> t = rect ? std::unique_ptr<Component>(new RectTransform()) : std::unique_ptr<Component>(new Transform());
  t->gameObject_ = go.get();
  t->awoken_ = true;  // transforms have no lifecycle
  go->components_.push_back(std::move(t));
  // Must equal the object's position in objects_, since ReleaseObject uses it to remove the object
  // without a search.
  go->index_ = objects_.size();
  GameObject* raw = go.get();
  objects_.push_back(std::move(go));
  unplacedRoots_.PushBack(raw->transform());
  return raw;
}

// A null scene_ means the root is in the unplaced list. Call this while scene_ still names the old
// scene: Reparent detaches first and only then marks the tree with the new one.
void ObjectStore::DetachFromRoots(Transform* t) {
  if (Scene* scene = t->gameObject()->scene_)
    scene->roots.Remove(t);
  else
    unplacedRoots_.Remove(t);  // by the slot it keeps: building a file of many roots stays linear
}

// The child must still be an unplaced root. Only the links change here; the scene and template
// marks are left to Settle, which sets them for the whole tree at once.
void ObjectStore::SetParentUnplaced(GameObject* child, GameObject* parent) {
  unplacedRoots_.Remove(child->transform());
  child->transform()->parent_ = parent->transform();
  parent->transform()->children_.PushBack(child->transform());
  child->transform()->MarkStale();
  LayoutChanged();
}

// Ends the building state of a tree without activating it or entering it in a scene's root list.
// Hidden objects are included, as they need the same marks. The caller links the root and then
// activates it.
void ObjectStore::Settle(GameObject* root, Scene* scene, bool isTemplate) {
  unplacedRoots_.Remove(root->transform());
  std::vector<GameObject*> tree;
  CollectHierarchy(root->transform(), tree, true);
  for (GameObject* g : tree) {
    g->building_ = false;
    g->isTemplate_ = isTemplate;
    g->scene_ = scene;
  }
}

void ObjectStore::Place(GameObject* root, Transform* parent, Scene* scene) {
  // A parent's scene overrides the `scene` argument, so a tree never spans two scenes. Without a
  // parent the argument counts, and a null one means the active scene.
  Scene* target = parent ? parent->gameObject()->scene_ : (scene ? scene : activeScene_);
  Settle(root, target, parent ? parent->gameObject()->isTemplate_ : false);
  LayoutChanged();  // a placed tree is new layout
  if (parent) {
    root->transform()->parent_ = parent;
    parent->children_.PushBack(root->transform());
    root->transform()->MarkStale();
    // Activation comes last because it runs Awake and OnEnable, which must find the tree linked to
    // its parent and marked with its scene. Under an inactive parent nothing runs until that
    // parent is activated.
    if (parent->gameObject()->activeInHierarchy_ && root->activeSelf_) Activate(root);
  } else {
    target->roots.PushBack(root->transform());
    if (root->activeSelf_) Activate(root);
  }
}

void ObjectStore::DiscardUnplaced(GameObject* root) {
  unplacedRoots_.Remove(root->transform());
  std::vector<GameObject*> tree;
  CollectHierarchy(root->transform(), tree, true);
  // The list is parent before child, so walking it backwards releases the deepest objects first.
  // ReleaseObject is called directly: the tree was never activated, so no OnDisable or OnDestroy
  // is due.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) ReleaseObject(*it);
}

GameObject* ObjectStore::CreateGameObject(std::string name, Transform* parent, bool rect) {
  GameObject* go = NewUnplaced(std::move(name), rect);
  Place(go, parent, nullptr);
  return go;
}

// Appends parents before their children, in child order. Without includeHidden, a hidden object
// cuts off its whole subtree, including children that are not hidden themselves.
void ObjectStore::CollectHierarchy(Transform* t, std::vector<GameObject*>& out, bool includeHidden) const {
  if (!includeHidden && t->gameObject()->hidden) return;
  out.push_back(t->gameObject());
  for (Transform* c : t->children_) CollectHierarchy(c, out, includeHidden);
}

ChildList& ObjectStore::RootTransformsOf(GameObject* object) {
  if (object->scene_) return object->scene_->roots;
  return unplacedRoots_;
}

Scene* ObjectStore::PersistentScene() {
  for (auto& s : scenes_)
    if (s->persistent) return s.get();
  auto s = std::make_unique<Scene>();
  s->name = "DontDestroyOnLoad";
  s->persistent = true;
  scenes_.push_back(std::move(s));
  return scenes_.back().get();
}

void ObjectStore::DontDestroyOnLoad(GameObject* object) {
  while (object->transform()->parent()) object = object->transform()->parent()->gameObject();
  // Templates and unplaced trees have no place among the scenes, and a tree that is already
  // persistent would only lose its position in the root order.
  if (object->isTemplate_ || !object->scene_ || object->scene_->persistent) return;
  Scene* p = PersistentScene();
  object->scene_->roots.Remove(object->transform());
  p->roots.PushBack(object->transform());
  std::vector<GameObject*> tree;
  CollectHierarchy(object->transform(), tree, true);
  for (GameObject* g : tree) g->scene_ = p;
}

// For "/A/B/C" the leading slash is dropped, "A" is matched against root names and "B/C" goes to
// that root's Transform::Find. Several roots may share a name: if the rest is not found under one,
// the search goes on with the next. Inactive roots are found too; roots already marked for
// destruction are skipped.
GameObject* ObjectStore::Find(std::string_view path) const {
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

std::vector<GameObject*> ObjectStore::AllObjects(bool includeHidden) const {
  std::vector<GameObject*> out;
  for (auto& s : scenes_)
    for (Transform* r : s->roots) CollectHierarchy(r, out, includeHidden);
  return out;
}

// ---------------------------------------------------------------- activation

void ObjectStore::SetActive(GameObject* go, bool active) {
  if (go->activeSelf_ == active) return;
  go->activeSelf_ = active;
  if (go->building_ || go->isTemplate_) return;
  Transform* p = go->transform()->parent();
  // The object's own flag is stored in any case, but hooks run only if everything above it is
  // active. A child switched on under an inactive parent waits until the parent's Activate reaches
  // it. A root without a scene counts as having an inactive parent.
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : go->scene_ != nullptr;
  if (!parentActive) return;
  if (active)
    Activate(go);
  else
    Deactivate(go);
}

// Copies a child list so that hooks may add, remove or reorder children during a walk. The copies
// form a stack with one reusable vector per nesting level: a walk three levels deep creates three
// vectors, and later walks of that depth reuse them. Instances must therefore be destroyed in
// reverse order of creation, as local variables are.
class ObjectStore::ChildSnapshot {
 public:
  ChildSnapshot(ObjectStore& store, const ChildList& children) : store_(store) {
    if (store.childSnapshotDepth_ == store.childSnapshots_.size()) store.childSnapshots_.emplace_back();
    list_ = &store.childSnapshots_[store.childSnapshotDepth_++];  // deque: earlier levels stay put
    list_->assign(children.begin(), children.end());
  }
  ~ChildSnapshot() {
    list_->clear();
    --store_.childSnapshotDepth_;
  }
  ChildSnapshot(const ChildSnapshot&) = delete;
  ChildSnapshot& operator=(const ChildSnapshot&) = delete;
  const std::vector<Transform*>& list() const { return *list_; }

 private:
  ObjectStore& store_;
  std::vector<Transform*>* list_;
};

void ObjectStore::Activate(GameObject* go) {
  KeepMemory keep(*this);
  if (go->activeInHierarchy_ || go->pendingDestroy_) return;
  // Set before the hooks, so a component added by an Awake is treated as joining an active object.
  // The loop below goes by index and reads the size each turn, because such an addition may move
  // the vector's storage.
  go->activeInHierarchy_ = true;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    if (!c->awoken_) {
      // Marked before the call, so an Awake that switches its object off and on again is not run
      // twice. The instance slot is claimed before Awake too, which lets Awake already find the
      // instance.
      c->awoken_ = true;
      ClaimInstances(c);
      Call(c, "Awake", [&] { c->Awake(); });
      if (!go->activeInHierarchy_) return;  // Awake deactivated its own object
    }
    // enabledCalled_ is tested because Awake may have disabled and re-enabled its own component.
    // EnableComponent has then already run OnEnable, and a second call would enter the component
    // in the phase lists twice.
    if (c->enabled_ && !c->enabledCalled_) CallEnable(c);
    if (!go->activeInHierarchy_) return;
  }
  ChildSnapshot children(*this, go->transform()->children_);
  for (Transform* child : children.list())
    if (child->gameObject()->activeSelf_ && go->activeInHierarchy_) Activate(child->gameObject());
}

void ObjectStore::Deactivate(GameObject* go) {
  KeepMemory keep(*this);
  if (!go->activeInHierarchy_) return;
  // Cleared first, so a nested Deactivate from an OnDisable returns at once. The children's
  // activeSelf_ stays as it was, which is how a later Activate knows which of them to bring back.
  go->activeInHierarchy_ = false;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (c->enabledCalled_) CallDisable(c);
    // Runs for disabled components as well: EnableComponent calls OnDisable but stops no routines,
    // so a disabled component may still have some.
    routines_.StopAll(c);
  }
  ChildSnapshot children(*this, go->transform()->children_);
  for (Transform* child : children.list()) Deactivate(child->gameObject());
}

void ObjectStore::CallEnable(Component* c) {
  c->enabledCalled_ = true;
  AddToPhases(c);
  // Start is queued at most once at a time. If the component is disabled before its turn,
  // RunStarts clears startQueued_ without starting it, and the next enable queues it again. Until
  // Start has run, RunList passes the component over although it is already in the lists.
  if (!c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    startQueue_.push_back(c);
  }
  Call(c, "OnEnable", [&] { c->OnEnable(); });
}

void ObjectStore::CallDisable(Component* c) {
  c->enabledCalled_ = false;
  RemoveFromPhases(c);
  Call(c, "OnDisable", [&] { c->OnDisable(); });
}

void ObjectStore::EnableComponent(Component* c, bool enabled) {
  if (c->enabled_ == enabled) return;
  c->enabled_ = enabled;
  GameObject* go = c->gameObject_;
  if (go->building_ || go->isTemplate_ || !go->activeInHierarchy_) return;
  if (enabled && c->awoken_ && !c->enabledCalled_) CallEnable(c);
  if (!enabled && c->enabledCalled_) CallDisable(c);
}

void ObjectStore::ComponentAdded(Component* c) {
  GameObject* go = c->gameObject_;
  if (go->building_ || go->isTemplate_ || !go->activeInHierarchy_) return;
  c->awoken_ = true;
  ClaimInstances(c);
  Call(c, "Awake", [&] { c->Awake(); });
  if (c->enabled_ && !c->enabledCalled_ && go->activeInHierarchy_ && !c->destroyed_) CallEnable(c);
}

// ---------------------------------------------------------------- instances

void ObjectStore::ClaimInstances(Component* c) {
  // Walks from the concrete type up to its bases, so one component can hold several slots. With
  // slot 3 on the type and slot 0 on a base it competes for both, each under its own rule. Slots
  // are weak references: once a holder is destroyed, its slot reads null and even a FirstWins slot
  // is free again.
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

void ObjectStore::ReleaseInstances(Component* c) {
  for (const TypeInfo* t = &c->GetType(); t; t = t->base)
    if (t->instanceSlot >= 0 && static_cast<size_t>(t->instanceSlot) < instances_.size() &&
        instances_[t->instanceSlot].get() == c)
      instances_[t->instanceSlot] = nullptr;
}

Component* ObjectStore::InstanceOf(const TypeInfo& type) {
  const TypeInfo* owner = type.InstanceOwner();
  if (!owner) {
    Log::Error("World::InstanceOf: " + type.name + " declares no instance rule (ENGINE_INSTANCE), so it has no instance");
    return nullptr;
  }
  const size_t i = static_cast<size_t>(owner->instanceSlot);
  Component* c = i < instances_.size() ? instances_[i].get() : nullptr;
  if (!c && owner->instanceRule == InstanceRule::OnDemand && !tearingDown_) c = MakeInstance(*owner);
  // The slot belongs to the type that declares the rule, so it may hold a sibling subclass of the
  // requested type. In that case the answer is null.
  return c && c->GetType().IsA(type) ? c : nullptr;
}

Component* ObjectStore::MakeInstance(const TypeInfo& owner) {
  // The slot can be empty while a usable component exists: if B took A's place and was then
  // destroyed, A still lives and is put back here. A new one is made only if no active, visible
  // object has one.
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
  // Read again by index, because the Awake that just ran may have resized instances_.
  const size_t i = static_cast<size_t>(owner.instanceSlot);
  return i < instances_.size() ? instances_[i].get() : nullptr;
}

// ---------------------------------------------------------------- phases

void ObjectStore::AddToPhases(Component* c) {
  const TypeInfo& t = c->GetType();
  if (t.hasUpdate) AddToPhase(updateList_, 0, c);
  if (t.hasFixedUpdate) AddToPhase(fixedList_, 1, c);
  if (t.hasLateUpdate) AddToPhase(lateList_, 2, c);
  AddToPhase(enabledList_, 3, c);
}

void ObjectStore::RemoveFromPhases(Component* c) {
  const TypeInfo& t = c->GetType();
  if (t.hasUpdate) RemoveFromPhase(updateList_, 0, c);
  if (t.hasFixedUpdate) RemoveFromPhase(fixedList_, 1, c);
  if (t.hasLateUpdate) RemoveFromPhase(lateList_, 2, c);
  RemoveFromPhase(enabledList_, 3, c);
}

void ObjectStore::AddToPhase(PhaseList& list, int which, Component* c) {
  c->phaseSlot_[which] = list.items.size();
  list.items.push_back(c);
}

void ObjectStore::RemoveFromPhase(PhaseList& list, int which, Component* c) {
  const size_t slot = c->phaseSlot_[which];
  if (slot >= list.items.size() || list.items[slot] != c) return;
  // A hole instead of an erase keeps the order and leaves the other components' stored slots
  // valid.
  list.items[slot] = nullptr;
  // With 5 entries, the first two removals leave holes (2, then 4, is not above 5). The third
  // gives 6, so the list closes up to 2 entries and each survivor gets its new slot number.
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

void ObjectStore::Reparent(GameObject* go, GameObject* parentObject, bool worldPositionStays) {
  Transform* t = go->transform();
  Transform* parent = parentObject ? parentObject->transform() : nullptr;
  // Only a repeated non-null parent is a no-op. A root that is given no parent again goes on and
  // moves to the end of its root list.
  if (t->parent_ == parent && parent) return;
  if (parent && parent->IsChildOf(t)) {
    Log::Error("SetParent: \"" + parent->gameObject()->name + "\" is inside \"" + go->name + "\"; the object keeps its parent");
    return;
  }
  // World values depend on the parent chain, so they are read before the object is detached.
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
    unplacedRoots_.PushBack(t);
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
    // The local scale is the world scale divided by the new parent's, per axis: 2 under a parent
    // of 4 becomes 0.5. An axis on which the parent's scale is 0 gets 0 instead of a division by
    // zero.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    t->SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    t->SetRotation(wr);
    t->SetPosition(wp);
  }

  ++hierarchyVersion_;
  LayoutChanged();
  if (go->building_) return;
  // Compared with the state before the move, this selects at most one of the three walks below.
  // They come last because their hooks must see finished links, scene marks and world placement.
  bool nowActive = go->activeSelf_ && !newTemplate && (parent ? parent->gameObject()->activeInHierarchy_ : true);
  if (wasActive && !nowActive) Deactivate(go);
  if (!wasActive && nowActive) Activate(go);
  if (wasActive && nowActive) NotifyParentChanged(t);
}

void ObjectStore::NotifyParentChanged(Transform* t) {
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

void ObjectStore::Destroy(Object* object, float delay) {
  if (!object || !object->IsAlive()) return;
  // An object destroyed without delay is marked at once, so Find and Activate skip it and further
  // requests are dropped. With a delay it stays unmarked and fully usable until due, and may be
  // destroyed earlier by another request; the queued weak reference then reads null and RunDue
  // does nothing for it.
  if (auto* go = dynamic_cast<GameObject*>(object); go && delay <= 0) {
    if (go->pendingDestroy_) return;
    go->pendingDestroy_ = true;
  }
  PendingDestroy p;
  p.object.SetObject(object);
  p.at = time_.time + std::max(0.0f, delay);
  pendingDestroys_.push_back(std::move(p));
}

void ObjectStore::DestroyImmediate(Object* object) {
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

void ObjectStore::DestroyGameObjectNow(GameObject* go) {
  KeepMemory keep(*this);
  if (!go->IsAlive()) return;
  // Deactivating the whole tree first means that every OnDisable in it runs before the first
  // OnDestroy. After that, children and components are taken from last to first.
  if (go->activeInHierarchy_) Deactivate(go);
  // Children first.
  std::vector<Transform*> children(go->transform()->children_.begin(), go->transform()->children_.end());
  for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyGameObjectNow((*it)->gameObject());
  for (size_t i = go->components_.size(); i-- > 0;) {
    Component* c = go->components_[i].get();
    if (c->destroyed_) continue;
    routines_.StopAll(c);
    // Components that never woke get no OnDestroy. Transforms are created with awoken_ set, so
    // they have to be excluded by type.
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

void ObjectStore::ReleaseObject(GameObject* go) {
  for (auto& c : go->components_) {
    if (c->enabledCalled_) RemoveFromPhases(c.get());
    c->destroyed_ = true;
    c->Kill();
  }
  go->Kill();
  size_t idx = go->index_;
  std::unique_ptr<GameObject> owned = std::move(objects_[idx]);
  // The last object fills the gap: removing B from A, B, C, D gives A, D, C, with D's index_ set
  // to 1. The order of objects_ therefore means nothing to callers.
  if (idx != objects_.size() - 1) {
    objects_[idx] = std::move(objects_.back());
    objects_[idx]->index_ = idx;
  }
  objects_.pop_back();
  // Memory stays until the frame (or the outermost KeepMemory scope) ends, so that walks in
  // progress and the guard's error line never touch freed objects.
  if (inFrame_ || callDepth_ > 0) graveyard_.push_back(std::move(owned));
}

void ObjectStore::DestroyComponentNow(Component* c) {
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
      // Taken out of the list before the erase, so the component outlives it and can be handed to
      // the graveyard.
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      if (inFrame_ || callDepth_ > 0) componentGraveyard_.push_back(std::move(owned));
      break;
    }
}

void ObjectStore::UnloadAllScenes(bool includePersistent) {
  KeepMemory keep(*this);
  for (auto& s : scenes_) {
    if (s->persistent && !includePersistent) continue;
    // Destroying a root removes it from the scene's list, so the walk uses a copy. An OnDestroy
    // may also have destroyed a later root, hence the IsAlive test.
    std::vector<Transform*> roots(s->roots.begin(), s->roots.end());
    for (Transform* r : roots)
      if (r->IsAlive()) DestroyGameObjectNow(r->gameObject());
  }
}

bool ObjectStore::UnloadScene(std::string_view name) {
  KeepMemory keep(*this);
  for (auto it = scenes_.begin(); it != scenes_.end(); ++it) {
    if ((*it)->name != name || (*it)->persistent) continue;
    std::vector<Transform*> roots((*it)->roots.begin(), (*it)->roots.end());
    for (Transform* r : roots)
      if (r->IsAlive()) DestroyGameObjectNow(r->gameObject());
    // Asked before the erase, which frees the scene. The loop cannot go on after the erase either,
    // as its iterator is invalid, so one call unloads one scene.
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

void ObjectStore::ReplaceLoadedScenes(std::string_view name, const std::vector<GameObject*>& roots) {
  UnloadAllScenes(false);
  std::erase_if(scenes_, [](const std::unique_ptr<Scene>& s) { return !s->persistent; });
  auto scene = std::make_unique<Scene>();
  scene->name = std::string(name);
  activeScene_ = scene.get();
  // Goes in front of the persistent scenes, so Find and AllObjects visit the newly loaded scene
  // first.
  scenes_.insert(scenes_.begin(), std::move(scene));
  // Every root is in the scene before the first Awake runs, so Awake may find any object.
  for (GameObject* r : roots) {
    Settle(r, activeScene_, false);
    activeScene_->roots.PushBack(r->transform());
  }
  LayoutChanged();
  for (GameObject* r : roots)
    if (r->IsAlive() && r->activeSelf_) Activate(r);
}

// ---------------------------------------------------------------- the frame's walks

void ObjectStore::RunList(PhaseList& list, void (Component::*hook)(), const char* step) {
  // Walks a copy, since hooks may enable or disable components and so change or close up the list.
  // One enabled during the walk waits for the next walk; one disabled or destroyed during it is
  // skipped by the test below.
  scratch_.assign(list.items.begin(), list.items.end());
  for (size_t i = 0; i < scratch_.size(); ++i) {
    Component* c = scratch_[i];
    if (!c || c->destroyed_ || !c->enabledCalled_ || !c->started_) continue;
    Call(c, step, [c, hook] { (c->*hook)(); });
  }
}

void ObjectStore::RunStarts() {
  while (!startQueue_.empty()) {
    // The swap leaves an empty queue for components enabled by a Start. The outer loop repeats
    // until no Start has queued another, so those also start within this call.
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

void ObjectStore::RunDue() {
  // Split in place into due (moved out, in request order) and later (kept, in order); both
  // lists keep their capacity, so a frame with a destroy pending allocates nothing.
  size_t kept = 0;
  for (size_t i = 0; i < pendingDestroys_.size(); ++i) {
    PendingDestroy& p = pendingDestroys_[i];
    // With a due, b later, c due and d later, a and c move out while b and d shift to positions 0
    // and 1. Destroys requested by the hooks below go into pendingDestroys_ and wait for the next
    // call, even with no delay.
    if (p.at <= time_.time + kTimeEpsilon)
      dueDestroys_.push_back(std::move(p));
    else if (kept++ != i)
      pendingDestroys_[kept - 1] = std::move(p);
  }
  pendingDestroys_.resize(kept);
  for (auto& p : dueDestroys_) DestroyImmediate(p.object.get());  // may request more destroys
  dueDestroys_.clear();
}

void ObjectStore::BroadcastApplication(const char* step, void (Component::*hook)(bool), bool value) {
  KeepMemory keep(*this);
  // A copy, not the shared scratch list: a handler may run a whole frame's worth of code.
  std::vector<Component*> list = enabledList_.items;
  for (Component* c : list)
    if (c && !c->destroyed_ && c->enabledCalled_) Call(c, step, [c, hook, value] { (c->*hook)(value); });
}

}  // namespace engine
