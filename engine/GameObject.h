// Scene objects: a name, a tag, activation, a transform (always the first component) and an
// ordered list of further components. Objects are owned by their world's object store (see
// ObjectStore.h for how long a raw pointer to one stays valid).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"

namespace engine {

class World;
class ObjectStore;
struct Scene;

class GameObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  // Hidden objects are left out of searches and the state dump (engine bookkeeping objects).
  bool hidden = false;

  World& world() const { return *world_; }
  Scene* scene() const { return scene_; }
  bool isTemplate() const { return isTemplate_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform* transform() const { return static_cast<Transform*>(components_[0].get()); }
  // Null when the object has a plain transform.
  RectTransform* rectTransform() const { return As<RectTransform>(transform()); }

  // Adds a component; on an active object its Awake and OnEnable run before this returns. The
  // component is owned by the object and lives as long as it, or until destroyed on its own.
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AddComponentInstance(std::move(c));
    return raw;
  }
  Component* AddComponentInstance(std::unique_ptr<Component> c);
  Component* AddComponentOfType(const TypeInfo& type);

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (T* t = As<T>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  // `c` as a T, or null. Component classes are matched through their type records (a few
  // pointer compares); interfaces fall back to dynamic_cast.
  template <class T>
  static T* As(Component* c) {
    if constexpr (requires { typename T::Self; } && std::is_same_v<typename T::Self, T>) {
      return c->GetType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  Component* GetComponentOfType(const TypeInfo& type) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The object's own fields (name, tag, active, hidden): the one list that content loading
  // and cloning read and write. Visited only on objects being built (see TreeBuilder), where
  // setting "active" runs no lifecycle.
  void OwnFields(FieldVisitor& v);

  // "Parent/Child" path from the root of its scene or template.
  std::string Path() const;
  bool CompareTag(std::string_view t) const { return tag == t; }

 private:
  friend class ObjectStore;
  explicit GameObject(World* world) : world_(world) {}
  World* world_;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  bool building_ = false;  // being loaded or cloned: no lifecycle until it is placed
  bool pendingDestroy_ = false;
  size_t index_ = 0;  // position in the store's object list
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* c : transform()->children())
    if (includeInactive || c->gameObject()->activeSelf())
      if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeSelf_) return;
  for (auto& c : components_)
    if (T* t = As<T>(c.get()); t && !c->destroyed_) out.push_back(t);
  for (Transform* c : transform()->children()) c->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
}

}  // namespace engine
