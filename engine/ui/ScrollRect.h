// A scroll view: the content rect moves inside a viewport, by a pointer drag (the event
// system's drag events) or by setting the normalized position.
#pragma once

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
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

  // The drag handlers, public so that a scroll view nested in this one can hand it a drag. Only
  // the primary button (or touch) drags; the others are ignored. From its begin to its end a
  // drag moves the content with the pointer, starting where the pointer went down, clamped to
  // the scroll range.
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  // Whether a drag is under way (begun and not yet ended).
  bool dragging() const { return dragging_; }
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
