// Transform hierarchy and RectTransform layout.
#include "engine/Transform.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  gameObject()->world().Reparent(gameObject(), parent ? parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : gameObject()->world().RootTransformsOf(gameObject());
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : gameObject()->world().RootTransformsOf(gameObject());
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  gameObject()->world().SiblingOrderChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->gameObject()->name == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition()) : localPosition(); }

void Transform::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quat world) { localRotation_ = parent_ ? parent_->rotation().Inverse() * world : world; }

Vec3 Transform::lossyScale() const { return parent_ ? Scale(parent_->lossyScale(), localScale_) : localScale_; }

Vec3 Transform::TransformPoint(Vec3 local) const {
  return position() + rotation().Rotate(Scale(lossyScale(), local));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 d = rotation().Inverse().Rotate(world - position());
  Vec3 s = lossyScale();
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::RotationAndScaleFields(FieldVisitor& v) {
  // Content names the rotation about z in degrees; the quaternion is only touched on a change,
  // so a round trip through the visitor keeps it exact.
  float z = localRotation_.EulerZ();
  float before = z;
  v("rotationZ", z);
  if (z != before) localRotation_ = Quat::FromEulerZ(z);
  v("scale", localScale_);
}

void Transform::Fields(FieldVisitor& v) {
  v("position", localPosition_);
  RotationAndScaleFields(v);
}

Rect RectTransform::ParentRect() const {
  if (auto* p = parent_ ? GameObject::As<RectTransform>(parent_) : nullptr) return p->rect();
  return {};
}

Rect RectTransform::rect() const {
  Rect pr = ParentRect();
  float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

Vec3 RectTransform::localPosition() const {
  Rect pr = ParentRect();
  float ax = anchorMin.x + (anchorMax.x - anchorMin.x) * pivot.x;
  float ay = anchorMin.y + (anchorMax.y - anchorMin.y) * pivot.y;
  return {pr.x + pr.width * ax + anchoredPosition.x, pr.y + pr.height * ay + anchoredPosition.y, z};
}

void RectTransform::SetLocalPosition(Vec3 p) {
  Vec3 zeroed = [&] {
    Vec2 saved = anchoredPosition;
    anchoredPosition = {0, 0};
    Vec3 base = localPosition();
    anchoredPosition = saved;
    return base;
  }();
  anchoredPosition = {p.x - zeroed.x, p.y - zeroed.y};
  z = p.z;
}

Vec2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}
Vec2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 max = offsetMax();
  sizeDelta = {max.x - v.x, max.y - v.y};
  anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}
void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 min = offsetMin();
  sizeDelta = {v.x - min.x, v.y - min.y};
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

Rect RectTransform::worldRect() const {
  Rect r = rect();
  Vec3 a = TransformPoint({r.x, r.y, 0});
  Vec3 b = TransformPoint({r.xMax(), r.yMax(), 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

void RectTransform::Fields(FieldVisitor& v) {
  v("anchorMin", anchorMin);
  v("anchorMax", anchorMax);
  v("pivot", pivot);
  v("size", sizeDelta);
  v("position", anchoredPosition);
  v("z", z);
  RotationAndScaleFields(v);
}

}  // namespace engine
