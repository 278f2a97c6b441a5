// The object pool for short-lived scene objects (floating texts, hit effects): a returned clone
// is parked, inactive, on the shelf of its template and handed out again before any new clone
// of that template is made. The pool never destroys what it made and never limits a shelf.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "kav/KAVMono.h"
#include "kav/KAVPoolingGameItem.h"

// One shelf: a first-in first-out queue of parked items, linked through the items themselves.
struct KAVPoolShelf {
  KAVPoolingGameItem* head = nullptr;  // the next item handed out
  KAVPoolingGameItem* tail = nullptr;  // the item parked last
  size_t count = 0;
  bool empty() const { return head == nullptr; }
  size_t size() const { return count; }
};

class KAVPoolingGameManager : public KAVMono {
  ENGINE_COMPONENT(KAVPoolingGameManager, KAVMono)
  ENGINE_INSTANCE(FirstWins)

 public:

  // The set of parked items. Membership is a mark in the item and this keeps the count, so
  // parking and handing out never touch the heap.
  class ParkedSet {
   public:
    bool contains(const KAVPoolingGameItem* item) const;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

   private:
    friend class KAVPoolingGameManager;
    const KAVPoolingGameManager* owner_ = nullptr;
    size_t count_ = 0;
  };

  KAVPoolingGameManager() { hashSet.owner_ = this; }

  // The shelves by template key (the decimal text of KeyOf(template), which fits the small-string
  // storage). The queues are intrusive, linked through the parked items, so a round trip from a
  // warm pool makes no allocation; the map itself grows only when a new template is first parked.
  std::unordered_map<std::string, KAVPoolShelf> CategoryList;
  // Every item parked on this pool's shelves.
  ParkedSet hashSet;

  // The shelf key of a template: its instance id, which is unique for the run of the process
  // (across worlds too) and counts up from 1, so it stays far below the int range and the
  // narrowing keeps it unique.
  static int KeyOf(const engine::GameObject* template_) { return static_cast<int>(template_->InstanceId()); }

  // A parked clone of `template_` (the one parked longest), else a new clone carrying a
  // KAVPoolingGameItem, made active as a child of `parent` (null: a scene root) at local
  // position zero and identity local rotation. A reused object keeps the scale it was parked
  // with. Null, with an error line, when the template is missing.
  engine::GameObject* GenerateObject(engine::GameObject* template_, engine::Transform* parent);
  // The same placement, but the object is handed out inactive and none of its steps run (a
  // fresh clone is made under an inactive holder): for objects the caller shows later, whose
  // enable step must not run twice (a screen binding native ads as it becomes enabled).
  engine::GameObject* GenerateInactive(engine::GameObject* template_, engine::Transform* parent);
  // The same as GenerateObject, with a timed return after `destroy` seconds of game time.
  engine::GameObject* GenerateObject(engine::GameObject* template_, engine::Transform* parent, float destroy);
  // The same, but placed at the world `position` and `rotation` under `parent` (null: a root).
  engine::GameObject* GenerateObject(engine::GameObject* template_, engine::Vec3 position, engine::Quat rotation,
                                     engine::Transform* parent);
  // The same, under this manager's object.
  engine::GameObject* GenerateObject(engine::GameObject* template_, engine::Vec3 position, engine::Quat rotation);

  // Returns `obj` to the pool after `after` seconds of game time (replacing an earlier timed
  // return). An object the pool did not make is destroyed by the engine after that time instead,
  // with an error line.
  void DestroyObject(engine::GameObject* obj, float after);
  // Returns `obj` to the pool now, with any of its descendants waiting for a timed return. An
  // object the pool did not make is destroyed by the engine at the end of the frame.
  void DestroyObject(engine::GameObject* obj);
  // Parks `item` (after DestroyAllChildIfNeed when `allChild`); an item already parked stays
  // parked once.
  void DestroyObject(KAVPoolingGameItem* item, bool allChild);

  // Takes the first item off the shelf `hashCode` and marks it in use; null when the shelf is
  // missing or empty.
  KAVPoolingGameItem* _Get(int hashCode);

 protected:
  // Lets go of every parked item (they are destroyed with this object, children first).
  void OnDestroy() override;

 private:
  friend class KAVPoolingGameItem;

  void _Add(int hashCode, KAVPoolingGameItem* item);
  bool _IsEmpty(int hashCode);
  // Takes `item` off its shelf without touching its object.
  void _Remove(KAVPoolingGameItem* item);
  // A new clone of `template_` under `parent` at the world `position` and `rotation`, with its item.
  KAVPoolingGameItem* MakeClone(engine::GameObject* template_, engine::Transform* parent, engine::Vec3 position,
                                engine::Quat rotation);
  bool CheckTemplate(const engine::GameObject* template_) const;
  // An inactive child of this object under which clones are made without running anything.
  engine::Transform* InactiveHolder();
  engine::Ref<engine::GameObject> inactiveHolder_;
};
