// Error lines for failed callbacks.
#include "engine/Guard.h"

#include <exception>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

std::string DescribeCall(const char* step, const Component* component) {
  if (!component) return step;
  std::string s = std::string(step) + " of " + component->GetType().name;
  if (const GameObject* go = component->gameObject()) s += " on \"" + go->Path() + "\"";
  return s;
}

std::string DescribeCall(const char* step, const GameObject* object) {
  if (!object) return step;
  return std::string(step) + " on \"" + object->Path() + "\"";
}

void LogCallbackFailure(const std::string& what) noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      Log::Error(what + " failed: " + e.what());
    } catch (...) {
      Log::Error(what + " failed with an exception that is not a std::exception");
    }
  } catch (...) {
    // Not even the line could be written; the frame still goes on.
  }
}

}  // namespace engine
