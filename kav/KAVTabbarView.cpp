// Tab selection, clearing, and the tab buttons' binding.
#include "kav/KAVTabbarView.h"

#include <string>

#include "engine/Log.h"

void KAVTabbarView::Fields(engine::FieldVisitor& v) {
  KAVView::Fields(v);
  v("tabContent", tabContent, engine::Required);
  v("selectedIndex", selectedIndex);
  v("tabbarItems", tabbarItems);
}

// Goes through the whole list instead of stopping at the first gap, so one pass reports each tab
// without a view, by index, such as `.tabbarItems[2].content`.
void KAVTabbarView::Validate(engine::Validator& v) {
  for (size_t i = 0; i < tabbarItems.size(); ++i)
    if (!tabbarItems[i].content)
      v.Error(".tabbarItems[" + std::to_string(i) + "].content",
              "not set; every tab needs the view it shows (the path of an object with a KAVView)");
}

// Does nothing for -1 (no selection) or an index past the list. The negative test comes first
// because the cast would turn -1 into a huge unsigned number. The view is kept, inactive, under
// this object so that it can be shown again.
void KAVTabbarView::ParkSelected() {
  if (selectedIndex < 0 || static_cast<size_t>(selectedIndex) >= tabbarItems.size()) return;
  if (KAVView* shown = tabbarItems[static_cast<size_t>(selectedIndex)].content.get()) {
    shown->transform()->SetParent(transform(), false);
    shown->gameObject()->SetActive(false);
  }
}

void KAVTabbarView::SelectTabIndex(int index) {
  const std::string where = "KAVTabbarView '" + gameObject()->name + "': ";
  if (index < 0 || static_cast<size_t>(index) >= tabbarItems.size()) {
    engine::Log::Error(where + "tab " + std::to_string(index) + " does not exist (it has " +
                       std::to_string(tabbarItems.size()) + " tabs); the selection stays as it was");
    return;
  }
  KAVView* next = tabbarItems[static_cast<size_t>(index)].content.get();
  KAVView* host = tabContent.get();
  if (!next || !host) {
    engine::Log::Error(where + (host ? "tab " + std::to_string(index) + " has no content view"
                                     : std::string("tabContent is not set")) +
                       "; set it in the template. The selection stays as it was");
    return;
  }
  // Everything that can fail is checked above, so a refused call leaves the shown tab in place.
  // Parking must precede the assignment because it reads the old index: going from tab 0 to 2, it
  // hides 0. Selecting the current tab again parks it and then reactivates it.
  ParkSelected();
  selectedIndex = index;
  next->gameObject()->SetActive(true);
  host->AddSubView(next);
  OnDrawTabbarItem();
}

void KAVTabbarView::RemoveAllViews() {
  if (selectedIndex != -1) {
    if (KAVView* host = tabContent.get()) host->Back(-1);
    // The shown content is not in tabContent's history; without this it would stay on screen
    // under a tab bar that lists no tabs, and under the next tab selected.
    ParkSelected();
  }
  // Cleared only after ParkSelected, which needs both the index and the list to find the view.
  // With -1, the next Show of a refilled bar starts at tab 0.
  selectedIndex = -1;
  tabbarItems.clear();
}

void KAVTabbarView::Show() {
  KAVView::Show();
  if (tabbarItems.empty()) return;  // nothing to show yet
  // An index already set, by content or by an earlier selection, is kept; one outside the list is
  // refused with an error in SelectTabIndex.
  if (selectedIndex == -1) selectedIndex = 0;
  SelectTabIndex(selectedIndex);
}

void KAVTabbarButton::Start() {
  button_ = GetComponent<KAVButton>();
  if (!button_) button_ = gameObject()->AddComponent<KAVButton>();
  Listen(button_->Callback_OnClick, engine::Bind(this, &KAVTabbarButton::BindingClick));
}

// A click does nothing once the tab bar is gone. The index is not checked here, since
// SelectTabIndex rejects one that no longer fits.
void KAVTabbarButton::BindingClick() {
  if (KAVTabbarView* t = tabbar.get()) t->SelectTabIndex(index);
}
