// Nested scrolling: the owner of each drag is decided once, on its first move.
#include "kav/KAVInnerScrollRect.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Transform.h"

using engine::InputButton;
using engine::PointerEventData;
using engine::ScrollRect;

// Gives each left-button drag to this scroll view or to the nearest one above it. OnBeginDrag
// starts the drag on both, the first OnDrag picks the owner and ends the drag on the other, and
// later moves go to the owner. enteringDrag marks a drag not yet decided, and sendToOuter one that
// the outer view owns.
void KAVInnerScrollRect::Start() {
  ScrollRect::Start();
  outerScroll = FindParentScrollView();
}

ScrollRect* KAVInnerScrollRect::FindParentScrollView() const {
  // The search starts at the parent because this object carries a ScrollRect itself and would
  // otherwise find its own.
  for (engine::Transform* t = transform()->parent(); t; t = t->parent())
    if (ScrollRect* s = t->gameObject()->GetComponent<ScrollRect>()) return s;
  return nullptr;
}

void KAVInnerScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (ScrollRect* outer = outerScroll.get()) outer->OnInitializePotentialDrag(e);
  ScrollRect::OnInitializePotentialDrag(e);
}

void KAVInnerScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  enteringDrag = true;
  // Each drag is decided afresh, also after one that never got its end.
  sendToOuter = false;
  if (ScrollRect* outer = outerScroll.get()) outer->OnBeginDrag(e);
  ScrollRect::OnBeginDrag(e);
}

void KAVInnerScrollRect::OnDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  ScrollRect* outer = outerScroll.get();
  if (enteringDrag && outer) {
    const engine::Vec2 d = e.position - e.pressPosition;
    // A move of (30, -12) from the press point is horizontal, since 30 > 12: a horizontal outer
    // view takes the drag, while with a vertical one it stays here.
    const bool isHorizontal = std::fabs(d.x) > std::fabs(d.y);
    if (outer->horizontal == isHorizontal) {
      sendToOuter = true;
      ScrollRect::OnEndDrag(e);
    } else if (sendToOuter) {
      ScrollRect::OnEndDrag(e);
    } else {
      outer->OnEndDrag(e);
    }
    enteringDrag = false;
  }
  if (sendToOuter && outer)
    outer->OnDrag(e);
  else
    ScrollRect::OnDrag(e);
}

void KAVInnerScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != InputButton::Left) return;
  if (sendToOuter) {
    if (ScrollRect* outer = outerScroll.get()) outer->OnEndDrag(e);
    sendToOuter = false;
  }
  ScrollRect::OnEndDrag(e);
}

void KAVInnerScrollRect::OnDisable() {
  ScrollRect::OnDisable();
  sendToOuter = false;
  enteringDrag = false;
}
