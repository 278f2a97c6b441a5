// A component base for managers that exist once: derive as `class X : public KAVSingletonMB<X>`
// and reach the one instance anywhere with X::Instance(), which makes one if the scene has none.
#pragma once

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "kav/KAVMono.h"

template <class T>
class KAVSingletonMB : public KAVMono {
 public:
  // The live instance: the one last created, else an active T in the loaded scenes, else a T on
  // a new unnamed scene object made now. Null (with an error line) only when no world exists.
  static T* Instance() {
    if (T* current = _instance.get()) return current;
    engine::World* world = engine::World::Current();
    if (!world) {
      engine::Log::Error("KAVSingletonMB: no world exists, so there is no instance to return");
      return nullptr;
    }
    T* found = world->FindObjectOfType<T>();
    if (!found) found = world->CreateGameObject("")->template AddComponent<T>();
    _instance = found;
    return found;
  }

 protected:
  // A later instance replaces an earlier one; the earlier one is left alive. Overrides must call
  // this base step.
  void Awake() override { _instance = static_cast<T*>(this); }

  // Weak, so that a destroyed instance reads as absent and is looked up again.
  inline static engine::Ref<T> _instance;
};
