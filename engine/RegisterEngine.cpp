// The engine's component types that content files may name.
#include "engine/RegisterEngine.h"

#include "engine/Transform.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Mesh.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Outline.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Hands component types to the content loader one template call at a time, in a fixed straight run
// with no condition or result. Nothing here discovers types by itself, so a new engine component
// that content files should name needs its own line, and this has to run before content naming
// these types is loaded.
void RegisterEngineComponents() {
  RegisterComponent<Transform>();
  // Listed beside Transform because each call registers just the type it is given, so one entry
  // does not stand in for the other.
  RegisterComponent<RectTransform>();
  RegisterComponent<AudioSource>();
  RegisterComponent<Camera>();
  RegisterComponent<SpriteRenderer>();
  RegisterComponent<MeshFilter>();
  RegisterComponent<MeshRenderer>();
  RegisterComponent<Canvas>();
  RegisterComponent<CanvasGroup>();
  RegisterComponent<Image>();
  RegisterComponent<RawImage>();
  RegisterComponent<Text>();
  RegisterComponent<Outline>();
  RegisterComponent<Button>();
  RegisterComponent<Slider>();
  RegisterComponent<EventSystem>();
  RegisterComponent<ScrollRect>();
  RegisterComponent<Animator>();
  RegisterComponent<RectMask2D>();
  RegisterComponent<VerticalLayoutGroup>();
}

}  // namespace engine
