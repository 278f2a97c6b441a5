// The tab bar, the nested scroll view and the demo views' chain of openings.
#include "kav/KAVTabbarView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "kav/DemoView.h"
#include "kav/KAVBaseView.h"
#include "kav/KAVInitView.h"
#include "kav/KAVInnerScrollRect.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVViewInfoSystem.h"
#include "kav/KAVWindow.h"
#include "kav/RegisterKav.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::LogLevel;
using engine::Vec2;

namespace {

// Counts redraws instead of drawing, so a test can tell how many times selecting a tab refreshed
// the bar.
class CountingTabbar : public KAVTabbarView {
  ENGINE_COMPONENT(CountingTabbar, KAVTabbarView)
 public:
  int draws = 0;
  void OnDrawTabbarItem() override { ++draws; }
};

// An ofstream does not create folders, so the parents come first. The stream is a temporary that
// closes at the end of its statement, which puts the whole text on disk before anything loads it.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// The btn_Next reference is a path that starts at the root object's own name, such as
// "DemoView1/btn_Next". The name passed in therefore goes into both the object and the reference,
// and the two must stay equal.
std::string ViewTemplate(const std::string& name, const std::string& type) {
  return R"({"object": {"name": ")" + name + R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "components": [{"type": ")" + type + R"(", "btn_Next": ")" + name + R"(/btn_Next"}],
    "children": [{"name": "btn_Next", "rect": {"size": [100, 50]}, "components": [{"type": "Image"}, {"type": "KAVButton"}]}]}})";
}

class KAVTabbarTest : public ::testing::Test {
 protected:
  // The order matters here: component types are registered and the content files written before
  // the world exists and loads the registry from them. The window comes last, under the canvas,
  // ready for views to be opened on it.
  KAVTabbarTest() {
    RegisterKavComponents();
    engine::RegisterComponent<CountingTabbar>();
    // mkdtemp overwrites the X's in place, so it needs a writable buffer rather than a literal.
    // Each test gets a folder of its own.
    std::string pattern = (fs::temp_directory_path() / "tapfield-tabbar-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    Write(dir / "Views/DemoView1.json", ViewTemplate("DemoView1", "DemoView1"));
    Write(dir / "Views/DemoView2.json", ViewTemplate("DemoView2", "DemoView2"));
    Write(dir / "Views/Pushed.json", R"({"object": {"name": "Pushed", "rect": {}, "components": [{"type": "KAVBaseView"}]}})");
    // The key is the view's type name and need not match the file: KAVBaseView leads to
    // Views/Pushed. ShowSubView of a type works in these tests only if the type has a row here.
    Write(dir / "Data/Views.json", R"({"object": {"name": "Views", "components": [{"type": "KAVViewInfoSystem", "ViewInfos": [
      {"ViewName": "DemoView1", "Address": "Views/DemoView1"}, {"ViewName": "DemoView2", "Address": "Views/DemoView2"},
      {"ViewName": "KAVBaseView", "Address": "Views/Pushed"}]}]}})");
    engine::WorldConfig config;
    config.prefs = &prefs;
    config.contentDir = dir;
    world = std::make_unique<engine::World>(config);
    world->CreateGameObject("Pool")->AddComponent<KAVPoolingGameManager>();
    canvas = world->CreateGameObject("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    events = world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    auto* init = world->CreateGameObject("InitView")->AddComponent<KAVInitView>();
    init->ViewInfoSystem = world->resources().Load<KAVViewInfoSystem>("Data/Views");
    window = world->CreateGameObject("Window", canvas->transform(), true)->AddComponent<KAVWindow>();
  }
  // The captured log is printed only when a test has failed. The world is torn down before its
  // content folder is deleted, and while the log sink and the preferences it was given still
  // exist.
  ~KAVTabbarTest() override {
    if (HasFailure())
      for (auto& line : log.Lines()) std::cerr << engine::LogLevelName(line.level) << " " << line.message << "\n";
    world.reset();
    fs::remove_all(dir);
  }

  // The active flag is set before the component is added, so with active false the component never
  // sits on an active object. The tab pages rely on this to start out hidden.
  template <class T>
  T* Make(const std::string& name, engine::Transform* parent, bool active = true) {
    GameObject* go = world->CreateGameObject(name, parent, true);
    go->SetActive(active);
    return go->AddComponent<T>();
  }
  // A rect with its lower-left corner at `corner`, sized `size`, under `parent`.
  engine::RectTransform* Rect(const std::string& name, engine::Transform* parent, Vec2 corner, Vec2 size) {
    GameObject* go = world->CreateGameObject(name, parent, true);
    engine::RectTransform* rt = go->rectTransform();
    // With both anchors and the pivot at the lower-left corner, the size delta is the plain size
    // and the anchored position is the plain corner, so tests can give rects in simple pixel
    // numbers.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(corner);
    return rt;
  }
  void Frame() { world->RunFrame(1.0 / 60); }

  fs::path dir;
  engine::CapturingLogSink log;
  // Declared after log because it holds a pointer to it: members are destroyed in reverse order,
  // so this one goes first.
  engine::ScopedLogSink scoped{&log};
  engine::MemoryPreferenceStore prefs;
  std::unique_ptr<engine::World> world;
  GameObject* canvas = nullptr;
  engine::EventSystem* events = nullptr;
  KAVWindow* window = nullptr;
};

TEST_F(KAVTabbarTest, ShowSelectsTheFirstTabSelectionMovesOneContentAndRemoveAllViewsClearsEverything) {
  auto* bar = Make<CountingTabbar>("Tabbar", canvas->transform());
  auto* host = Make<KAVUIManagerV2::KAVBaseView>("TabContent", bar->transform());
  KAVView* pages[3];
  for (int i = 0; i < 3; ++i) {
    // Pages wait inactive under the bar, the same place they must return to when another tab is
    // selected.
    pages[i] = Make<KAVUIManagerV2::KAVBaseView>("Page" + std::to_string(i), bar->transform(), false);
    bar->tabbarItems.push_back({"Tab " + std::to_string(i), nullptr, pages[i]});
  }
  bar->tabContent = host;
  // Checks the whole chain of ancestors, not just the page's own flag: a page switched on under a
  // hidden host does not count as shown.
  auto shownIn = [&](KAVView* v, engine::Transform* parent) {
    return v->gameObject()->activeInHierarchy() && v->transform()->parent() == parent;
  };

  window->AddSubView(bar);
  EXPECT_EQ(bar->selectedIndex, 0);
  EXPECT_TRUE(shownIn(pages[0], host->transform()));
  EXPECT_TRUE(pages[0]->isInit);
  EXPECT_EQ(bar->draws, 1);

  bar->SelectTabIndex(2);
  EXPECT_EQ(bar->selectedIndex, 2);
  EXPECT_FALSE(pages[0]->gameObject()->activeSelf());
  EXPECT_EQ(pages[0]->transform()->parent(), bar->transform()) << "parked under the tab bar";
  EXPECT_TRUE(shownIn(pages[2], host->transform()));
  EXPECT_TRUE(host->_history.empty()) << "tab content is added, not pushed";
  EXPECT_EQ(bar->draws, 2);

  window->AddSubView(bar);  // shown again: keeps the tab selected last
  EXPECT_EQ(bar->selectedIndex, 2);
  EXPECT_TRUE(shownIn(pages[2], host->transform()));

  // The two values just outside the valid range 0 to 2. The log is cleared on each pass, so the
  // count of 1 belongs to that index alone, and the refused call must leave tab 2 selected and
  // shown.
  for (int bad : {3, -1}) {
    log.Clear();
    bar->SelectTabIndex(bad);
    EXPECT_EQ(log.CountContaining("tab " + std::to_string(bad) + " does not exist (it has 3 tabs)"), 1);
    EXPECT_EQ(bar->selectedIndex, 2);
    EXPECT_TRUE(shownIn(pages[2], host->transform()));
  }

  // Puts a real entry in the host's history, so that RemoveAllViews has both a pushed view and an
  // added tab page to clear away.
  KAVView* pushed = host->ShowSubView<KAVUIManagerV2::KAVBaseView>();
  ASSERT_TRUE(pushed);
  bar->RemoveAllViews();
  EXPECT_EQ(bar->selectedIndex, -1);
  EXPECT_TRUE(bar->tabbarItems.empty());
  EXPECT_TRUE(host->_history.empty());
  EXPECT_FALSE(pushed->gameObject()->activeSelf()) << "views pushed on the host are closed";
  EXPECT_FALSE(pages[2]->gameObject()->activeSelf()) << "the shown tab does not stay on screen";
  EXPECT_EQ(pages[2]->transform()->parent(), bar->transform());

  window->AddSubView(bar);  // no tabs: nothing to select, no error
  EXPECT_EQ(bar->selectedIndex, -1);
}

TEST_F(KAVTabbarTest, TabButtonSelectsItsTab) {
  auto* bar = Make<KAVTabbarView>("Tabbar", canvas->transform());
  bar->tabContent = Make<KAVUIManagerV2::KAVBaseView>("TabContent", bar->transform());
  for (int i = 0; i < 2; ++i)
    bar->tabbarItems.push_back(
        {"", nullptr, Make<KAVUIManagerV2::KAVBaseView>("Page" + std::to_string(i), bar->transform(), false)});
  auto* tab = Make<KAVTabbarButton>("Tab1", canvas->transform());
  tab->tabbar = bar;
  tab->index = 1;
  Frame();
  // Make added just the KAVTabbarButton, so the KAVButton found here comes along with it. The
  // click is called directly, with no pointer input involved.
  auto* button = tab->GetComponent<KAVButton>();
  ASSERT_TRUE(button);
  button->OnClick();
  EXPECT_EQ(bar->selectedIndex, 1);
}

TEST_F(KAVTabbarTest, DemoView2OpensDemoView1WhichOpensTheWheel) {
  auto* two = window->ShowSubView<DemoView2>();
  ASSERT_TRUE(two);
  ASSERT_TRUE(two->btn_Next);
  two->btn_Next->OnClick();
  KAVView* one = two->LastView();
  ASSERT_TRUE(one);
  EXPECT_TRUE(engine::GameObject::As<DemoView1>(one));
  // The new view belongs to DemoView2 itself, not to the window, which is why LastView and Back
  // are called on two.
  EXPECT_EQ(one->parentView.get(), two);
  EXPECT_TRUE(one->gameObject()->activeInHierarchy());

  // The wheel popup is asked for by its registered name (this registry has no row for it, so
  // nothing opens and the lookup says what is missing).
  auto* demo1 = engine::GameObject::As<DemoView1>(one);
  log.Clear();
  demo1->btn_Next->OnClick();
  EXPECT_EQ(log.CountContaining("ViewInfo not found for: 'KAVPickerWheelPopUp'"), 1);
  EXPECT_EQ(demo1->LastView(), nullptr);

  // Closed and opened again: the binding made once still opens exactly one view per click.
  two->Back(0);
  EXPECT_TRUE(two->_history.empty());
  two->btn_Next->OnClick();
  // A second listener on the button would have pushed two views and made this 2.
  EXPECT_EQ(two->_history.size(), 1u);
}

// Pages across (the outer view scrolls horizontally), each with a list down.
class InnerScrollTest : public KAVTabbarTest {
 protected:
  // Each view scrolls on one axis: the pages across, the list up and down. Without the outer view
  // the list sits directly on the canvas at 0, 0.
  void Build(bool withOuter) {
    engine::Transform* parent = canvas->transform();
    if (withOuter) {
      engine::RectTransform* pages = Rect("Pages", parent, {0, 0}, {400, 400});
      pages->gameObject()->AddComponent<engine::Image>();
      outerContent = Rect("PagesContent", pages, {0, 0}, {1200, 400});
      outer = pages->gameObject()->AddComponent<engine::ScrollRect>();
      outer->content = outerContent;
      outer->vertical = false;
      parent = outerContent;
    }
    engine::RectTransform* list = Rect("List", parent, {withOuter ? 400.0f : 0.0f, 0}, {400, 400});  // the middle page
    list->gameObject()->AddComponent<engine::Image>();
    innerContent = Rect("ListContent", list, {0, 0}, {400, 1200});
    inner = list->gameObject()->AddComponent<KAVInnerScrollRect>();
    inner->content = innerContent;
    inner->horizontal = false;
    Frame();  // Start finds the outer view
    // Content of 1200 in a view of 400 can travel 800, so 0.5 puts both contents at -400. The
    // list, at 400 within the pages, then fills the view, and each content has 400 pixels to move
    // either way, far more than the drags below use.
    if (outer) outer->SetNormalizedPosition({0.5f, 0});
    inner->SetNormalizedPosition({0, 0.5f});
  }
  // Where both contents stand, screen pixels.
  Vec2 Positions() const {
    return {outerContent ? outerContent->worldRect().x : 0, innerContent->worldRect().y};
  }
  // Each input step gets its own frame, so a press, a move and a release are handled one at a time
  // and the first move stays distinct from the second.
  void Press(Vec2 p) {
    world->input().PointerDown(p);
    Frame();
  }
  void Move(Vec2 p) {
    world->input().PointerMove(p);
    Frame();
  }
  void Release(Vec2 p) {
    world->input().PointerUp(p);
    Frame();
  }

  engine::ScrollRect* outer = nullptr;
  KAVInnerScrollRect* inner = nullptr;
  engine::RectTransform* outerContent = nullptr;
  engine::RectTransform* innerContent = nullptr;
};

TEST_F(InnerScrollTest, TheFirstMoveDecidesWhoScrollsTheWholeDrag) {
  struct Case {
    Vec2 first, second;
    bool toOuter;
  };
  // The sizes of the two distances are compared, not their signed values: -30 across beats 5 up,
  // although -30 is the smaller number.
  const Case cases[] = {
      {{10, 10}, {40, 30}, false},    // a tie counts as vertical: the list's
      {{11, 10}, {15, 60}, true},     // across: the pages', even if the drag then turns down
      {{-30, 5}, {-40, 5}, true},
      {{0, -20}, {30, -25}, false},
  };
  Build(true);
  ASSERT_EQ(inner->outer(), outer);
  const Vec2 start{200, 200};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first move " << c.first.x << ", " << c.first.y);
    // Read anew for each case, since the contents are not put back between drags.
    const Vec2 before = Positions();
    Press(start);
    Move(start + c.first);
    EXPECT_EQ(inner->ownedByOuter(), c.toOuter);
    Move(start + c.second);
    const Vec2 moved = Positions() - before;
    if (c.toOuter) {
      // The distance counts from the press, not from the first move: in the second case the pages
      // end 15 to the right, not 4, and the 60 upwards moves nothing.
      EXPECT_FLOAT_EQ(moved.x, c.second.x);
      EXPECT_FLOAT_EQ(moved.y, 0);
    } else {
      EXPECT_FLOAT_EQ(moved.x, 0);
      EXPECT_FLOAT_EQ(moved.y, c.second.y);
    }
    Release(start + c.second);
    EXPECT_FALSE(inner->ownedByOuter());
    EXPECT_FALSE(inner->dragging());
    EXPECT_FALSE(outer->dragging());
  }
}

TEST_F(InnerScrollTest, WithoutAnOuterViewItScrollsLikeAPlainOne) {
  Build(false);
  EXPECT_EQ(inner->outer(), nullptr);
  const float before = Positions().y;
  Press({200, 200});
  Move({211, 210});  // across: there is nobody to hand it to
  Release({215, 240});
  // The list follows the release point too: 240 - 200 = 40, although the last move stopped at 210.
  // The 15 across is dropped because the list does not scroll horizontally.
  EXPECT_FLOAT_EQ(Positions().y - before, 40);
}

TEST_F(InnerScrollTest, SecondaryButtonIsIgnored) {
  Build(true);
  const Vec2 before = Positions();
  engine::PointerEventData e;
  // The handlers are called directly with a hand-made event. Its offset of 30 across would go to
  // the outer view with the primary button, as the second half shows with the same positions.
  e.button = engine::InputButton::Right;
  e.pressPosition = {200, 200};
  e.position = {230, 200};
  inner->OnBeginDrag(e);
  inner->OnDrag(e);
  EXPECT_FALSE(inner->dragging());
  EXPECT_FALSE(outer->dragging());
  EXPECT_FALSE(inner->ownedByOuter());
  EXPECT_EQ(Positions(), before);

  // A primary drag handed to the outer view is not ended by a secondary button's end.
  e.button = engine::InputButton::Left;
  inner->OnBeginDrag(e);
  inner->OnDrag(e);
  ASSERT_TRUE(inner->ownedByOuter());
  e.button = engine::InputButton::Right;
  inner->OnEndDrag(e);
  EXPECT_TRUE(inner->ownedByOuter());
  EXPECT_TRUE(outer->dragging());
  e.button = engine::InputButton::Left;
  inner->OnEndDrag(e);
  EXPECT_FALSE(inner->ownedByOuter());
  EXPECT_FALSE(outer->dragging());
}

TEST_F(InnerScrollTest, ADragCutOffByHidingTheListDoesNotDecideTheNextOne) {
  Build(true);
  Press({200, 200});
  Move({211, 210});
  ASSERT_TRUE(inner->ownedByOuter());
  inner->gameObject()->SetActive(false);  // a tab switch mid-drag: the list hears no end
  Release({220, 210});
  inner->gameObject()->SetActive(true);
  // Read after the list is shown again, so the 30 below measures the new drag alone. Had the first
  // drag's decision lingered, this upward move would have gone to the pages and left the list
  // still.
  const float before = Positions().y;
  Press({200, 200});
  Move({200, 230});
  EXPECT_FALSE(inner->ownedByOuter());
  EXPECT_FLOAT_EQ(Positions().y - before, 30);
  Release({200, 230});
}

}  // namespace
