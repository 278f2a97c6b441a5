// Transform hierarchy, the kept world values, and RectTransform layout.
#include "engine/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace engine {
namespace {

// Bit for bit, so that setting -0 over 0 (or a NaN) still counts as a change.
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

// ---------------------------------------------------------------- children

Transform* ChildList::operator[](size_t index) const {
  // Without holes the slot is the index, and the index must be within the list. With holes the
  // live children are counted from the front, and an index past them gives null.
  if (holes_ == 0) return items_[index];
  for (Transform* t : items_)
    if (t && index-- == 0) return t;
  return nullptr;
}

int ChildList::IndexOf(const Transform* t) const {
  if (!Contains(t)) return -1;
  if (holes_ == 0) return static_cast<int>(t->siblingSlot_);
  int index = 0;
  // Only live children before the slot count: with slots A, hole, B, the index of B is 1 although
  // its slot is 2.
  for (size_t i = 0; i < t->siblingSlot_; ++i) index += items_[i] != nullptr;
  return index;
}

bool ChildList::Contains(const Transform* t) const {
  // A transform is in one list at most, so its slot names its place in this one only if the
  // list holds it there.
  return t && t->siblingSlot_ < items_.size() && items_[t->siblingSlot_] == t;
}

// Overwrites the transform's slot, so it must already be out of any former list.
void ChildList::PushBack(Transform* t) {
  t->siblingSlot_ = items_.size();
  items_.push_back(t);
}

// Removal from the middle leaves a hole, so the other children keep their slots. The last place is
// never a hole, which is why removing the last child also drops the holes before it.
bool ChildList::Remove(const Transform* t) {
  if (!Contains(t)) return false;
  if (t->siblingSlot_ + 1 == items_.size()) {
    items_.pop_back();
    while (!items_.empty() && !items_.back()) {  // trailing holes go with it
      items_.pop_back();
      --holes_;
    }
  } else {
    items_[t->siblingSlot_] = nullptr;
    ++holes_;
  }
  // Holes may take up to half the places: 3 holes in 5 places give 6 > 5 and close the list up, 2
  // do not.
  if (holes_ * 2 > items_.size()) CloseUp();
  return true;
}

// Keeps the order of the children and gives them new slots, so a slot or order key read earlier no
// longer holds.
void ChildList::CloseUp() {
  size_t kept = 0;
  for (Transform* t : items_) {
    if (!t) continue;
    t->siblingSlot_ = kept;
    items_[kept++] = t;
  }
  items_.resize(kept);
  holes_ = 0;
}

void ChildList::Move(Transform* t, int index) {
  if (!Contains(t)) return;
  // With the holes gone, slots and sibling indices are the same numbers, which the rest relies on.
  CloseUp();
  size_t from = t->siblingSlot_;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
  // Clamped after the erase, so the largest target is the end: in a list of 4, index 10 becomes 3.
  size_t to = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(items_.size())));
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), t);
  // Only the children between the old and the new place have shifted and need a new slot.
  for (size_t i = std::min(from, to); i <= std::max(from, to) && i < items_.size(); ++i) items_[i]->siblingSlot_ = i;
}

// Keys compare like sibling indices but may have gaps, and mean something only between transforms
// of the same list.
size_t ChildList::OrderKey(const Transform* t) { return t->siblingSlot_; }

// ---------------------------------------------------------------- hierarchy

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  gameObject()->world().objects().Reparent(gameObject(), parent ? parent->gameObject() : nullptr, worldPositionStays);
}

int Transform::GetSiblingIndex() const {
  const ChildList& list = parent_ ? parent_->children_ : gameObject()->world().objects().RootTransformsOf(gameObject());
  // A transform that its list does not hold gets -1 from IndexOf and reports 0.
  return std::max(0, list.IndexOf(this));
}

void Transform::SetSiblingIndex(int index) {
  ChildList& list = parent_ ? parent_->children_ : gameObject()->world().objects().RootTransformsOf(gameObject());
  if (!list.Contains(this)) return;
  list.Move(this, index);
  gameObject()->world().objects().SiblingOrderChanged();
}

// Any index past the end will do, as Move clamps it.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Goes down one name per slash and takes the first child that matches, without trying a later one
// of the same name if the rest of the path fails. An empty path gives this transform itself.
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

// A transform counts as a child of itself; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// ---------------------------------------------------------------- kept world values

void Transform::Changed() {
  if (GameObject* go = gameObject()) go->world().objects().LayoutChanged();
  MarkStale();
}

void Transform::MarkStale() {
  // Everything below a stale transform is stale already, so the walk can stop here. This holds
  // because Recompute refreshes the parent before it clears its own flag.
  if (stale_) return;
  stale_ = true;
  for (Transform* c : children_) c->MarkStale();
}

// Reads the parent's kept values directly, so the caller must have refreshed the parent. Without
// rotation, a parent at x 10 with scale 2 puts local x 3 at 10 + 2 * 3 = 16.
void Transform::ComposeWorld(Vec3 local) const {
  if (parent_) {
    worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_.Rotate(Scale(parent_->worldScale_, local));
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Scale(parent_->worldScale_, localScale_);
  } else {
    worldPosition_ = local;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
}

void Transform::Recompute() const {
  if (parent_) parent_->Refresh();
  ComposeWorld(localPosition_);
  stale_ = false;
}

// ---------------------------------------------------------------- local values

void Transform::SetLocalPosition(Vec3 p) {
  // Setting the value it already has costs nothing: no subtree is marked and no layout change is
  // reported.
  if (Same(p, localPosition_)) return;
  localPosition_ = p;
  Changed();
}

void Transform::SetLocalRotation(Quat q) {
  if (Same(q, localRotation_)) return;
  localRotation_ = q;
  Changed();
}

void Transform::SetLocalScale(Vec3 s) {
  if (Same(s, localScale_)) return;
  localScale_ = s;
  Changed();
}

void Transform::SetPosition(Vec3 world) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world); }

void Transform::SetRotation(Quat world) { SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world); }

Vec3 Transform::TransformPoint(Vec3 local) const {
  Refresh();
  return worldPosition_ + worldRotation_.Rotate(Scale(worldScale_, local));
}

// Undoes TransformPoint in reverse order: move, turn back, divide by the scale. An axis with scale
// 0 gives 0, since the original coordinate cannot be recovered.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Refresh();
  Vec3 d = worldRotation_.Inverse().Rotate(world - worldPosition_);
  const Vec3 s = worldScale_;
  auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::RotationAndScaleFields(FieldVisitor& v) {
  // Content names the rotation about z in degrees; the quaternion is only touched on a change,
  // so a round trip through the visitor keeps it exact.
  float z = localRotation_.EulerZ();
  float before = z;
  v("rotationZ", z);
  // A changed angle replaces the whole rotation, any tilt about x or y included.
  if (z != before) localRotation_ = Quat::FromEulerZ(z);
  v("scale", localScale_);
}

void Transform::Fields(FieldVisitor& v) {
  // Loading and cloning write the fields in place: a value that moved is a change like any set.
  const Vec3 p = localPosition_, s = localScale_;
  const Quat r = localRotation_;
  v("position", localPosition_);
  RotationAndScaleFields(v);
  if (!Same(p, localPosition_) || !Same(r, localRotation_) || !Same(s, localScale_)) Changed();
}

// ---------------------------------------------------------------- rect transforms

Rect RectTransform::ParentRect() const {
  if (auto* p = parent_ ? GameObject::As<RectTransform>(parent_) : nullptr) return p->rect();
  return {};
}

void RectTransform::Recompute() const {
  if (parent_) parent_->Refresh();
  const Rect pr = ParentRect();
  // Width is the span between the anchors plus sizeDelta: a parent 1000 wide with anchors 0.25 and
  // 0.75 and a sizeDelta of 20 gives 520. With equal anchors it is sizeDelta alone.
  const float w = pr.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x;
  const float h = pr.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y;
  // The pivot is the local origin: 520 wide with pivot 0.5 starts at -260.
  rect_ = {-pivot_.x * w, -pivot_.y * h, w, h};
  // The reference point lies between the anchors at the pivot's fraction: 0.25 + 0.5 * 0.5 = 0.5.
  // With a parent rect starting at -500 and 1000 wide, an anchored x of 30 then gives local x 30.
  const float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  const float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  derivedLocal_ = {pr.x + pr.width * ax + anchoredPosition_.x, pr.y + pr.height * ay + anchoredPosition_.y, z_};
  ComposeWorld(derivedLocal_);
  // All four corners: two opposite ones alone give a line for a rect turned by 45 degrees.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const float xs[2] = {rect_.x, rect_.xMax()}, ys[2] = {rect_.y, rect_.yMax()};
  for (int i = 0; i < 4; ++i) {
    // The low bit of i picks the x side and the high bit the y side.
    const Vec3 c = worldPosition_ + worldRotation_.Rotate(Scale(worldScale_, {xs[i & 1], ys[i >> 1], 0}));
    x0 = i == 0 ? c.x : std::min(x0, c.x);
    x1 = i == 0 ? c.x : std::max(x1, c.x);
    y0 = i == 0 ? c.y : std::min(y0, c.y);
    y1 = i == 0 ? c.y : std::max(y1, c.y);
  }
  worldRect_ = {x0, y0, x1 - x0, y1 - y0};
  if (Same(worldRotation_, Quat::Identity())) {
    unrotatedWorldRect_ = worldRect_;  // the same, to the last bit
  } else {
    // The box the rect would cover if turned back about its centre, not its pivot, which may lie
    // elsewhere.
    const Vec3 centre =
        worldPosition_ + worldRotation_.Rotate(Scale(worldScale_, {rect_.x + rect_.width / 2, rect_.y + rect_.height / 2, 0}));
    // Absolute values, so a mirrored scale does not give a negative size.
    const float sw = std::abs(worldScale_.x) * rect_.width, sh = std::abs(worldScale_.y) * rect_.height;
    unrotatedWorldRect_ = {centre.x - sw / 2, centre.y - sh / 2, sw, sh};
  }
  stale_ = false;
}

void RectTransform::SetAnchorMin(Vec2 v) {
  if (Same(v, anchorMin_)) return;
  anchorMin_ = v;
  Changed();
}

void RectTransform::SetAnchorMax(Vec2 v) {
  if (Same(v, anchorMax_)) return;
  anchorMax_ = v;
  Changed();
}

void RectTransform::SetPivot(Vec2 v) {
  if (Same(v, pivot_)) return;
  pivot_ = v;
  Changed();
}

void RectTransform::SetSizeDelta(Vec2 v) {
  if (Same(v, sizeDelta_)) return;
  sizeDelta_ = v;
  Changed();
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
  if (Same(v, anchoredPosition_)) return;
  anchoredPosition_ = v;
  Changed();
}

void RectTransform::SetZ(float v) {
  if (Same(v, z_)) return;
  z_ = v;
  Changed();
}

void RectTransform::SetLocalPosition(Vec3 p) {
  // The anchored position that puts the pivot at `p` in the parent's space.
  const Rect pr = ParentRect();
  const float ax = anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x;
  const float ay = anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y;
  // This is the position Recompute would derive with an anchored position of zero; subtracting it
  // from `p` leaves the anchored part.
  const Vec3 base{pr.x + pr.width * ax + 0.0f, pr.y + pr.height * ay + 0.0f, z_};
  SetAnchoredPosition({p.x - base.x, p.y - base.y});
  SetZ(p.z);
}

Vec2 RectTransform::offsetMin() const {
  // The lower left corner measured from anchorMin, as offsetMax is the upper right one from
  // anchorMax: position 10, size -40 and pivot 0.5 give 30 and -10.
  return {anchoredPosition_.x - sizeDelta_.x * pivot_.x, anchoredPosition_.y - sizeDelta_.y * pivot_.y};
}
Vec2 RectTransform::offsetMax() const {
  return {anchoredPosition_.x + sizeDelta_.x * (1 - pivot_.x), anchoredPosition_.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsetMin(Vec2 v) {
  // Read before any setter runs, since a new size moves this corner too. From offsets 30 and -10,
  // a new minimum of 0 gives size -10 and position -5, and the maximum stays at -10.
  Vec2 max = offsetMax();
  Vec2 size{max.x - v.x, max.y - v.y};
  SetSizeDelta(size);
  SetAnchoredPosition({v.x + size.x * pivot_.x, v.y + size.y * pivot_.y});
}
void RectTransform::SetOffsetMax(Vec2 v) {
  // The mirror case: the lower left corner is read first and stays in place.
  Vec2 min = offsetMin();
  Vec2 size{v.x - min.x, v.y - min.y};
  SetSizeDelta(size);
  SetAnchoredPosition({min.x + size.x * pivot_.x, min.y + size.y * pivot_.y});
}

void RectTransform::Fields(FieldVisitor& v) {
  const Vec2 amin = anchorMin_, amax = anchorMax_, piv = pivot_, size = sizeDelta_, pos = anchoredPosition_;
  const float depth = z_;
  const Quat r = localRotation_;
  const Vec3 s = localScale_;
  v("anchorMin", anchorMin_);
  v("anchorMax", anchorMax_);
  v("pivot", pivot_);
  v("size", sizeDelta_);
  v("position", anchoredPosition_);
  v("z", z_);
  RotationAndScaleFields(v);
  // One check after the last field, so a load that changes many of them marks the subtree once.
  if (!Same(amin, anchorMin_) || !Same(amax, anchorMax_) || !Same(piv, pivot_) || !Same(size, sizeDelta_) ||
      !Same(pos, anchoredPosition_) || !Same(depth, z_) || !Same(r, localRotation_) || !Same(s, localScale_))
    Changed();
}

}  // namespace engine
