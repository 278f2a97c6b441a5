// The base of every screen and popup: a component on the root of a view template that shows
// itself (with a pop-in of chosen elements), hides itself back into the object pool, and hosts
// further views on a history stack, so that Back() closes the most recent one.
#pragma once

#include <vector>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVInitView.h"
#include "kav/KAVMono.h"

class KAVView : public KAVMono {
  ENGINE_COMPONENT(KAVView, KAVMono)

 public:
  // The view hosting this one (set by AddSubView); null for a window. Kept while parked.
  engine::Ref<KAVView> parentView;
  // Views opened on top of this one, oldest first; the last is the top.
  std::vector<engine::Ref<KAVView>> _history;
  // The node holding the view's contents; this view's own transform unless content sets one.
  engine::Ref<engine::Transform> content;
  // True once Init has run for this instance (a template holds false).
  bool isInit = false;
  // Elements that pop in, one after another, each time the view is shown.
  std::vector<engine::Ref<engine::GameObject>> objectsAnimation;

  // The destroy step (real destruction, not parking): destroyEvent, then parentView is cleared.
  void OnDestroy() override;

  // Takes content, the animator and the canvas group, runs Init, then marks the view initialised.
  virtual void Initialize();
  // Binds the view's controls and observers; runs once per instance.
  virtual void Init() = 0;

  // Closes the top of the history; with an empty history asks the parent, and a view without
  // either hides itself.
  virtual void Back();
  // Drops the first occurrence of `view` from the history (if there) and hides it; null acts
  // like Back().
  virtual void Back(KAVView* view);
  // The first position of `view` in the history, or -1.
  virtual int IndexOf(KAVView* view);
  // Hides and drops every entry from the last down to `index` (never below 0).
  virtual void Back(int index);

  // Creates a view of type T under this view and opens it here; null if it could not be made.
  template <class T>
  T* ShowSubView() {
    return AsView<T>(ShowSubView(T::StaticType()));
  }
  virtual KAVView* ShowSubView(const engine::TypeInfo& type);
  // Detaches `view` (so that it ends up drawn above its siblings) and pushes it here.
  virtual KAVView* ShowSubView(KAVView* view);
  // The top of the history, or null.
  virtual KAVView* LastView();
  // Creates a view of type T under this view, inactive and not pushed; null if it could not be
  // made or is not a T.
  template <class T>
  T* GetView() {
    return AsView<T>(GetView(T::StaticType()));
  }
  virtual KAVView* GetView(const engine::TypeInfo& type);
  // Records `view` in the history, then AddSubView.
  virtual KAVView* Push(KAVView* view);
  // Shows `view` inside this view without recording it: parented here with a reset placement
  // (a stretched rect fills this view), activated, initialised once, shown.
  virtual KAVView* AddSubView(KAVView* view);
  // Scales each element of objectsAnimation from 0 to 1 over `time` seconds (OutBack with
  // overshoot `scale`), the element at position i starting i * `delay` seconds late.
  virtual void PingPongAnimation(float time, float delay, float scale);

  // `view` as a T, or null (also for a null view).
  template <class T>
  static T* AsView(KAVView* view) {
    return view ? engine::GameObject::As<T>(view) : nullptr;
  }

  void InitIfNeed() {
    if (!isInit) Initialize();
  }

  void Fields(engine::FieldVisitor& v) override;

 protected:
  // Plays the animator's "Hide" state, closes the canvas group and gives the object back to
  // the pool (parked in this frame; an object not from the pool is destroyed).
  virtual void Hide();
  // With true: only the return to the pool; with false: nothing.
  virtual void Hide(bool isDestroy);
  // Activates the object, opens the canvas group and starts the pop-in.
  virtual void Show();

  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::CanvasGroup> canvasGroup;
};
