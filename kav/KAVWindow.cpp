// The window list and the searches by level.
#include "kav/KAVWindow.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/World.h"

namespace {
// The service under which a world keeps its window list.
struct WindowList {
  // Kept in the order in which Awake ran; the searches rely on that order to choose between
  // windows of equal level.
  std::vector<engine::Ref<KAVWindow>> items;
};

// Destroyed windows read as null; they are skipped by every search.
template <class Better>
KAVWindow* Extreme(engine::World& world, Better better) {
  KAVWindow* best = nullptr;
  for (const auto& ref : KAVWindow::windows(world)) {
    KAVWindow* w = ref.get();
    // Better must be a strict comparison, so that an equal level does not replace the earlier
    // window: with levels 2, 7, 7 the top is the second window.
    if (w && (!best || better(w->level, best->level))) best = w;
  }
  return best;
}
}  // namespace

std::vector<engine::Ref<KAVWindow>>& KAVWindow::windows(engine::World& world) {
  return world.services().GetOrOwn<WindowList>([] { return std::make_shared<WindowList>(); }).items;
}

void KAVWindow::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("level", level);
}

void KAVWindow::Awake() {
  auto& list = windows(world());
  // Entries of destroyed windows are dropped here as well, so the list does not gather dead
  // references.
  std::erase_if(list, [](const engine::Ref<KAVWindow>& r) { return !r; });
  list.push_back(this);
}

void KAVWindow::OnDestroy() {
  std::erase_if(windows(world()), [this](const engine::Ref<KAVWindow>& r) { return !r || r.get() == this; });
  KAVView::OnDestroy();
}

KAVWindow* KAVWindow::FindTopWindow(engine::World& world) {
  return Extreme(world, [](int a, int b) { return a > b; });
}

KAVWindow* KAVWindow::FindBottomWindow(engine::World& world) {
  return Extreme(world, [](int a, int b) { return a < b; });
}

KAVWindow* KAVWindow::FindMiddleWindow(engine::World& world) {
  KAVWindow* candidate = nullptr;
  bool first = true;
  for (const auto& ref : windows(world)) {
    KAVWindow* w = ref.get();
    if (!w) continue;
    if (first) {
      // The first live window is the fallback whatever its level: levels 3, 5 give the first
      // window, and levels 3, 7, 7 give the third.
      candidate = w;
      first = false;
    } else if (w->level == 7) {
      candidate = w;
    }
  }
  return candidate;
}

KAVWindow* KAVWindow::FindWindow(engine::World& world, int level, bool hideAnother) {
  KAVWindow* found = nullptr;
  for (const auto& ref : windows(world)) {
    KAVWindow* w = ref.get();
    if (!w) continue;
    // The loop does not stop at a match, because later windows may match too or still need
    // deactivating. If no window has the level, hideAnother deactivates them all and the result is
    // null.
    if (w->level == level)
      found = w;
    else if (hideAnother)
      w->gameObject()->SetActive(false);
  }
  return found;
}

void KAVWindow::AllShowWindowUseFor3D(engine::World& world) {
  engine::Log::Info("AllShowWindowUseFor3D");
  KAVWindow* w3 = FindWindow(world, 3, false);
  // Only the last-created level-3 window is asked. Without such a window, all windows are
  // activated.
  if (w3 && !w3->_history.empty()) return;
  for (const auto& ref : windows(world))
    if (KAVWindow* w = ref.get()) w->gameObject()->SetActive(true);
}
