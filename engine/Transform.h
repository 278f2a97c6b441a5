// Placement of a scene object: parent, children in sibling order, local and world position,
// rotation and scale. RectTransform adds the UI layout (anchors, pivot, size, anchored
// position) in the units of its canvas: for a screen-space canvas, screen pixels.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform : public Component {
  ENGINE_COMPONENT(Transform, Component)

 public:
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world placement is kept, else the local one.
  // A null parent makes the object a root of its scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Finds a descendant by a '/'-separated path of names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;

  virtual Vec3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  void Fields(FieldVisitor& v) override;

 protected:
  friend class World;
  friend class GameObject;
  void RotationAndScaleFields(FieldVisitor& v);
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

class RectTransform : public Transform {
  ENGINE_COMPONENT(RectTransform, Transform)

 public:
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};
  float z = 0;

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // The rectangle in world space (axis aligned; rotation is ignored, scale is not).
  Rect worldRect() const;

  Vec3 localPosition() const override;
  void SetLocalPosition(Vec3 p) override;

  void Fields(FieldVisitor& v) override;

 private:
  Rect ParentRect() const;
};

}  // namespace engine
