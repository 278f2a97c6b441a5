// UI elements that draw and can receive the pointer (images, raw images, text labels), and the
// canvas group that fades and gates a whole subtree. Geometry is in world space, which for a
// screen-space canvas is screen pixels (origin bottom-left).
#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {

class Canvas;

// Base of the drawable UI elements; only the concrete kinds are registered for content.
// While enabled and active, a graphic that takes the pointer is listed by its nearest enabled
// canvas, which is all the hit test looks at. Subclasses that override OnEnable, OnDisable or
// OnTransformParentChanged call this class's version.
class Graphic : public Component {
  ENGINE_COMPONENT(Graphic, Component)

 public:
  Color color{};

  // Whether the pointer hits it (text labels included; content may turn it off).
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool on);
  // The canvas that lists this graphic for hit tests, or null (disabled, not a raycast target,
  // or no enabled canvas above).
  Canvas* raycastCanvas() const { return canvas_; }

  // color.a times the alpha of every enabled canvas group above (itself included).
  float EffectiveAlpha() const;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override { FindCanvas(); }
  void Fields(FieldVisitor& v) override {
    v("color", color);
    v("raycastTarget", raycastTarget_);
  }

 private:
  friend class Canvas;
  // Moves the graphic to the list of the canvas it belongs to now (or to none).
  void FindCanvas();
  bool raycastTarget_ = true;
  bool live_ = false;  // between OnEnable and OnDisable
  Canvas* canvas_ = nullptr;
  size_t slot_ = 0;  // index in canvas_'s list
};

class Image : public Graphic {
  ENGINE_COMPONENT(Image, Graphic)

 public:
  // Filled images fill from the left edge, fillAmount of the width. The content field is
  // "imageType": "type" names the component in content files.
  enum class Type : int32_t { Simple = 0, Filled = 1 };
  const Sprite* sprite = nullptr;  // an asset, owned by the resources
  Type type = Type::Simple;
  float fillAmount = 1;  // 0..1, for Filled images
  bool preserveAspect = false;

  // The world rectangle the sprite covers before the object's rotation turns it about its
  // centre: the object's unrotated world rect, fitted to the sprite's aspect (centred) when
  // preserveAspect, then cut to fillAmount for Filled images.
  Rect drawRect() const;
  void Fields(FieldVisitor& v) override {
    Graphic::Fields(v);
    v("sprite", sprite);
    v("imageType", type);
    v("fillAmount", fillAmount);
    v("preserveAspect", preserveAspect);
  }
};

// A texture stretched over the rect (the texture is a sprite asset).
class RawImage : public Graphic {
  ENGINE_COMPONENT(RawImage, Graphic)

 public:
  const Sprite* texture = nullptr;
  void Fields(FieldVisitor& v) override {
    Graphic::Fields(v);
    v("texture", texture);
  }
};

// A text label. Read `text` directly; write it with SetText, which keeps the string's storage.
class Text : public Graphic {
  ENGINE_COMPONENT(Text, Graphic)

 public:
  enum class Alignment : int32_t {
    UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
  };
  std::string text;
  int fontSize = 40;  // UI units (reference pixels)
  Alignment alignment = Alignment::MiddleCenter;
  // Set: lines are not broken between words; a line wider than the box is drawn smaller, so
  // text of any length stays on its one line inside the box.
  bool shrinkToFit = false;

  // Replaces the text; no heap allocation when it fits the current capacity. `t` may view
  // this label's own text.
  void SetText(std::string_view t) { text.assign(t.data(), t.size()); }
  void Fields(FieldVisitor& v) override {
    Graphic::Fields(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("shrinkToFit", shrinkToFit);
  }
};

// Alpha and interaction for a whole subtree; groups nest (alphas multiply, any "off" wins).
class CanvasGroup : public Component {
  ENGINE_COMPONENT(CanvasGroup, Component)

 public:
  float alpha = 1;
  bool interactable = true;  // false: selectables below are not interactable

  // False: graphics below are not hit by the pointer. A change (like enabling or disabling
  // the group) moves the world's canvas version on, as hit tests kept across it depend on it.
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool on);

  // Whether some enabled group at or above `t` turns the given gate off.
  static bool RaycastsBlockedAbove(const Transform* t);
  static bool InteractionOffAbove(const Transform* t);
  void OnEnable() override;
  void OnDisable() override;
  void Fields(FieldVisitor& v) override {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts_);
  }

 private:
  bool blocksRaycasts_ = true;
};

}  // namespace engine
