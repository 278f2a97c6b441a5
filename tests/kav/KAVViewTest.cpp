// The view framework: the registry, creation through the pool, the history and the Back family,
// showing and hiding, pop-in, and the window searches. Views are real templates read from a
// content directory written by the test.
#include "kav/KAVView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/RegisterEngine.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "kav/KAVBaseView.h"
#include "kav/KAVInitView.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVViewInfoSystem.h"
#include "kav/KAVWindow.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Log;
using engine::LogLevel;

namespace {

std::vector<std::string>* g_journal = nullptr;

// A view that notes its Init, Show and Hide as "<ViewName>.<step>".
#define JOURNAL_VIEW(Name)                                    \
  class Name : public KAVView {                               \
    ENGINE_COMPONENT(Name, KAVView)                           \
   public:                                                    \
    int inits = 0, enables = 0;                               \
    void OnEnable() override { ++enables; }                   \
    void Init() override {                                    \
      ++inits;                                                \
      Note("Init");                                           \
    }                                                         \
    using KAVView::Back;                                      \
    using KAVView::Hide;                                      \
    void Note(const char* step) {                             \
      if (g_journal) g_journal->push_back(std::string(#Name) + "." + step); \
    }                                                         \
                                                              \
   protected:                                                 \
    void Show() override {                                    \
      KAVView::Show();                                        \
      Note("Show");                                           \
    }                                                         \
    void Hide() override {                                    \
      Note("Hide");                                           \
      KAVView::Hide();                                        \
    }                                                         \
  };
JOURNAL_VIEW(ViewA)
JOURNAL_VIEW(ViewB)
JOURNAL_VIEW(ViewC)
#undef JOURNAL_VIEW

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

std::string ViewTemplate(const std::string& type, const std::string& extra = "") {
  return R"({"object": {"name": ")" + type + R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "components": [{"type": ")" + type + R"("})" + extra + R"(]}})";
}

class KAVViewTest : public ::testing::Test {
 protected:
  KAVViewTest() {
    engine::RegisterEngineComponents();
    engine::RegisterComponent<ViewA>();
    engine::RegisterComponent<ViewB>();
    engine::RegisterComponent<ViewC>();
    engine::RegisterComponent<KAVViewInfoSystem>();
    engine::RegisterComponent<KAVUIManagerV2::KAVBaseView>();
    std::string pattern = (fs::temp_directory_path() / "tapfield-views-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    Write(dir / "Views/ViewA.json", ViewTemplate("ViewA", R"(, {"type": "CanvasGroup"}, {"type": "Animator"})"));
    Write(dir / "Views/ViewB.json", ViewTemplate("ViewB"));
    Write(dir / "Views/Popups/ViewC.json", ViewTemplate("ViewC"));
    Write(dir / "Views/KAVBaseView.json", ViewTemplate("KAVBaseView"));
    Write(dir / "Views/NotAView.json", R"({"object": {"name": "NotAView"}})");
    Registry(R"([{"ViewName": "ViewA", "Address": "Views/ViewA"}, {"ViewName": "ViewB", "Address": "Views/ViewB"},
                 {"ViewName": "ViewC", "Address": "Views/Popups/ViewC"},
                 {"ViewName": "KAVBaseView", "Address": "Views/KAVBaseView"},
                 {"ViewName": "ViewB", "Address": "Views/ViewA"}, {"ViewName": "ViewA", "Address": "Views/ViewB"}])");
    engine::WorldConfig config;
    config.prefs = &prefs;
    config.contentDir = dir;
    world = std::make_unique<engine::World>(config);
    world->CreateGameObject("Pool")->AddComponent<KAVPoolingGameManager>();
    canvas = world->CreateGameObject("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    init = world->CreateGameObject("InitView")->AddComponent<KAVInitView>();
    init->ViewInfoSystem = world->resources().Load<KAVViewInfoSystem>("Data/Views");
    // Rows the content check would refuse, added after loading to see what creation does with
    // them: no template at the address, and a template without a view.
    init->ViewInfoSystem->ViewInfos.push_back({"Missing", "Views/Missing"});
    init->ViewInfoSystem->ViewInfos.push_back({"NotAView", "Views/NotAView"});
    host = MakeWindow("Window", 0);
    g_journal = &journal;
  }
  ~KAVViewTest() override {
    if (HasFailure())
      for (auto& line : log.Lines()) std::cerr << engine::LogLevelName(line.level) << " " << line.message << "\n";
    g_journal = nullptr;
    world.reset();
    fs::remove_all(dir);
  }

  void Registry(const std::string& rows) {
    Write(dir / "Data/Views.json", R"({"object": {"name": "Views", "components": [{"type": "KAVViewInfoSystem", "ViewInfos": )" +
                                       rows + "}]}}");
  }
  KAVWindow* MakeWindow(const std::string& name, int level) {
    GameObject* go = world->CreateGameObject(name, canvas->transform(), true);
    auto* w = go->AddComponent<KAVWindow>();
    w->level = level;
    return w;
  }
  template <class T>
  T* Open(KAVView* on = nullptr) {
    return (on ? on : host)->ShowSubView<T>();
  }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world->RunFrame(dt);
  }
  static bool Parked(KAVView* v) {
    auto* item = v->GetComponent<KAVPoolingGameItem>();
    return item && item->IsParked() && !v->gameObject()->activeSelf();
  }
  std::vector<std::string> Hides() const {
    std::vector<std::string> out;
    for (auto& e : journal)
      if (e.ends_with(".Hide")) out.push_back(e);
    return out;
  }

  fs::path dir;
  engine::CapturingLogSink log;
  engine::ScopedLogSink scoped{&log};
  engine::MemoryPreferenceStore prefs;
  std::unique_ptr<engine::World> world;
  GameObject* canvas = nullptr;
  KAVInitView* init = nullptr;
  KAVWindow* host = nullptr;
  std::vector<std::string> journal;
};

TEST_F(KAVViewTest, RegistryFirstRowWinsLookupIsExactAndIndexIsBuiltOnce) {
  KAVViewInfoSystem* reg = init->ViewInfoSystem.get();
  ASSERT_NE(reg, nullptr);
  EXPECT_TRUE(reg->ViewInfoTable().empty());  // built lazily
  EXPECT_EQ(reg->GetStringAddress("ViewB"), "Views/ViewB");
  EXPECT_EQ(reg->GetStringAddress("ViewA"), "Views/ViewA");
  // One warning per later duplicate, each with its own index.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Duplicate ViewName detected: 'ViewB' at index 4. Skipping..."), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Duplicate ViewName detected: 'ViewA' at index 5. Skipping..."), 1);
  EXPECT_EQ(log.CountContaining("Duplicate ViewName"), 2);

  EXPECT_EQ(reg->GetStringAddress("viewa"), "");
  EXPECT_EQ(log.Count(LogLevel::Error,
                      "ViewInfo not found for: 'viewa'. Please check ViewInfoSystem: add a row with this ViewName and "
                      "the address of its template."),
            1);
  // Rows added after the build are not seen: the index is rebuilt only while empty.
  reg->ViewInfos.push_back({"Late", "Views/ViewA"});
  EXPECT_EQ(reg->GetStringAddress("Late"), "");
  EXPECT_EQ(log.CountContaining("Duplicate ViewName"), 2);  // not rebuilt
}

TEST_F(KAVViewTest, EmptyRegistryFindsNothingAndCreatesNoView) {
  Registry("[]");
  engine::WorldConfig config;
  config.prefs = &prefs;
  config.contentDir = dir;
  world = std::make_unique<engine::World>(config);
  world->CreateGameObject("Pool")->AddComponent<KAVPoolingGameManager>();
  init = world->CreateGameObject("InitView")->AddComponent<KAVInitView>();
  init->ViewInfoSystem = world->resources().Load<KAVViewInfoSystem>("Data/Views");
  host = world->CreateGameObject("Window", nullptr, true)->AddComponent<KAVWindow>();
  log.Clear();
  for (const char* name : {"ViewA", "ViewB"}) {
    EXPECT_EQ(init->Init(name, nullptr), nullptr);
    EXPECT_EQ(log.CountContaining(std::string("ViewInfo not found for: '") + name + "'"), 1);
  }
  EXPECT_EQ(host->ShowSubView<ViewA>(), nullptr);
  EXPECT_TRUE(host->_history.empty());
  EXPECT_EQ(log.CountContaining("cloneView: "), 0);
}

TEST_F(KAVViewTest, CreationIsInactiveUnderTheParentAndLogsEveryTime) {
  ViewA* a = KAVView::AsView<ViewA>(init->Init<ViewA>(host->transform()));
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), host->transform());
  EXPECT_FALSE(a->isInit);
  EXPECT_EQ(a->inits, 0);
  EXPECT_TRUE(host->_history.empty());
  EXPECT_EQ(log.Count("cloneView: ViewA"), 1);
  // A view in a sub-folder, a view of a namespaced class (its simple name), and a view by instance.
  EXPECT_NE(host->GetView<ViewC>(), nullptr);
  EXPECT_NE(host->GetView<KAVUIManagerV2::KAVBaseView>(), nullptr);
  KAVView* other = init->Init(a, host->transform());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, a);  // a is not parked, so another instance
  EXPECT_NE(KAVView::AsView<ViewA>(other), nullptr);
  EXPECT_EQ(log.Count("cloneView: ViewA"), 2);
  // No template at the address, or a template without a view: no view.
  EXPECT_EQ(init->Init("Missing", nullptr), nullptr);
  EXPECT_EQ(init->Init("NotAView", nullptr), nullptr);
  // GetView<T> of a view that is not a T yields none.
  EXPECT_EQ(KAVView::AsView<ViewB>(host->GetView(ViewA::StaticType())), nullptr);
}

// A view is created and handed out without being enabled in between, fresh or from the pool:
// its enable step runs once per showing (a screen that binds ads as it is enabled binds once).
TEST_F(KAVViewTest, CreationNeverEnablesTheView) {
  ViewA* a = KAVView::AsView<ViewA>(init->Init<ViewA>(host->transform()));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->enables, 0);
  host->ShowSubView(a);
  EXPECT_EQ(a->enables, 1);
  host->Back();
  ViewA* again = Open<ViewA>();
  ASSERT_EQ(again, a);
  EXPECT_EQ(a->enables, 2);
  EXPECT_EQ(a->transform()->parent(), host->transform());
}

TEST_F(KAVViewTest, HiddenViewIsReusedWithInitOnceAndShownAgain) {
  ViewA* a = Open<ViewA>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->inits, 1);
  EXPECT_TRUE(a->gameObject()->activeInHierarchy());
  EXPECT_EQ(a->parentView.get(), host);
  auto* group = a->GetComponent<engine::CanvasGroup>();
  EXPECT_EQ(group->alpha, 1);
  EXPECT_TRUE(group->blocksRaycasts());

  // While it is shown, a second request makes a second instance.
  ViewA* second = Open<ViewA>();
  EXPECT_NE(second, a);
  EXPECT_EQ(log.Count("cloneView: ViewA"), 2);

  host->Back(a);  // closes a, not the top
  EXPECT_TRUE(Parked(a));
  EXPECT_EQ(a->GetComponent<engine::Animator>()->currentState(), "Hide");
  EXPECT_EQ(group->alpha, 0);
  EXPECT_FALSE(group->blocksRaycasts());
  EXPECT_FALSE(group->interactable);
  EXPECT_EQ(a->parentView.get(), host);  // kept while parked
  EXPECT_EQ(host->_history.size(), 1u);

  const size_t objects = world->ObjectCount();
  ViewA* again = Open<ViewA>();
  EXPECT_EQ(again, a);  // the same scene object
  EXPECT_EQ(a->inits, 1);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ViewA.Show"), 3);
  EXPECT_EQ(world->ObjectCount(), objects);  // nothing cloned
  EXPECT_EQ(log.Count("cloneView: ViewA"), 3);  // a reused instance is logged too
  EXPECT_EQ(group->alpha, 1);
  EXPECT_EQ(host->transform()->GetChild(host->transform()->childCount() - 1), a->transform());
}

TEST_F(KAVViewTest, BackFromInsideClosesTheHostsTop) {
  ViewA* a = Open<ViewA>();
  ViewB* b = Open<ViewB>();
  EXPECT_TRUE(a->_history.empty());
  a->Back();  // b is the host's top: b closes, a stays
  EXPECT_EQ(Hides(), std::vector<std::string>{"ViewB.Hide"});
  EXPECT_TRUE(Parked(b));
  EXPECT_TRUE(a->gameObject()->activeSelf());
  b = Open<ViewB>();
  b->Back();
  EXPECT_EQ(host->LastView(), a);
  a->Back();
  EXPECT_EQ(host->LastView(), nullptr);
  EXPECT_TRUE(Parked(a));
  EXPECT_EQ(host->IndexOf(a), -1);
}

TEST_F(KAVViewTest, BackByIndexHidesNewestFirstDownToTheIndex) {
  struct Case {
    int index;
    std::vector<std::string> hides;
    size_t left;
  };
  for (const Case& c : {Case{-1, {"ViewC.Hide", "ViewB.Hide", "ViewA.Hide"}, 0}, Case{0, {"ViewC.Hide", "ViewB.Hide", "ViewA.Hide"}, 0},
                        Case{1, {"ViewC.Hide", "ViewB.Hide"}, 1}, Case{3, {}, 3}, Case{7, {}, 3}}) {
    host->Back(0);
    journal.clear();
    ViewA* a = Open<ViewA>();
    Open<ViewB>();
    Open<ViewC>();
    host->Back(c.index);
    EXPECT_EQ(Hides(), c.hides) << "Back(" << c.index << ")";
    EXPECT_EQ(host->_history.size(), c.left) << "Back(" << c.index << ")";
    if (c.left > 0) {
      EXPECT_EQ(host->_history.front().get(), a);
    }
  }
}

TEST_F(KAVViewTest, PushingTwiceRecordsTwiceAndHidesTwice) {
  ViewA* a = Open<ViewA>();
  host->Push(a);
  EXPECT_EQ(host->_history.size(), 2u);
  EXPECT_EQ(host->IndexOf(a), 0);
  host->Back();
  host->Back();
  EXPECT_EQ(Hides(), (std::vector<std::string>{"ViewA.Hide", "ViewA.Hide"}));
  EXPECT_TRUE(Parked(a));
  // Parked once: the next two requests give a, then a fresh instance.
  EXPECT_EQ(Open<ViewA>(), a);
  EXPECT_NE(Open<ViewA>(), a);
}

TEST_F(KAVViewTest, BackOfAViewRemovesItWhereverItStands) {
  ViewA* a = Open<ViewA>();
  ViewB* b = Open<ViewB>();
  ViewC* c = Open<ViewC>();
  host->Back(b);
  EXPECT_EQ(Hides(), std::vector<std::string>{"ViewB.Hide"});
  ASSERT_EQ(host->_history.size(), 2u);
  EXPECT_EQ(host->_history[0].get(), a);
  EXPECT_EQ(host->_history[1].get(), c);
  // A view absent from the history is still hidden; null goes to the parent.
  ViewB* loose = host->GetView<ViewB>();
  host->AddSubView(loose);
  host->Back(loose);
  EXPECT_TRUE(Parked(loose));
  c->Back(static_cast<KAVView*>(nullptr));
  EXPECT_EQ(host->LastView(), a);
}

TEST_F(KAVViewTest, RootViewWithoutParentHidesItselfAndAWindowIsDestroyed) {
  ViewA* root = host->GetView<ViewA>();
  root->Back();  // no parent, no history: it hides itself into the pool
  EXPECT_TRUE(Parked(root));
  KAVWindow* w = MakeWindow("Lonely", 4);
  engine::Ref<KAVWindow> ref(w);
  ASSERT_EQ(KAVWindow::FindTopWindow(*world), w);
  w->Back();  // not from the pool: destroyed, and it leaves the window list
  Frames(1);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(KAVWindow::FindTopWindow(*world), host);
  EXPECT_EQ(log.CountContaining("was not made by the pool"), 0);
}

TEST_F(KAVViewTest, OpeningFillsTheHostAndDrawsOnTop) {
  ViewA* a = host->GetView<ViewA>();
  ViewB* b = Open<ViewB>();
  // a is already a child of the host (created there); opening it moves it after b.
  auto* rt = a->rectTransform();
  rt->SetSizeDelta({-40, -40});
  rt->SetAnchoredPosition({7, 9});
  a->transform()->SetLocalScale({3, 3, 3});
  host->ShowSubView(a);
  EXPECT_EQ(host->transform()->GetChild(host->transform()->childCount() - 1), a->transform());
  EXPECT_LT(b->transform()->GetSiblingIndex(), a->transform()->GetSiblingIndex());
  EXPECT_EQ(rt->offsetMin(), (engine::Vec2{0, 0}));
  EXPECT_EQ(rt->offsetMax(), (engine::Vec2{0, 0}));
  EXPECT_EQ(a->transform()->localScale(), engine::Vec3::One());
  EXPECT_EQ(host->ShowSubView(static_cast<KAVView*>(nullptr)), nullptr);
  EXPECT_EQ(host->Push(nullptr), nullptr);
  EXPECT_EQ(host->_history.size(), 2u);
}

TEST_F(KAVViewTest, PopInStartsEachElementStepsApart) {
  ViewA* a = host->GetView<ViewA>();
  std::vector<GameObject*> elements;
  for (int i = 0; i < 4; ++i) {
    elements.push_back(world->CreateGameObject("e" + std::to_string(i), a->transform(), true));
    a->objectsAnimation.push_back(elements.back());
  }
  a->objectsAnimation.insert(a->objectsAnimation.begin() + 2, nullptr);  // an absent entry keeps its slot
  host->ShowSubView(a);
  for (GameObject* e : elements) EXPECT_EQ(e->transform()->localScale(), engine::Vec3::Zero());
  // First frame in which each element has grown, at 1 ms frames: 0, 0.05, 0.15 and 0.20 s.
  std::vector<double> started(elements.size(), -1);
  const double dt = 0.001;
  for (int f = 1; f <= 300; ++f) {
    Frames(1, dt);
    for (size_t i = 0; i < elements.size(); ++i)
      if (started[i] < 0 && elements[i]->transform()->localScale().x > 0) started[i] = f * dt;
  }
  const double expect[] = {0, 0.05, 0.15, 0.20};
  for (size_t i = 0; i < elements.size(); ++i) EXPECT_NEAR(started[i], expect[i] + dt, 0.0015) << i;
  Frames(500, dt);
  for (GameObject* e : elements) EXPECT_NEAR(e->transform()->localScale().x, 1, 1e-4);
}

TEST_F(KAVViewTest, WindowSearchesByLevel) {
  host->gameObject()->SetActive(false);  // keep it out of the way, then out of the list
  world->DestroyImmediate(host->gameObject());
  KAVWindow* w3 = MakeWindow("w3", 3);
  KAVWindow* w7a = MakeWindow("w7a", 7);
  KAVWindow* w7b = MakeWindow("w7b", 7);
  EXPECT_EQ(KAVWindow::FindTopWindow(*world), w7a);
  EXPECT_EQ(KAVWindow::FindBottomWindow(*world), w3);
  EXPECT_EQ(KAVWindow::FindMiddleWindow(*world), w7b);
  EXPECT_EQ(KAVWindow::FindWindow(*world, 7, false), w7b);  // the last match

  EXPECT_EQ(KAVWindow::FindWindow(*world, 5, true), nullptr);
  for (KAVWindow* w : {w3, w7a, w7b}) EXPECT_FALSE(w->gameObject()->activeSelf());
  EXPECT_EQ(KAVWindow::FindWindow(*world, 3, true), w3);
  EXPECT_FALSE(w3->gameObject()->activeSelf());  // the match is not activated

  KAVWindow::AllShowWindowUseFor3D(*world);
  for (KAVWindow* w : {w3, w7a, w7b}) EXPECT_TRUE(w->gameObject()->activeSelf());
  EXPECT_EQ(log.Count("AllShowWindowUseFor3D"), 1);
  // With views open on the level-3 window, nothing is activated.
  w7a->gameObject()->SetActive(false);
  w3->ShowSubView<ViewA>();
  KAVWindow::AllShowWindowUseFor3D(*world);
  EXPECT_FALSE(w7a->gameObject()->activeSelf());

  for (KAVWindow* w : {w3, w7a, w7b}) world->DestroyImmediate(w->gameObject());
  EXPECT_EQ(KAVWindow::FindTopWindow(*world), nullptr);
  EXPECT_EQ(KAVWindow::FindMiddleWindow(*world), nullptr);
  KAVWindow* w2 = MakeWindow("w2", 2);
  EXPECT_EQ(KAVWindow::FindMiddleWindow(*world), w2);
}

}  // namespace
