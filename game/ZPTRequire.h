// The managers that the game's code reaches through their world's instance table (X::Instance),
// listed once. The content check requires each of them in the scene; at run time a missing one
// costs an error line from the component that needed it, which then goes on without it instead
// of crashing.
#pragma once

#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

class ZPTDataConfig;
class ZPTInputManagement;
class ZPTGameController;
class ZPTEffectManagement;
class ZPTPowerManagement;
class KAVPoolingGameManager;
class KAVSoundManagement;
class FirebaseInit;

namespace game {

template <class... T>
struct TypeList {};

// Every type whose Instance game code reads. Add a type here when game code starts reading
// its Instance; RequireInstance refuses a type that is not listed.
using RequiredInstances =
    TypeList<ZPTDataConfig, ZPTInputManagement, ZPTGameController, ZPTEffectManagement, KAVPoolingGameManager, KAVSoundManagement,
             FirebaseInit, ZPTPowerManagement>;

template <class T, class... L>
constexpr bool Listed(TypeList<L...>) {
  return (std::is_same_v<T, L> || ...);
}

// The live T::Instance of `who`'s world, or null after an error line naming `who` and what it
// does without it. For steps that use the manager at once; readers that may find it absent in
// the normal course (a frame's look at the controller) test T::Instance themselves.
template <class T>
T* RequireInstance(const engine::Component* who, const char* without) {
  static_assert(Listed<T>(RequiredInstances{}), "list the type in RequiredInstances so the content check requires it");
  T* t = T::Instance(who->world());
  if (!t)
    engine::Log::Error(std::string(who->GetType().name) + " on \"" + who->gameObject()->Path() + "\": the scene has no " +
                       T::StaticType().name + "; " + without);
  return t;
}

}  // namespace game
