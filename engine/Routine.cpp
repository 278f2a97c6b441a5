// Recycling of coroutine frames: one free list per 64-byte size class.
#include "engine/Routine.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace engine {
namespace {
constexpr size_t kGranule = 64;
constexpr size_t kClasses = 64;  // frames up to 4 KiB are recycled; larger ones go to the heap

struct FreeNode {
  FreeNode* next;
};
struct FramePool {
  std::mutex mutex;
  FreeNode* heads[kClasses] = {};
};
FramePool& Pool() {
  static FramePool* pool = new FramePool;  // never destroyed: frames may outlive statics
  return *pool;
}
}  // namespace

void* AllocateRoutineFrame(size_t size) {
  size_t cls = (size + kGranule - 1) / kGranule;
  if (cls >= kClasses) return ::operator new(size);
  FramePool& pool = Pool();
  {
    std::lock_guard lock(pool.mutex);
    if (FreeNode* n = pool.heads[cls]) {
      pool.heads[cls] = n->next;
      return n;
    }
  }
  return ::operator new(cls * kGranule);
}

void FreeRoutineFrame(void* p, size_t size) {
  size_t cls = (size + kGranule - 1) / kGranule;
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  FramePool& pool = Pool();
  std::lock_guard lock(pool.mutex);
  auto* n = static_cast<FreeNode*>(p);
  n->next = pool.heads[cls];
  pool.heads[cls] = n;
}

}  // namespace engine
