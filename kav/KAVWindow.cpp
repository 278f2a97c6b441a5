// The window list and the searches by level.
#include "kav/KAVWindow.h"

#include <algorithm>

#include "engine/Log.h"

std::vector<engine::Ref<KAVWindow>> KAVWindow::windows;

namespace {
// Windows of ended worlds read as null; they are skipped by every search.
template <class Better>
KAVWindow* Extreme(Better better) {
  KAVWindow* best = nullptr;
  for (const auto& ref : KAVWindow::windows) {
    KAVWindow* w = ref.get();
    if (w && (!best || better(w->level, best->level))) best = w;
  }
  return best;
}
}  // namespace

void KAVWindow::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("level", level);
}

void KAVWindow::Awake() {
  std::erase_if(windows, [](const engine::Ref<KAVWindow>& r) { return !r; });
  windows.push_back(this);
}

void KAVWindow::OnDestroy() {
  std::erase_if(windows, [this](const engine::Ref<KAVWindow>& r) { return !r || r.get() == this; });
  KAVView::OnDestroy();
}

KAVWindow* KAVWindow::FindTopWindow() {
  return Extreme([](int a, int b) { return a > b; });
}

KAVWindow* KAVWindow::FindBottomWindow() {
  return Extreme([](int a, int b) { return a < b; });
}

KAVWindow* KAVWindow::FindMiddleWindow() {
  KAVWindow* candidate = nullptr;
  bool first = true;
  for (const auto& ref : windows) {
    KAVWindow* w = ref.get();
    if (!w) continue;
    if (first) {
      candidate = w;
      first = false;
    } else if (w->level == 7) {
      candidate = w;
    }
  }
  return candidate;
}

KAVWindow* KAVWindow::FindWindow(int level, bool hideAnother) {
  KAVWindow* found = nullptr;
  for (const auto& ref : windows) {
    KAVWindow* w = ref.get();
    if (!w) continue;
    if (w->level == level)
      found = w;
    else if (hideAnother)
      w->gameObject()->SetActive(false);
  }
  return found;
}

void KAVWindow::AllShowWindowUseFor3D() {
  engine::Log::Info("AllShowWindowUseFor3D");
  KAVWindow* w3 = FindWindow(3, false);
  if (w3 && !w3->_history.empty()) return;
  for (const auto& ref : windows)
    if (KAVWindow* w = ref.get()) w->gameObject()->SetActive(true);
}
