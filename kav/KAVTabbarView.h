// A tab bar: a view that shows one of several content views at a time inside a host view; a
// subclass redraws its tab buttons in OnDrawTabbarItem.
#pragma once

#include <string>
#include <vector>

#include "engine/Assets.h"
#include "kav/KAVButton.h"
#include "kav/KAVView.h"

class KAVTabbarView : public KAVView {
  ENGINE_COMPONENT(KAVTabbarView, KAVView)

 public:
  // One tab: what its button shows (title, image: read only by a subclass's drawing) and the
  // view shown while it is selected.
  struct KAVTabbarItem {
    std::string title;
    const engine::Sprite* image = nullptr;
    engine::Ref<KAVView> content;

    void Fields(engine::FieldVisitor& v) {
      v("title", title);
      v("image", image);
      v("content", content);
    }
  };

  // The view the selected tab's content is shown in.
  engine::Ref<KAVView> tabContent;
  // The selected tab, -1 for none.
  int selectedIndex = -1;
  std::vector<KAVTabbarItem> tabbarItems;

  // Parks the selected tab's content under the tab bar (inactive), then shows tab `index`'s
  // content in tabContent (added, not pushed) and calls OnDrawTabbarItem. An index outside the
  // tabs, a tab without content or a tab bar without tabContent logs an error and changes nothing.
  void SelectTabIndex(int index);
  // Closes every view pushed on tabContent and parks the selected content, then no tab is
  // selected and no tabs are listed.
  void RemoveAllViews();
  // Runs after every selection; a subclass redraws its tab buttons here.
  virtual void OnDrawTabbarItem() {}

  void Init() override {}
  void Back() override { KAVView::Back(); }
  using KAVView::Back;
  void Fields(engine::FieldVisitor& v) override;
  void Validate(engine::Validator& v) override;

 protected:
  // The base show, then the selected tab (the first one when none is) is shown again.
  void Show() override;
  void Hide() override { KAVView::Hide(); }
  using KAVView::Hide;

 private:
  // Moves the selected tab's content back under the tab bar and deactivates it.
  void ParkSelected();
};

// The editor's binding of a tab button: on the object of a KAVButton, a click selects tab
// `index` of `tabbar`.
class KAVTabbarButton : public KAVMono {
  ENGINE_COMPONENT(KAVTabbarButton, KAVMono)

 public:
  engine::Ref<KAVTabbarView> tabbar;
  int index = 0;

  // Subscribes to the KAVButton on this object (it adds itself where missing).
  void Start() override;
  // SelectTabIndex(index) on the tab bar.
  void BindingClick();
  void Fields(engine::FieldVisitor& v) override {
    v("tabbar", tabbar, engine::Required);
    v("index", index);
  }

 private:
  engine::Ref<KAVButton> button_;
};
