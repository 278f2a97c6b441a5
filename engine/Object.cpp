// Object identity and the component type registry.
#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
// One count for the process, not per world: an id is then never that of an object of another
// world, so a pool key or a reference carried across worlds cannot name the wrong object. Atomic,
// as worlds may run on threads of their own; the order of ids across threads does not matter.
std::atomic<uint64_t> g_nextObjectId{1};
}  // namespace

Object::Object() : id_(g_nextObjectId.fetch_add(1, std::memory_order_relaxed)), slot_(std::make_shared<ObjectSlot>()) {
  slot_->object = this;
}
Object::~Object() { slot_->object = nullptr; }

int TypeRegistry::NewInstanceSlot() {
  static std::atomic<int> next{0};
  return next++;
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

}  // namespace engine
