// The one guard around every callback the engine makes into game code (lifecycle steps,
// routines, tween completions, delayed calls, posted work, pointer handlers): whatever it
// throws, of any type, becomes one error line and the engine goes on.
#pragma once

#include <string>
#include <utility>

namespace engine {

class Component;
class GameObject;

// "<step> of <Type> on \"<object path>\"", or just the step when there is no component.
std::string DescribeCall(const char* step, const Component* component);
// "<step> on \"<object path>\"", for callbacks tied to an object but not a component.
std::string DescribeCall(const char* step, const GameObject* object);

// Logs "<what> failed: <message>" for the exception being handled. Call only inside a catch.
void LogCallbackFailure(const std::string& what) noexcept;

// Runs `f`. If it throws, `describe()` (called only then) names the callback in the error
// line. Returns false when `f` threw. Never throws.
template <class F, class D>
bool RunGuarded(F&& f, D&& describe) noexcept {
  try {
    std::forward<F>(f)();
    return true;
  } catch (...) {
    try {
      LogCallbackFailure(describe());
    } catch (...) {
      LogCallbackFailure("a callback");  // naming it failed too (out of memory)
    }
    return false;
  }
}

}  // namespace engine
