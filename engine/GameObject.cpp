// Scene objects: their components and their own fields.
#include "engine/GameObject.h"

#include "engine/World.h"

namespace engine {

void GameObject::SetActive(bool active) { world_->objects().SetActive(this, active); }

void GameObject::OwnFields(FieldVisitor& v) {
  v("name", name);
  v("tag", tag);
  v("active", activeSelf_);
  v("hidden", hidden);
}

Component* GameObject::AddComponentInstance(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // Comes last because Awake and OnEnable may run inside this call, and they need the owner set
  // and the component already in the list.
  world_->objects().ComponentAdded(raw);
  return raw;
}

Component* GameObject::AddComponentOfType(const TypeInfo& type) {
  // A type without a create function adds nothing.
  if (!type.create) return nullptr;
  return AddComponentInstance(type.create());
}

Component* GameObject::GetComponentOfType(const TypeInfo& type) const {
  // The first match in list order wins; derived types count, and components already marked
  // destroyed are skipped.
  for (auto& c : components_)
    if (!c->destroyed_ && c->GetType().IsA(type)) return c.get();
  return nullptr;
}

std::string GameObject::Path() const {
  std::string p = name;
  // Each ancestor's name is put in front: "C", then "B/C", then "A/B/C".
  for (Transform* t = transform()->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
  return p;
}

}  // namespace engine
