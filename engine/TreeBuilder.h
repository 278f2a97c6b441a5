// Object trees built outside every scene, for content loading and cloning: no lifecycle step
// runs while a tree is being built. A built tree is then placed into a scene or under a parent
// (where it comes alive), kept as a template, or discarded.
#pragma once

#include <string>

namespace engine {

class World;
class GameObject;
class Transform;
struct Scene;

class TreeBuilder {
 public:
  explicit TreeBuilder(World& world) : world_(world) {}

  // A new object with a plain or a rect transform, as a root of its own or as the last child
  // of `parent` (an object of a tree being built). Owned by the world's object store.
  GameObject* NewObject(std::string name, bool rect, GameObject* parent = nullptr);
  // Puts a built tree under `parent`, or as a root of `scene` (null: the active scene); if it
  // is then active in the hierarchy its Awake and OnEnable steps run before this returns.
  void Place(GameObject* root, Transform* parent, Scene* scene = nullptr);
  // Keeps a built tree as a template: inactive, outside every scene, cloned but never run.
  void MarkTemplate(GameObject* root);
  // Frees a built tree that never ran any lifecycle step (a failed load).
  void Discard(GameObject* root);

 private:
  World& world_;
};

}  // namespace engine
