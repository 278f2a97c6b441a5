// Timed returns and the return of waiting descendants for pooled objects.
#include "kav/KAVPoolingGameItem.h"

#include <cstddef>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "kav/KAVPoolingGameManager.h"

namespace {

// Lists of items collected for DestroyAllChildIfNeed, one per nesting level (a destroy step may
// return other objects), kept between calls so that a steady-state return makes no allocation.
// Weak references: a destroy step may destroy objects further down the list.
struct ItemScratch {
  std::deque<std::vector<engine::Ref<KAVPoolingGameItem>>> lists;
  size_t depth = 0;
};
// One per thread: a world runs on one thread, and the leases below nest, so worlds whose frames
// interleave on one thread (even one's return inside another's) each hold a list of their own.
ItemScratch& Scratch() {
  thread_local ItemScratch scratch;
  return scratch;
}

class ScratchLease {
 public:
  ScratchLease() : s_(Scratch()) {
    if (s_.depth == s_.lists.size()) s_.lists.emplace_back();
    list_ = &s_.lists[s_.depth++];
  }
  ~ScratchLease() {
    list_->clear();
    --s_.depth;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  std::vector<engine::Ref<KAVPoolingGameItem>>& list() { return *list_; }

 private:
  ItemScratch& s_;
  std::vector<engine::Ref<KAVPoolingGameItem>>* list_;
};

// Items of the active hierarchy under `go` (objects not active themselves are skipped with their
// subtrees), in hierarchy order.
void CollectItems(const engine::GameObject* go, std::vector<engine::Ref<KAVPoolingGameItem>>& out) {
  if (!go->activeSelf()) return;
  for (auto& c : go->components())
    if (c->IsAlive() && c->GetType().IsA(KAVPoolingGameItem::StaticType()))
      out.emplace_back(static_cast<KAVPoolingGameItem*>(c.get()));
  for (engine::Transform* child : go->transform()->children()) CollectItems(child->gameObject(), out);
}

}  // namespace

KAVPoolingGameItem::~KAVPoolingGameItem() { LeaveShelf(); }

void KAVPoolingGameItem::LeaveShelf() {
  if (!poolShelf_) return;
  if (KAVPoolingGameManager* owner = poolOwner_.get()) {
    owner->_Remove(this);
  } else {
    poolPrev_ = poolNext_ = nullptr;
    poolShelf_ = nullptr;
    poolOwner_ = nullptr;
  }
}

void KAVPoolingGameItem::OnDestroy() {
  LeaveShelf();
  KAVMono::OnDestroy();
}

void KAVPoolingGameItem::DestroyAfter(float after) {
  StopAllRoutines();
  isWaitingForDestroy = true;
  KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world());
  if (!gameObject()->activeInHierarchy()) {
    // A routine cannot run here, and an object left waiting forever would never come back.
    if (IsParked()) return;
    engine::Log::Warning("DestroyObject: \"" + gameObject()->name + "\" is inactive and cannot wait; it is returned now");
    if (pool)
      pool->DestroyObject(this, true);
    else
      world().Destroy(gameObject());
    return;
  }
  StartRoutine(EnumDoItAfter(after, [this] {
    if (KAVPoolingGameManager* p = KAVPoolingGameManager::Instance(world())) {
      p->DestroyObject(this, true);
    } else {
      engine::Log::Error("DestroyObject: there is no pool to return \"" + gameObject()->name + "\" to; it is destroyed instead");
      world().Destroy(gameObject());
    }
  }));
}

void KAVPoolingGameItem::DestroyAllChildIfNeed() {
  ScratchLease lease;
  auto& items = lease.list();
  CollectItems(gameObject(), items);
  for (auto& ref : items) {
    KAVPoolingGameItem* item = ref.get();
    if (!item || !item->isUsing || !item->isWaitingForDestroy) continue;
    try {
      item->OnDestroy();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("The destroy step of a pooled object failed: ") + e.what());
    } catch (...) {
      engine::Log::Error("The destroy step of a pooled object failed");
    }
    if (!ref) continue;  // the destroy step destroyed it
    if (KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world()))
      pool->DestroyObject(item, false);
    else
      engine::Log::Error("DestroyObject: there is no pool to return \"" + item->gameObject()->name + "\" to");
  }
}
