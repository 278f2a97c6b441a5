// A scroll view inside another one that scrolls along the other axis (pages across, each with a
// list down): on a drag's first move it decides, from the drag's direction, which of the two
// the drag belongs to, and hands the whole drag to that one.
#pragma once

#include "engine/ui/ScrollRect.h"

class KAVInnerScrollRect : public engine::ScrollRect {
  ENGINE_COMPONENT(KAVInnerScrollRect, engine::ScrollRect)

 public:
  // Takes the scroll view of the nearest ancestor as the outer one (none: a plain scroll view).
  void Start() override;
  // The scroll view of the nearest ancestor that has one, or null.
  engine::ScrollRect* FindParentScrollView() const;

  // Passed to the outer scroll view, then handled here (every button).
  void OnInitializePotentialDrag(engine::PointerEventData& e) override;
  // The drag starts undecided; the outer scroll view begins it too.
  void OnBeginDrag(engine::PointerEventData& e) override;
  // On the first move: a drag along the outer view's axis (|dx| > |dy| for a horizontal outer
  // view; a tie is vertical) belongs to the outer view, any other to this one; the other side's
  // drag is ended. Then the move goes to the owner.
  void OnDrag(engine::PointerEventData& e) override;
  // Ends the drag on the outer view if it owned it, and on this one.
  void OnEndDrag(engine::PointerEventData& e) override;
  // A drag cut off (the list hidden mid-drag) gets no end; the next one starts afresh.
  void OnDisable() override;

  engine::ScrollRect* outer() const { return outerScroll.get(); }
  bool ownedByOuter() const { return sendToOuter; }

 private:
  engine::Ref<engine::ScrollRect> outerScroll;
  bool sendToOuter = false;
  bool enteringDrag = false;
};
