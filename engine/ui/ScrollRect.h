// A scroll view: the content rect moves inside a viewport, by a held pointer drag or by
// setting the normalized position.
#pragma once

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ScrollRect : public Component, public IPointerDownHandler, public IPointerUpHandler {
  ENGINE_COMPONENT(ScrollRect, Component)

 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's own rect
  bool horizontal = true, vertical = true;
  // Runs with the new normalized position whenever the content moved.
  UIEvent<Vec2> onValueChanged;

  // 0..1 on each axis: x 0 = content's left edge at the viewport's left, 1 = right edges
  // together; y 0 = bottom edges together, 1 = top edges together. 0 on an axis where the
  // content is no larger than the viewport.
  Vec2 normalizedPosition() const;
  // Moves the content (on the enabled axes) to the given normalized position, clamped to 0..1.
  void SetNormalizedPosition(Vec2 p);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }

  // A press starts a drag that follows the pointer until the release, clamped to the content.
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override { dragging_ = false; }
  void Fields(FieldVisitor& v) override {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
  }

 private:
  RectTransform* View() const;
  // Moves the content by a world-space offset on the enabled axes, kept inside the scroll range.
  void MoveBy(Vec2 worldDelta);
  bool dragging_ = false;
  Vec2 lastPointer_;
};

}  // namespace engine
