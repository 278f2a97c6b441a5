// The object pool: shelves of parked clones per template, and the hand-out and return paths.
#include "kav/KAVPoolingGameManager.h"

#include <string>

#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"

namespace {
// The object's pool item; found through the type records, which is cheaper than a dynamic_cast
// over every component on this hot path.
KAVPoolingGameItem* ItemOn(const engine::GameObject* go) {
  return static_cast<KAVPoolingGameItem*>(go->GetComponentOfType(KAVPoolingGameItem::StaticType()));
}
}  // namespace

bool KAVPoolingGameManager::ParkedSet::contains(const KAVPoolingGameItem* item) const {
  return item && item->poolShelf_ && item->poolOwner_.get() == owner_;
}

void KAVPoolingGameManager::OnDestroy() {
  // Parked items are children of this object and are destroyed first; those that could not take
  // themselves off (never awoken) are let go here so that nothing points at the shelves.
  for (auto& [key, shelf] : CategoryList) {
    for (KAVPoolingGameItem* item = shelf.head; item;) {
      KAVPoolingGameItem* next = item->poolNext_;
      item->poolPrev_ = item->poolNext_ = nullptr;
      item->poolShelf_ = nullptr;
      item->poolOwner_ = nullptr;
      item = next;
    }
  }
  CategoryList.clear();
  hashSet.count_ = 0;
  KAVMono::OnDestroy();
}

bool KAVPoolingGameManager::CheckTemplate(const engine::GameObject* template_) const {
  if (template_ && template_->IsAlive()) return true;
  engine::Log::Error("GenerateObject: the template is missing or destroyed; nothing was made");
  return false;
}

KAVPoolingGameItem* KAVPoolingGameManager::MakeClone(engine::GameObject* template_, engine::Transform* parent,
                                                     engine::Vec3 position, engine::Quat rotation) {
  engine::GameObject* clone = world().Instantiate(template_, parent);
  if (!clone) return nullptr;
  clone->transform()->SetPosition(position);
  clone->transform()->SetRotation(rotation);
  // A template that carries an item already (a pooled object used as a template) keeps one item,
  // so that the object has a single pool state.
  auto* item = ItemOn(clone);
  if (!item) item = clone->AddComponent<KAVPoolingGameItem>();
  item->isWaitingForDestroy = false;
  return item;
}

engine::GameObject* KAVPoolingGameManager::GenerateObject(engine::GameObject* template_, engine::Transform* parent) {
  if (!CheckTemplate(template_)) return nullptr;
  const int key = KeyOf(template_);
  KAVPoolingGameItem* item = _IsEmpty(key) ? nullptr : _Get(key);
  if (!item) item = MakeClone(template_, parent, engine::Vec3::Zero(), engine::Quat::Identity());
  if (!item) return nullptr;
  item->isUsing = true;
  item->key = key;
  engine::Transform* t = item->transform();
  t->SetParent(parent, true);
  t->SetLocalPosition(engine::Vec3::Zero());
  t->SetLocalRotation(engine::Quat::Identity());
  item->gameObject()->SetActive(true);
  return item->gameObject();
}

engine::Transform* KAVPoolingGameManager::InactiveHolder() {
  if (!inactiveHolder_) {
    engine::GameObject* holder = world().CreateGameObject("InactiveHolder", transform());
    holder->hidden = true;
    holder->SetActive(false);
    inactiveHolder_ = holder;
  }
  return inactiveHolder_->transform();
}

engine::GameObject* KAVPoolingGameManager::GenerateInactive(engine::GameObject* template_, engine::Transform* parent) {
  if (!CheckTemplate(template_)) return nullptr;
  const int key = KeyOf(template_);
  KAVPoolingGameItem* item = _IsEmpty(key) ? nullptr : _Get(key);
  if (!item) {
    item = MakeClone(template_, InactiveHolder(), engine::Vec3::Zero(), engine::Quat::Identity());
    if (!item) return nullptr;
  }
  item->isUsing = true;
  item->key = key;
  item->gameObject()->SetActive(false);  // parked objects are inactive already; a clone is not
  engine::Transform* t = item->transform();
  t->SetParent(parent, true);
  t->SetLocalPosition(engine::Vec3::Zero());
  t->SetLocalRotation(engine::Quat::Identity());
  return item->gameObject();
}

engine::GameObject* KAVPoolingGameManager::GenerateObject(engine::GameObject* template_, engine::Transform* parent,
                                                          float destroy) {
  engine::GameObject* go = GenerateObject(template_, parent);
  if (go) DestroyObject(go, destroy);
  return go;
}

engine::GameObject* KAVPoolingGameManager::GenerateObject(engine::GameObject* template_, engine::Vec3 position,
                                                          engine::Quat rotation, engine::Transform* parent) {
  if (!CheckTemplate(template_)) return nullptr;
  const int key = KeyOf(template_);
  KAVPoolingGameItem* item = _IsEmpty(key) ? nullptr : _Get(key);
  if (item) {
    engine::Transform* t = item->transform();
    t->SetParent(parent, true);
    t->SetPosition(position);
    t->SetRotation(rotation);
  } else {
    item = MakeClone(template_, parent, position, rotation);
    if (!item) return nullptr;
  }
  item->isUsing = true;
  item->key = key;
  item->gameObject()->SetActive(true);
  return item->gameObject();
}

engine::GameObject* KAVPoolingGameManager::GenerateObject(engine::GameObject* template_, engine::Vec3 position,
                                                          engine::Quat rotation) {
  return GenerateObject(template_, position, rotation, transform());
}

void KAVPoolingGameManager::DestroyObject(engine::GameObject* obj, float after) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* item = ItemOn(obj)) {
    item->DestroyAfter(after);
    return;
  }
  engine::Log::Error("DestroyObject: \"" + obj->name + "\" was not made by the pool; it is destroyed instead");
  world().Destroy(obj, after);
}

void KAVPoolingGameManager::DestroyObject(engine::GameObject* obj) {
  if (!obj || !obj->IsAlive()) return;
  if (auto* item = ItemOn(obj))
    DestroyObject(item, true);
  else
    world().Destroy(obj);
}

void KAVPoolingGameManager::DestroyObject(KAVPoolingGameItem* item, bool allChild) {
  if (!item || !item->IsAlive()) return;
  if (allChild) item->DestroyAllChildIfNeed();
  _Add(item->key, item);
}

bool KAVPoolingGameManager::_IsEmpty(int hashCode) {
  auto it = CategoryList.find(std::to_string(hashCode));
  return it == CategoryList.end() || it->second.empty();
}

KAVPoolingGameItem* KAVPoolingGameManager::_Get(int hashCode) {
  auto it = CategoryList.find(std::to_string(hashCode));
  if (it == CategoryList.end()) return nullptr;
  while (KAVPoolingGameItem* item = it->second.head) {
    _Remove(item);
    // Destroyed while parked, its memory not released yet: it is dropped, not handed out.
    if (!item->IsAlive() || !item->gameObject()->IsAlive()) continue;
    item->isUsing = true;
    item->isWaitingForDestroy = false;
    return item;
  }
  return nullptr;
}

void KAVPoolingGameManager::_Remove(KAVPoolingGameItem* item) {
  KAVPoolShelf* shelf = item->poolShelf_;
  if (!shelf) return;
  if (item->poolPrev_)
    item->poolPrev_->poolNext_ = item->poolNext_;
  else
    shelf->head = item->poolNext_;
  if (item->poolNext_)
    item->poolNext_->poolPrev_ = item->poolPrev_;
  else
    shelf->tail = item->poolPrev_;
  --shelf->count;
  --hashSet.count_;
  item->poolPrev_ = item->poolNext_ = nullptr;
  item->poolShelf_ = nullptr;
  item->poolOwner_ = nullptr;
}

void KAVPoolingGameManager::_Add(int hashCode, KAVPoolingGameItem* item) {
  // Finds or makes the shelf; the key text fits the small-string storage, so no allocation
  // unless the shelf is new.
  KAVPoolShelf& shelf = CategoryList[std::to_string(hashCode)];
  if (item->IsParked()) return;  // never on two shelves, nor twice on one
  item->poolPrev_ = shelf.tail;
  item->poolNext_ = nullptr;
  if (shelf.tail)
    shelf.tail->poolNext_ = item;
  else
    shelf.head = item;
  shelf.tail = item;
  ++shelf.count;
  item->poolShelf_ = &shelf;  // map nodes never move, so the pointer stays valid
  item->poolOwner_ = this;
  ++hashSet.count_;

  engine::Transform* t = item->transform();
  t->SetParent(nullptr, true);
  item->isUsing = false;
  item->gameObject()->SetActive(false);
  t->SetParent(transform(), true);
}
