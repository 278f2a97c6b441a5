// Views: history, opening and closing, showing with pop-in, hiding into the pool.
#include "kav/KAVView.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "kav/KAVPoolingGameManager.h"

// Keeps each view's stack of opened views and carries a view through being attached, shown and
// hidden. Opening runs from ShowSubView through Push to AddSubView, which calls Initialize on
// first use and then Show. Closing runs through the Back methods, which take the entry off
// _history and call Hide, ending in the pool or in destruction. The base Hide does not touch the
// host's history, so code that hides a recorded view directly leaves its entry behind. parentView
// is the link that Back follows upwards when a view has nothing of its own to close.
void KAVView::Fields(engine::FieldVisitor& v) {
  v("content", content);
  v("isInit", isInit);
  v("objectsAnimation", objectsAnimation);
}

void KAVView::OnDestroy() {
  KAVMono::OnDestroy();
  parentView = nullptr;
}

// The component lookups come before Init so that Init can use them. isInit is set last, so it is
// still false while Init runs.
void KAVView::Initialize() {
  if (!content) content = transform();
  animator = GetComponent<engine::Animator>();
  canvasGroup = GetComponent<engine::CanvasGroup>();
  Init();
  isInit = true;
}

void KAVView::Back() {
  if (!_history.empty()) {
    // Taken off before hiding: the hide step of a view may open or close other views.
    engine::Ref<KAVView> top = _history.back();
    _history.pop_back();
    if (top) top->Hide();
    return;
  }
  // The parent closes its own top, which need not be this view: if B and then C are pushed on A,
  // calling Back on an empty B closes C.
  if (KAVView* parent = parentView.get()) {
    parent->Back();
    return;
  }
  Hide();
}

void KAVView::Back(KAVView* view) {
  if (view) {
    auto it = std::find_if(_history.begin(), _history.end(),
                           [view](const engine::Ref<KAVView>& r) { return r.get() == view; });
    // A view shown by AddSubView alone has no entry here and is still hidden below.
    if (it != _history.end()) _history.erase(it);
    view->Hide();
    return;
  }
  if (KAVView* parent = parentView.get()) {
    parent->Back();
    return;
  }
  Hide();
}

int KAVView::IndexOf(KAVView* view) {
  for (size_t i = 0; i < _history.size(); ++i)
    if (_history[i].get() == view) return static_cast<int>(i);
  return -1;
}

void KAVView::Back(int index) {
  for (int i = static_cast<int>(_history.size()) - 1; i >= std::max(index, 0); --i) {
    if (static_cast<size_t>(i) >= _history.size()) continue;  // a hide step closed more than one
    engine::Ref<KAVView> view = _history[static_cast<size_t>(i)];
    if (view) view->Hide();
    // The hide step may have removed this entry already, so it is erased only if the same view
    // still stands at this position.
    if (static_cast<size_t>(i) < _history.size() && _history[static_cast<size_t>(i)] == view)
      _history.erase(_history.begin() + i);
  }
}

KAVView* KAVView::ShowSubView(const engine::TypeInfo& type) {
  KAVInitView* init = KAVInitView::_instance(world());
  if (!init) {
    engine::Log::Error("KAVView: there is no KAVInitView, so view '" + type.name + "' cannot be created");
    return nullptr;
  }
  // A null from Init passes straight through, since the overload for a view returns null for null.
  return ShowSubView(init->Init(type, transform()));
}

KAVView* KAVView::ShowSubView(KAVView* view) {
  if (!view) return nullptr;
  view->transform()->SetParent(nullptr, true);
  return Push(view);
}

KAVView* KAVView::LastView() { return _history.empty() ? nullptr : _history.back().get(); }

KAVView* KAVView::GetView(const engine::TypeInfo& type) {
  KAVInitView* init = KAVInitView::_instance(world());
  if (!init) {
    engine::Log::Error("KAVView: there is no KAVInitView, so view '" + type.name + "' cannot be created");
    return nullptr;
  }
  return init->Init(type, transform());
}

KAVView* KAVView::Push(KAVView* view) {
  if (!view) return nullptr;
  _history.push_back(view);
  // The entry is recorded first, so LastView already returns the new view while its Init and Show
  // run. Pushing a view twice records it twice.
  return AddSubView(view);
}

KAVView* KAVView::AddSubView(KAVView* view) {
  if (!view) return nullptr;
  engine::Transform* t = view->transform();
  t->SetParent(transform(), false);
  t->SetLocalScale(engine::Vec3::One());
  t->SetLocalPosition(engine::Vec3::Zero());
  t->SetLocalRotation(engine::Quat::Identity());
  if (engine::RectTransform* rt = view->rectTransform()) {
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
  }
  view->gameObject()->SetActive(true);
  // Set before Initialize and Show, so both can reach the host.
  view->parentView = this;
  if (!view->isInit) view->Initialize();
  view->Show();
  return view;
}

void KAVView::PingPongAnimation(float time, float delay, float scale) {
  for (size_t i = 0; i < objectsAnimation.size(); ++i) {
    engine::GameObject* element = objectsAnimation[i].get();
    if (!element) continue;  // absent or destroyed; its position still counts
    engine::Transform* t = element->transform();
    // Scaled to zero at once, not when the tween starts, so a delayed element stays out of sight
    // until its turn.
    t->SetLocalScale(engine::Vec3::Zero());
    world()
        .tweens()
        .ScaleTo(t, 1.0f, time)
        .SetEase(engine::Ease::OutBack, scale)
        .SetDelay(static_cast<float>(i) * delay);
  }
}

void KAVView::Show() {
  gameObject()->SetActive(true);
  if (engine::CanvasGroup* group = canvasGroup.get()) {
    group->interactable = true;
    group->SetBlocksRaycasts(true);
    group->alpha = 1;
  }
  // With three elements the starts are 0, 0.05 and 0.1 s, so the last one finishes at 0.5 s.
  PingPongAnimation(0.4f, 0.05f, 1.1f);
}

void KAVView::Hide() {
  if (engine::Animator* a = animator.get()) a->Play("Hide");
  if (engine::CanvasGroup* group = canvasGroup.get()) {
    // A pooled object keeps these values; Show sets them back when the view is opened again.
    group->alpha = 0;
    group->interactable = false;
    group->SetBlocksRaycasts(false);
  }
  Hide(true);
}

void KAVView::Hide(bool isDestroy) {
  if (!isDestroy) return;
  if (KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world()))
    pool->DestroyObject(gameObject());
  else
    world().Destroy(gameObject());
}
