// Interactive controls: the button (a click when the pointer is pressed and released on it while
// it is interactable) and the slider (a value whose change event fires only on a real change).
#pragma once

#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Selectable : public Component {
  ENGINE_COMPONENT(Selectable, Component)

 public:
  bool interactable = true;
  // False when disabled or inactive, not interactable, or under a non-interactable canvas group.
  bool IsInteractable() const;
  void Fields(FieldVisitor& v) override { v("interactable", interactable); }
};

class Button : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Button, Selectable)

 public:
  // Runs from the event system's input step, once per click while interactable.
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData&) override {
    if (IsInteractable()) onClick.Invoke();
  }
};

class Slider : public Selectable, public IPointerDownHandler, public IPointerUpHandler {
  ENGINE_COMPONENT(Slider, Selectable)

 public:
  float minValue = 0, maxValue = 1;
  bool wholeNumbers = false;
  Ref<RectTransform> fillRect;    // its anchorMax.x follows the normalized value
  Ref<RectTransform> handleRect;  // the knob: both anchors' x follow the normalized value
  // Runs with the new value, only when the value actually changes.
  UIEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamps to [minValue, maxValue] (rounds for whole numbers); fires onValueChanged only when
  // the stored value changes.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  // 0..1 along the range; 0 for an empty range.
  float normalizedValue() const { return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0; }
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }
  // A press sets the value from where the pointer is along the slider's width, and the value
  // follows the held pointer (once a frame, in LateUpdate) until the release.
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void LateUpdate() override;
  void OnEnable() override { UpdateVisuals(); }
  void OnDisable() override { dragging_ = false; }
  void Fields(FieldVisitor& v) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  void SetFromPointer(Vec2 screenPoint);
  float value_ = 0;
  bool dragging_ = false;
};

}  // namespace engine
