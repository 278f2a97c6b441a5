// Placement of a scene object: parent, children in sibling order, local and world position,
// rotation and scale. RectTransform adds the UI layout (anchors, pivot, size, anchored
// position) in the units of its canvas: for a screen-space canvas, screen pixels.
//
// World values (position, rotation, scale, and a rect transform's rectangles) are worked out
// from the parents' when first read after a change and kept until the next one: every setter,
// a field load and a re-parenting mark the transform and everything below it as changed (and
// bump the world's layout version), so a read costs a few compares while nothing moves.
#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform;

// The children of a transform, or the roots of a scene, in sibling order. A child taken out
// leaves a hole, found through the slot the child keeps, so taking children out (one, or
// thousands) never walks their siblings; the list is closed up once half of it is holes.
// Walks skip the holes. Indexes are positions in sibling order, holes not counted.
class ChildList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Transform*;
    using difference_type = std::ptrdiff_t;
    using pointer = Transform* const*;
    using reference = Transform* const&;
    Iterator() = default;
    Iterator(Transform* const* p, Transform* const* end) : p_(p), end_(end) { Skip(); }
    reference operator*() const { return *p_; }
    Iterator& operator++() {
      ++p_;
      Skip();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& o) const { return p_ == o.p_; }

   private:
    void Skip() {
      while (p_ != end_ && !*p_) ++p_;
    }
    Transform* const* p_ = nullptr;
    Transform* const* end_ = nullptr;
  };

  Iterator begin() const { return {items_.data(), items_.data() + items_.size()}; }
  Iterator end() const { return {items_.data() + items_.size(), items_.data() + items_.size()}; }
  size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }
  // The index-th in sibling order (index < size()); a walk only while the list has holes.
  Transform* operator[](size_t index) const;
  // The position of `t` in sibling order, or -1 when it is not in this list.
  int IndexOf(const Transform* t) const;
  bool Contains(const Transform* t) const;
  // Appends `t`, which is in no list.
  void PushBack(Transform* t);
  // Takes `t` out; false (and nothing changes) when it is not in this list.
  bool Remove(const Transform* t);
  // Moves `t` (in this list) to `index` in sibling order, clamped to the list.
  void Move(Transform* t, int index);
  // A key that orders the members of this list as their sibling order does (not an index).
  static size_t OrderKey(const Transform* t);

 private:
  void CloseUp();
  std::vector<Transform*> items_;
  size_t holes_ = 0;
};

class Transform : public Component {
  ENGINE_COMPONENT(Transform, Component)

 public:
  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world placement is kept, else the local one.
  // A null parent makes the object a root of its scene.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const { return children_[static_cast<size_t>(index)]; }
  const ChildList& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  // Finds a descendant by a '/'-separated path of names.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;

  virtual Vec3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  Vec3 position() const {
    Refresh();
    return worldPosition_;
  }
  void SetPosition(Vec3 world);
  Quat rotation() const {
    Refresh();
    return worldRotation_;
  }
  void SetRotation(Quat world);
  Vec3 lossyScale() const {
    Refresh();
    return worldScale_;
  }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;

  void Fields(FieldVisitor& v) override;

 protected:
  friend class ObjectStore;
  friend class GameObject;
  friend class ChildList;
  friend class RectTransform;
  void RotationAndScaleFields(FieldVisitor& v);
  // A local value changed: this transform and everything below must work out their world
  // values again, and the world's layout version moves on.
  void Changed();
  // Marks this transform and its subtree stale. A stale transform's subtree is stale too, so
  // the walk stops at the first one already marked.
  void MarkStale();
  // Works out the world values if a change made them stale (the parents' first).
  void Refresh() const {
    if (stale_) Recompute();
  }
  virtual void Recompute() const;
  // World position, rotation and scale from the parent's (fresh) and the local values.
  void ComposeWorld(Vec3 local) const;

  Transform* parent_ = nullptr;
  ChildList children_;
  size_t siblingSlot_ = 0;  // where this transform sits in the list that holds it
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  mutable bool stale_ = true;
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  mutable Vec3 worldScale_{1, 1, 1};
};

class RectTransform : public Transform {
  ENGINE_COMPONENT(RectTransform, Transform)

 public:
  Vec2 anchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vec2 v);
  Vec2 anchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vec2 v);
  Vec2 pivot() const { return pivot_; }
  void SetPivot(Vec2 v);
  Vec2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 v);
  Vec2 anchoredPosition() const { return anchoredPosition_; }
  void SetAnchoredPosition(Vec2 v);
  float z() const { return z_; }
  void SetZ(float v);

  // The rectangle in local space, relative to the pivot.
  Rect rect() const {
    Refresh();
    return rect_;
  }
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // The rectangle in world space, axis aligned: the bounds of the rectangle as rotated and scaled.
  Rect worldRect() const {
    Refresh();
    return worldRect_;
  }
  // The rectangle in world space before the world rotation turns it about its centre: centred
  // where the turned one is, with the scaled size. worldRect when nothing turns it.
  Rect unrotatedWorldRect() const {
    Refresh();
    return unrotatedWorldRect_;
  }

  // Derived from the anchors, the anchored position and the parent's rectangle.
  Vec3 localPosition() const override {
    Refresh();
    return derivedLocal_;
  }
  void SetLocalPosition(Vec3 p) override;

  void Fields(FieldVisitor& v) override;

 private:
  void Recompute() const override;
  // The parent's rectangle (fresh), or an empty one under a plain transform.
  Rect ParentRect() const;
  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  Vec2 anchoredPosition_{0, 0};
  float z_ = 0;
  mutable Vec3 derivedLocal_{};
  mutable Rect rect_{};
  mutable Rect worldRect_{};
  mutable Rect unrotatedWorldRect_{};
};

}  // namespace engine
