// Windows: views placed in the scene from the start that register in one list with a stacking
// level and serve as the roots screens open on.
#pragma once

#include <vector>

#include "kav/KAVView.h"

class KAVWindow : public KAVView {
  ENGINE_COMPONENT(KAVWindow, KAVView)

 public:
  // Every live window of `world`, in the order of creation (a list each world keeps in its
  // services, made on first use).
  static std::vector<engine::Ref<KAVWindow>>& windows(engine::World& world);

  // Stacking level; higher is on top.
  int level = 0;

  // The searches below look at the windows of `world` only.
  // The highest level (the first created among equals), or null.
  static KAVWindow* FindTopWindow(engine::World& world);
  // The lowest level (the first created among equals), or null.
  static KAVWindow* FindBottomWindow(engine::World& world);
  // The last-created level-7 window other than the first window, else the first window.
  static KAVWindow* FindMiddleWindow(engine::World& world);
  // The last-created window of `level`, or null; with hideAnother every window of another level
  // is deactivated (the match is not activated).
  static KAVWindow* FindWindow(engine::World& world, int level, bool hideAnother);
  // Activates every window, unless the level-3 window has views open.
  static void AllShowWindowUseFor3D(engine::World& world);
  void DebugTest() {}

  // Leaves the window list, then the view's destroy step.
  void OnDestroy() override;
  // A window has nothing to bind.
  void Init() override {}
  void Fields(engine::FieldVisitor& v) override;

 protected:
  // The creation step: enters the window list.
  void Awake() override;
};
