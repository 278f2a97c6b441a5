// Object identity and the component type registry.
#include "engine/Object.h"

#include <atomic>

namespace engine {
namespace {
uint64_t g_nextObjectId = 1;
}  // namespace

Object::Object() : id_(g_nextObjectId++), slot_(std::make_shared<ObjectSlot>()) { slot_->object = this; }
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
