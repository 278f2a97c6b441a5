// Object identity and the component type registry.
#include "engine/Object.h"

namespace engine {
namespace {
uint64_t g_nextObjectId = 1;
}  // namespace

Object::Object() : id_(g_nextObjectId++), slot_(std::make_shared<ObjectSlot>()) { slot_->object = this; }
Object::~Object() { slot_->object = nullptr; }

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

}  // namespace engine
