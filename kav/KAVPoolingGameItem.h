// The pool's mark on a recycled scene object: which shelf it belongs to, whether it is out in
// use, and the timed return that sends it back.
#pragma once

#include "engine/Object.h"
#include "kav/KAVMono.h"

class KAVPoolingGameManager;
struct KAVPoolShelf;

class KAVPoolingGameItem : public KAVMono {
  ENGINE_COMPONENT(KAVPoolingGameItem, KAVMono)

 public:
  int key = 0;  // the shelf: the identity of the template the object was cloned from
  bool isUsing = false;
  bool isWaitingForDestroy = false;

  ~KAVPoolingGameItem() override;

  // Returns the object to the pool after `after` seconds of game time, replacing any earlier
  // timed return. The wait runs on this item, so parking or deactivating the object first
  // cancels it. On an object that is not active (so cannot wait) the return happens at once.
  void DestroyAfter(float after);

  // Parks every item in this object's active hierarchy (this one included, in hierarchy order)
  // that is in use and waiting for a timed return, after running its destroy step. Items not
  // waiting stay where they are.
  void DestroyAllChildIfNeed();

  // True while the item sits on a shelf of a pool.
  bool IsParked() const { return poolShelf_ != nullptr; }

  // Engine destruction of a parked item takes it off its shelf before the destroy step.
  void OnDestroy() override;

  void Fields(engine::FieldVisitor& v) override {
    v("key", key);
    v("isUsing", isUsing);
    v("isWaitingForDestroy", isWaitingForDestroy);
  }

 private:
  friend class KAVPoolingGameManager;
  void LeaveShelf();

  // Links of the manager's intrusive shelves; see KAVPoolingGameManager.h.
  KAVPoolingGameItem* poolPrev_ = nullptr;
  KAVPoolingGameItem* poolNext_ = nullptr;
  KAVPoolShelf* poolShelf_ = nullptr;             // the shelf holding this item, null when not parked
  engine::Ref<KAVPoolingGameManager> poolOwner_;  // the manager of that shelf
};
