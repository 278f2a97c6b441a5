// The UI core: rect layout on a screen-space canvas, hit testing order and gates, pointer
// dispatch (taps, clicks, press-and-slide-off), sliders, screen/local conversions and the
// orthographic camera.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Drives the UI core through a world with a 1080 by 1920 screen canvas, where one canvas unit is
// one pixel until a test changes the screen size. Layout, hit tests and conversions are called
// directly and compared with hand-worked numbers. Pointer events go into the world's input queue
// and reach handlers when a frame runs; handlers write to a journal shared through a global
// pointer, which the fixture sets and clears. Some probe components run hit tests from inside a
// frame, because results are shared there and must still follow changes.
constexpr double kFrame = 1.0 / 60;

// Compares side by side within a thousandth of a unit, enough for float rounding after scaling and
// rotation, and labels a failure with the case it came from.
void ExpectRect(const Rect& r, Rect want, const std::string& what) {
  EXPECT_NEAR(r.x, want.x, 1e-3) << what;
  EXPECT_NEAR(r.y, want.y, 1e-3) << what;
  EXPECT_NEAR(r.width, want.width, 1e-3) << what;
  EXPECT_NEAR(r.height, want.height, 1e-3) << what;
}

// Journal of the pointer events a component received, as "<name>.<event>".
std::vector<std::string>* g_events = nullptr;

// Writes down, up and click to the shared journal in the order they arrive, so a test can compare
// the whole sequence at once. Outside the UiTest fixture the journal pointer is null and the
// events are not written.
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler {
  ENGINE_COMPONENT(PointerRecorder, Component)
 public:
  void Note(const char* what, const PointerEventData& e) {
    if (g_events) g_events->push_back(gameObject()->name + "." + what);
    // Kept even when there is no journal. It is a plain pointer to the pressed object and does not
    // keep that object alive.
    lastPress = e.pointerPress;
  }
  void OnPointerDown(PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(PointerEventData& e) override { Note("click", e); }
  GameObject* lastPress = nullptr;
};

// Handles down and up but has no click handler, so a click on something below it has to find its
// own receiver while this one still gets the other two events.
class DownOnly : public Component, public IPointerDownHandler, public IPointerUpHandler {
  ENGINE_COMPONENT(DownOnly, Component)
 public:
  void OnPointerDown(PointerEventData&) override {
    if (g_events) g_events->push_back(gameObject()->name + ".down");
  }
  void OnPointerUp(PointerEventData&) override {
    if (g_events) g_events->push_back(gameObject()->name + ".up");
  }
};

class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    // Handlers are components created by the world and have no link to the fixture, so the journal
    // reaches them through this global.
    g_events = &events;
    canvasGo = world.CreateGameObject("Canvas", nullptr, true);
    canvas = canvasGo->AddComponent<Canvas>();
    eventSystem = world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  }
  // Runs before the members are destroyed. The journal goes before the world does, so clearing the
  // pointer first keeps a handler from writing to a vector that no longer exists.
  ~UiTest() override { g_events = nullptr; }

  // A rect under `parent` (the canvas by default) placed by anchors, pivot, size and position.
  RectTransform* MakeRect(const char* name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size, Vec2 pos,
                          Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent ? parent : canvasGo->transform(), true);
    RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
  }
  // A hit-testable box with its lower-left corner at `corner` (screen pixels on the test canvas).
  GameObject* Box(const char* name, Rect r, Transform* parent = nullptr) {
    // With anchors and pivot all at the lower-left corner, the anchored position is the box's own
    // corner measured from its parent's corner. Under a nested parent the coordinates therefore
    // add up.
    RectTransform* rt = MakeRect(name, {0, 0}, {0, 0}, {0, 0}, {r.width, r.height}, {r.x, r.y}, parent);
    rt->gameObject()->AddComponent<Image>();
    return rt->gameObject();
  }
  std::vector<std::string> HitNames(Vec2 p) {
    // Order matters: the names keep the order of the hit test, topmost first, and tests compare
    // the full list. The buffer is a member, so tests that need the objects themselves can reuse
    // it.
    eventSystem->RaycastAll(p, hits);
    std::vector<std::string> names;
    for (GameObject* go : hits) names.push_back(go->name);
    return names;
  }
  // Press and release are queued before one frame runs, so that single frame has to deliver both
  // in order. Press and Release below spread them over two frames, which lets a test move the
  // pointer or look at the state between them.
  void Tap(Vec2 p) {
    world.input().PointerDown(p);
    world.input().PointerUp(p);
    world.RunFrame(kFrame);
  }
  void Press(Vec2 p) {
    world.input().PointerDown(p);
    world.RunFrame(kFrame);
  }
  void Release(Vec2 p) {
    world.input().PointerUp(p);
    world.RunFrame(kFrame);
  }

  MemoryPreferenceStore prefs;
  // Holds a pointer to the preferences, so it must come after them here and is destroyed before
  // them.
  World world{WorldConfig{&prefs}};
  GameObject* canvasGo = nullptr;
  Canvas* canvas = nullptr;
  EventSystem* eventSystem = nullptr;
  std::vector<GameObject*> hits;
  std::vector<std::string> events;
};

using Names = std::vector<std::string>;

// --- layout

TEST_F(UiTest, RectLayoutPlacesAnchoredPivotedAndStretchedRects) {
  struct Case {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, size, pos;
    Rect want;
  };
  // Size is the span between the anchors plus the size delta, and the pivot sits at the anchor
  // reference plus the position. For the top quarter, the anchors span y 1440 to 1920, so the
  // height is 480 - 20 = 460. The pivot is on the top edge at 1920 - 10 = 1910, so the bottom is
  // 1450. The width is 1080 - 40 = 1040, centred, so x is 20.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}, {490, 935, 100, 50}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {10, 20}, {10, 20, 200, 100}},
      {"top-right, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {-10, -10}, {970, 1810, 100, 100}},
      {"pivot off the anchor", {0.5f, 0}, {0.5f, 0}, {0, 1}, {100, 100}, {0, 300}, {540, 200, 100, 100}},
      {"stretched both ways with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, -200}, {0, 0}, {50, 100, 980, 1720}},
      {"stretched across, offset up", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 80}, {0, 100}, {0, 1020, 1080, 80}},
      {"stretched on the top quarter", {0, 0.75f}, {1, 1}, {0.5f, 1}, {-40, -20}, {0, -10}, {20, 1450, 1040, 460}},
  };
  for (const Case& c : cases) {
    RectTransform* rt = MakeRect(c.what, c.anchorMin, c.anchorMax, c.pivot, c.size, c.pos);
    ExpectRect(rt->worldRect(), c.want, c.what);
  }
}

TEST_F(UiTest, NestedRectsFollowTheirParentsRectAndScale) {
  RectTransform* panel = MakeRect("Panel", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 100});
  RectTransform* inset = MakeRect("Inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, panel);
  RectTransform* badge = MakeRect("Badge", {1, 1}, {1, 1}, {0.5f, 0.5f}, {20, 20}, {0, 0}, inset);
  ExpectRect(inset->worldRect(), {110, 110, 380, 380}, "inset");
  // The inset ends at 110 + 380 = 490 both ways. The badge is centred on that corner, so it starts
  // 10 lower, at 480.
  ExpectRect(badge->worldRect(), {480, 480, 20, 20}, "badge on the inset's top-right corner");

  panel->SetLocalScale({2, 2, 1});
  ExpectRect(panel->worldRect(), {100, 100, 800, 800}, "scaled panel grows from its pivot");
  // The badge began 380 units from the panel's pivot at 100. Doubled, that is 760, so it now
  // starts at 860 and is 40 wide. The badge was not touched: its world rect follows from the
  // panel's scale two levels up.
  ExpectRect(badge->worldRect(), {860, 860, 40, 40}, "badge scales with it");
}

TEST_F(UiTest, TurnedRectsAreBoundedByAllFourCornersAndKeepTheirUnturnedRect) {
  RectTransform* bar = MakeRect("Bar", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 20}, {500, 500});
  bar->SetLocalRotation(Quat::FromEulerZ(45));
  // A turned box is bounded by width times cosine plus height times sine. At 45 degrees both
  // factors are about 0.707, so 100 by 20 is bounded by a square with a side of 84.85, centred on
  // the pivot at 500.
  const float half = 60 * std::sqrt(0.5f);  // half of (100 + 20) / sqrt(2)
  ExpectRect(bar->worldRect(), {500 - half, 500 - half, 2 * half, 2 * half}, "turned by 45 degrees");
  ExpectRect(bar->unrotatedWorldRect(), {450, 490, 100, 20}, "unturned");
  bar->SetLocalRotation(Quat::FromEulerZ(90));
  ExpectRect(bar->worldRect(), {490, 450, 20, 100}, "turned by 90 degrees");
}

TEST_F(UiTest, ScreenSpaceCanvasCoversTheScreenAndFollowsItsSize) {
  struct Case {
    int w, h;
    float scale;
  };
  // Half-and-half width/height matching: the geometric mean of the two ratios.
  const Case cases[] = {{1080, 1920, 1.0f}, {540, 960, 0.5f}, {1080, 2400, std::sqrt(1.25f)}, {1440, 1920, std::sqrt(4.0f / 3)}};
  RectTransform* corner = MakeRect("Corner", {1, 1}, {1, 1}, {1, 1}, {100, 100}, {0, 0});
  // The ratios are taken against 1080 by 1920. For 1080 by 2400 they are 1 and 1.25, so the scale
  // is sqrt(1.25), about 1.118, and the 100 unit corner box covers 111.8 pixels. The canvas itself
  // must still cover the exact screen, whatever the scale.
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    world.application().screenWidth = c.w;
    world.application().screenHeight = c.h;
    world.RunFrame(kFrame);  // the canvas notices in LateUpdate
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4) << what;
    ExpectRect(canvasGo->rectTransform()->worldRect(), {0, 0, float(c.w), float(c.h)}, what);
    const float side = 100 * c.scale;
    ExpectRect(corner->worldRect(), {c.w - side, c.h - side, side, side}, what + " top-right corner");
  }
}

TEST_F(UiTest, ImageDrawRectFitsAspectAndFill) {
  Sprite wide;
  wide.width = 200;
  wide.height = 100;
  Image* img = Box("Img", {100, 100, 400, 400})->GetComponent<Image>();
  img->sprite = &wide;
  // The 200 by 100 sprite is enlarged until it meets the box's width, giving 400 by 200. The 200
  // left over in height is split above and below, so it starts at y 200.
  img->preserveAspect = true;
  ExpectRect(img->drawRect(), {100, 200, 400, 200}, "wide sprite in a square, centred");
  img->type = Image::Type::Filled;
  // The fill is taken from the fitted rect, not from the box: a quarter of 400 is 100 wide, and
  // the height stays 200.
  img->fillAmount = 0.25f;
  ExpectRect(img->drawRect(), {100, 200, 100, 200}, "a quarter filled from the left");
  img->fillAmount = 3;
  ExpectRect(img->drawRect(), {100, 200, 400, 200}, "fill is clamped");
}

// --- hit testing

TEST_F(UiTest, RaycastReturnsTopmostFirstBySiblingAndNesting) {
  GameObject* a = Box("A", {0, 0, 500, 500});
  Box("AChild", {100, 100, 100, 100}, a->transform());
  Box("B", {150, 150, 500, 500});
  // The point lies in all three boxes. B is a later sibling than A, so it covers A's whole
  // subtree, and a child lies above its own parent.
  EXPECT_EQ(HitNames({160, 160}), (Names{"B", "AChild", "A"}));
  EXPECT_EQ(HitNames({50, 50}), (Names{"A"}));
  EXPECT_EQ(HitNames({500, 500}), (Names{"B", "A"})) << "edges count as inside";
  EXPECT_EQ(HitNames({900, 900}), (Names{}));
  // Moving A to the end takes its child along, so both now lie above B.
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(HitNames({160, 160}), (Names{"AChild", "A", "B"}));
}

TEST_F(UiTest, RaycastOrdersCanvasesBySortingOrder) {
  GameObject* popupGo = world.CreateGameObject("Popup", nullptr, true);
  Canvas* popup = popupGo->AddComponent<Canvas>();
  // Sorting order outranks creation order: at 10 the popup is on top, at -1 it falls below the
  // first canvas although it was created later.
  popup->sortingOrder = 10;
  Box("Base", {0, 0, 200, 200});
  Box("Dialog", {0, 0, 200, 200}, popupGo->transform());
  EXPECT_EQ(HitNames({10, 10}), (Names{"Dialog", "Base"}));
  popup->sortingOrder = -1;
  EXPECT_EQ(HitNames({10, 10}), (Names{"Base", "Dialog"}));
  popup->sortingOrder = 0;
  EXPECT_EQ(HitNames({10, 10}), (Names{"Dialog", "Base"})) << "equal orders: the later canvas is on top";
}

// All boxes contain the tested point, so whatever is missing from the result was kept out by its
// own gate and not by its place. The three names left show that the gates do not spill over to
// siblings.
TEST_F(UiTest, RaycastSkipsWhatCannotReceiveThePointer) {
  GameObject* shown = Box("Shown", {0, 0, 100, 100});
  GameObject* noTarget = Box("NoTarget", {0, 0, 100, 100});
  noTarget->GetComponent<Image>()->SetRaycastTarget(false);
  GameObject* hiddenParent = Box("HiddenParent", {0, 0, 100, 100});
  Box("UnderHidden", {0, 0, 100, 100}, hiddenParent->transform());
  hiddenParent->SetActive(false);
  GameObject* disabled = Box("Disabled", {0, 0, 100, 100});
  disabled->GetComponent<Image>()->SetEnabled(false);
  GameObject* group = Box("Group", {0, 0, 100, 100});
  group->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  Box("InGroup", {0, 0, 100, 100}, group->transform());
  GameObject* faded = Box("Faded", {0, 0, 100, 100});
  // Transparency is not a gate. Neither a group alpha of 0 nor a clear colour stops an object from
  // taking the pointer; code that fades something out has to switch its raycasts off as well.
  faded->AddComponent<CanvasGroup>()->alpha = 0;
  faded->GetComponent<Image>()->color.a = 0;
  // Its corner is at the tested point and its pivot is that corner, so at scale 0 the whole box
  // shrinks onto exactly (50, 50). It must still be left out, even though edges count as inside
  // elsewhere.
  GameObject* collapsed = Box("Collapsed", {50, 50, 100, 100});
  collapsed->rectTransform()->SetLocalScale({0, 0, 1});
  Box("Plain", {0, 0, 100, 100})->AddComponent<Text>();  // no second hit for a second graphic

  EXPECT_EQ(HitNames({50, 50}), (Names{"Plain", "Faded", "Shown"}));
  (void)shown;
}

// Hit tests look only at the graphics each canvas lists; the lists must follow every way a
// graphic can come, go or move.
TEST_F(UiTest, CanvasListsOfRaycastGraphicsFollowEnablingReparentingAndCanvases) {
  GameObject* a = Box("A", {0, 0, 100, 100});
  Image* aImage = a->GetComponent<Image>();
  GameObject* otherGo = world.CreateGameObject("Other", nullptr, true);
  Canvas* other = otherGo->AddComponent<Canvas>();
  other->sortingOrder = 5;
  GameObject* b = Box("B", {0, 0, 100, 100}, otherGo->transform());
  GameObject* label = Box("Label", {0, 0, 100, 100});
  label->GetComponent<Image>()->SetRaycastTarget(false);  // as floating texts are
  EXPECT_EQ(aImage->raycastCanvas(), canvas);
  // Label is active and enabled under the same canvas, so a list of all graphics would hold two.
  EXPECT_EQ(canvas->raycastGraphics().size(), 1u) << "a graphic that does not take the pointer is not listed";
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "A"}));

  // Keeping local values leaves A at the same spot on screen, because both canvases have the same
  // layout. The change in order comes from the new canvas alone, without A being disabled or
  // enabled on the way.
  a->transform()->SetParent(b->transform(), false);  // active all along
  EXPECT_EQ(aImage->raycastCanvas(), other);
  EXPECT_EQ(HitNames({10, 10}), (Names{"A", "B"}));
  a->transform()->SetParent(canvasGo->transform(), false);
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "A"}));

  other->SetEnabled(false);  // no enabled canvas above B any more
  EXPECT_EQ(HitNames({10, 10}), (Names{"A"}));
  other->SetEnabled(true);
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "A"}));

  // A nested canvas lists its own graphics; when it goes, the canvas above takes them.
  GameObject* nestedGo = MakeRect("Nested", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0})->gameObject();
  // The nested object was added after A came back to the main canvas, so it is the later sibling
  // and C lies above A. That order must hold whether C is listed by the nested canvas or by the
  // one above.
  Canvas* nested = nestedGo->AddComponent<Canvas>();
  GameObject* c = Box("C", {0, 0, 100, 100}, nestedGo->transform());
  EXPECT_EQ(c->GetComponent<Image>()->raycastCanvas(), nested);
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "C", "A"})) << "nested canvases sort within their parent";
  nested->SetEnabled(false);
  EXPECT_EQ(c->GetComponent<Image>()->raycastCanvas(), canvas);
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "C", "A"}));
  nested->SetEnabled(true);
  EXPECT_EQ(c->GetComponent<Image>()->raycastCanvas(), nested);

  aImage->SetRaycastTarget(false);
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "C"}));
  aImage->SetRaycastTarget(true);
  // An inactive graphic belongs to no canvas at all, while its raycast setting stays on, so
  // activating it again is enough to put it back.
  a->SetActive(false);
  EXPECT_EQ(aImage->raycastCanvas(), nullptr);
  EXPECT_EQ(HitNames({10, 10}), (Names{"B", "C"}));
  a->SetActive(true);
  // Destroying a canvas takes the graphics below it along. The main canvas must end up with A
  // alone in its list: C must not be handed over to it as it was when the nested canvas was merely
  // disabled.
  world.DestroyImmediate(nestedGo);
  world.DestroyImmediate(otherGo);
  EXPECT_EQ(HitNames({10, 10}), (Names{"A"}));
  EXPECT_EQ(canvas->raycastGraphics().size(), 1u);
}

// One hit test serves every caller of a frame, but never a stale answer after something that
// takes the pointer came or went.
class HitTwice : public Component {
  ENGINE_COMPONENT(HitTwice, Component)
 public:
  EventSystem* events = nullptr;
  GameObject* hide = nullptr;
  std::vector<size_t> counts;
  void Update() override {
    std::vector<GameObject*> hits;
    events->RaycastAll({10, 10}, hits);
    counts.push_back(hits.size());
    events->RaycastAll({10, 10}, hits);
    counts.push_back(hits.size());
    hide->SetActive(false);
    events->RaycastAll({10, 10}, hits);
    counts.push_back(hits.size());
  }
};

TEST_F(UiTest, HitsSharedWithinAFrameFollowWhatCameOrWent) {
  Box("Under", {0, 0, 100, 100});
  GameObject* top = Box("Top", {0, 0, 100, 100});
  auto* probe = world.CreateGameObject("Probe")->AddComponent<HitTwice>();
  probe->events = eventSystem;
  probe->hide = top;
  // One frame only, as a second would append three more counts. Both boxes answer twice, then
  // hiding Top leaves one.
  world.RunFrame(kFrame);
  EXPECT_EQ(probe->counts, (std::vector<size_t>{2, 2, 1}));
}

// Hit tests shared within a frame see what code changed in between: a rect moved, a group's
// gate, a mask switched on.
class HitAfterEachChange : public Component {
  ENGINE_COMPONENT(HitAfterEachChange, Component)
 public:
  EventSystem* events = nullptr;
  std::vector<std::function<void()>> changes;
  std::vector<size_t> counts;
  void Update() override {
    std::vector<GameObject*> hits;
    for (auto& change : changes) {
      events->RaycastAll({150, 150}, hits);
      counts.push_back(hits.size());
      change();
    }
    events->RaycastAll({150, 150}, hits);
    counts.push_back(hits.size());
  }
};

TEST_F(UiTest, HitsSharedWithinAFrameFollowMovesGatesAndMasks) {
  GameObject* moved = Box("Moved", {0, 0, 200, 200});
  GameObject* grouped = Box("Grouped", {0, 0, 200, 200});
  auto* group = grouped->AddComponent<CanvasGroup>();
  // Clip has no graphic of its own, so it does not add to the counts. It covers 0 to 100, so once
  // its mask is on, the point at 150 falls outside and the larger box below it is cut off.
  RectTransform* clip = MakeRect("Clip", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {0, 0});
  auto* mask = clip->gameObject()->AddComponent<RectMask2D>();
  mask->SetEnabled(false);
  Box("Clipped", {0, 0, 200, 200}, clip);
  auto* probe = world.CreateGameObject("Probe")->AddComponent<HitAfterEachChange>();
  probe->events = eventSystem;
  // Each change removes exactly one of the three hits, so a count that stays the same points at
  // the change that was missed. The lambdas refer to locals of this test, which is sound because
  // the frame runs before it returns.
  probe->changes = {[&] { moved->rectTransform()->SetAnchoredPosition({500, 500}); },
                    [&] { group->SetBlocksRaycasts(false); }, [&] { mask->SetEnabled(true); }};
  world.RunFrame(kFrame);
  EXPECT_EQ(probe->counts, (std::vector<size_t>{3, 2, 1, 0}));
}

TEST(UiWorlds, TwoWorldsInOneProcessDoNotSeeEachOther) {
  MemoryPreferenceStore prefs;
  struct Side {
    World world;
    Camera* camera;
    EventSystem* events;
    int clicks = 0;
    explicit Side(PreferenceStore* p) : world(WorldConfig{p}) {
      GameObject* cam = world.CreateGameObject("Camera");
      cam->tag = "MainCamera";
      camera = cam->AddComponent<Camera>();
      events = world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
      GameObject* canvasGo = world.CreateGameObject("Canvas", nullptr, true);
      canvasGo->AddComponent<Canvas>();
      GameObject* button = world.CreateGameObject("Button", canvasGo->transform(), true);
      button->AddComponent<Image>();
      // The listener keeps the address of this object, so a Side must stay where it was built and
      // must not be copied or moved.
      button->AddComponent<Button>()->onClick += [this] { ++clicks; };
    }
  };
  Side first(&prefs);
  Side second(&prefs);
  EXPECT_EQ(Camera::main(first.world), first.camera);
  EXPECT_EQ(Camera::main(second.world), second.camera);
  EXPECT_EQ(EventSystem::current(first.world), first.events);
  EXPECT_EQ(EventSystem::current(second.world), second.events);
  EXPECT_EQ(first.world.canvases().items().size(), 1u);

  std::vector<GameObject*> hits;
  // The button keeps its default placement, which is the centre of the canvas, at (540, 960). Both
  // worlds have one there, so a hit test that mixed them up would return two objects or one from
  // the wrong world.
  first.events->RaycastAll({540, 960}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(&hits[0]->world(), &first.world);

  second.world.input().PointerDown({540, 960});
  second.world.input().PointerUp({540, 960});
  // The world that got the input runs first, then the other one. If input or events were shared,
  // the second of these frames could deliver the click again and the first counter would move.
  second.world.RunFrame(kFrame);
  first.world.RunFrame(kFrame);
  EXPECT_EQ(first.clicks, 0);
  EXPECT_EQ(second.clicks, 1);

  second.camera->SetEnabled(false);
  EXPECT_EQ(Camera::main(second.world), nullptr);
  EXPECT_EQ(Camera::main(first.world), first.camera);
}

TEST_F(UiTest, RaycastHitsRotatedRectsWhereTheyAre) {
  RectTransform* bar = MakeRect("Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 20}, {0, 0});
  bar->gameObject()->AddComponent<Image>();
  bar->SetLocalRotation(Quat::FromEulerZ(90));
  // Standing upright, the bar covers x 530 to 550 and y 760 to 1160. This point is inside only
  // after the turn; the next one, at x 700, was inside only before it.
  EXPECT_EQ(HitNames({540, 1110}), (Names{"Bar"}));
  EXPECT_EQ(HitNames({700, 960}), (Names{}));
}

TEST_F(UiTest, RaycastOnAWorldSpaceCanvasGoesThroughTheCamera) {
  GameObject* camGo = world.CreateGameObject("Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 0, -10});
  camGo->AddComponent<Camera>();
  GameObject* sign = world.CreateGameObject("Sign", nullptr, true);
  // Components added to an inactive object wake when it is activated, so the render mode and size
  // are in place by then. Otherwise the canvas would wake as a screen-space one.
  sign->SetActive(false);  // as content does: fields first, then Awake
  sign->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  sign->rectTransform()->SetSizeDelta({2, 2});  // world units: 200 px on a 1920 high screen
  sign->AddComponent<Image>();
  sign->SetActive(true);
  EXPECT_EQ(HitNames({540, 960}), (Names{"Sign"}));
  // Two units are 200 pixels, so the sign reaches 100 pixels from the centre of the screen: 99 is
  // on it and 101 is not.
  EXPECT_EQ(HitNames({540 + 99, 960 - 99}), (Names{"Sign"}));
  EXPECT_EQ(HitNames({540 + 101, 960}), (Names{}));
}

// The column sweep answers, point for point, what a hit test at each point would: rects whose
// edges fall on the points, a rotated bar, a list clipped by its viewport, gates that keep
// things from the pointer, and a world-space sign seen through the camera.
TEST_F(UiTest, CoverageAlongAColumnIsWhatHitTestsAtEachPointSay) {
  // Hands the object back so that a box can be tagged where it is made. Only tagged objects count
  // as coverage; Untagged crosses the column to show that a hit alone is not enough.
  auto tagged = [](GameObject* go) {
    go->tag = "UI";
    return go;
  };
  tagged(Box("Edges", {500, 100, 100, 200}));
  tagged(Box("Thin", {400, 1500, 300, 0}));
  tagged(Box("OffColumn", {0, 0, 100, 1920}));
  Box("Untagged", {0, 400, 1080, 100});
  RectTransform* bar = MakeRect("Bar", {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {600, 24}, {0, 600});
  bar->gameObject()->AddComponent<Image>();
  bar->SetLocalRotation(Quat::FromEulerZ(70));
  tagged(bar->gameObject());
  RectTransform* viewport = MakeRect("Viewport", {0, 0}, {0, 0}, {0, 0}, {1080, 200}, {0, 1200});
  viewport->gameObject()->AddComponent<RectMask2D>();
  // The viewport is 200 high. Row 0 ends at -60 and rows 4 and 5 start at 232 and 327.5, so they
  // are cut off entirely. Rows 1 and 3 stick out at the bottom and top and are cut in part, and
  // the rows are 5.5 apart, so there are gaps to find as well.
  for (int i = 0; i < 6; ++i) tagged(Box(("Row" + std::to_string(i)).c_str(), {440, -150 + 95.5f * i, 200, 90}, viewport));
  GameObject* blocked = tagged(Box("Blocked", {300, 1700, 500, 100}));
  blocked->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  tagged(Box("Collapsed", {300, 1820, 500, 50}))->rectTransform()->SetLocalScale({1, 0, 1});

  GameObject* camGo = world.CreateGameObject("Camera");
  camGo->tag = "MainCamera";
  camGo->transform()->SetPosition({0, 0, -10});
  camGo->AddComponent<Camera>();
  GameObject* sign = world.CreateGameObject("Sign", nullptr, true);
  sign->SetActive(false);
  sign->AddComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  sign->rectTransform()->SetSizeDelta({1, 0.5f});
  sign->rectTransform()->SetPosition({0, -3, 0});
  tagged(sign)->AddComponent<Image>();
  sign->SetActive(true);

  struct Column {
    float from, step;
  };
  // Starting at 0 with a step of 1 lands exactly on whole-numbered edges such as 100, 300 and
  // 1500, while 0.5 with a step of 7 alternates between halves and stays off them. The last entry
  // has one point, as 2019 is already past the end.
  for (Column c : {Column{5, 10}, Column{0, 1}, Column{0.5f, 7}, Column{1919, 100}}) {
    std::vector<float> ys;
    for (float y = c.from; y < 1920; y += c.step) ys.push_back(y);
    std::vector<uint8_t> covered;
    eventSystem->CoverageAlongColumn(540, ys, "UI", covered);
    ASSERT_EQ(covered.size(), ys.size());
    int hitsSeen = 0;
    for (size_t i = 0; i < ys.size(); ++i) {
      eventSystem->RaycastAll({540, ys[i]}, hits);
      bool want = false;
      for (GameObject* go : hits) want = want || go->CompareTag("UI");
      hitsSeen += want;
      EXPECT_EQ(covered[i] != 0, want) << "y " << ys[i] << " every " << c.step;
    }
    // Two answers that both say nothing would agree as well, so the dense columns must really have
    // met something. The single-point column is exempt.
    if (c.step < 50) {
      EXPECT_GT(hitsSeen, 10) << "every " << c.step;
    }
  }
  std::vector<uint8_t> covered;
  eventSystem->CoverageAlongColumn(540, {}, "UI", covered);
  EXPECT_TRUE(covered.empty());
}

// --- pointer dispatch

TEST_F(UiTest, TapClicksAnInteractableButtonOnce) {
  GameObject* go = Box("Button", {100, 100, 200, 100});
  Button* button = go->AddComponent<Button>();
  int clicks = 0;
  button->onClick += [&] { ++clicks; };
  Tap({150, 150});
  EXPECT_EQ(clicks, 1);
  world.RunFrame(kFrame);
  EXPECT_EQ(clicks, 1) << "nothing more without new input";

  button->interactable = false;
  Tap({150, 150});
  EXPECT_EQ(clicks, 1) << "not interactable";

  button->interactable = true;
  // A group on the button's own object counts, not only one further up. The button's own flag is
  // on again by now, so it is the group that stops the click.
  go->AddComponent<CanvasGroup>()->interactable = false;
  Tap({150, 150});
  EXPECT_EQ(clicks, 1) << "under a non-interactable group";
  go->GetComponent<CanvasGroup>()->interactable = true;
  Tap({150, 150});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameTarget) {
  GameObject* a = Box("A", {0, 0, 100, 100});
  GameObject* b = Box("B", {200, 0, 100, 100});
  int clicksA = 0, clicksB = 0;
  a->AddComponent<Button>()->onClick += [&] { ++clicksA; };
  b->AddComponent<Button>()->onClick += [&] { ++clicksB; };

  Press({50, 50});
  Release({250, 50});
  EXPECT_EQ(clicksA + clicksB, 0) << "pressed on A, released on B";

  Press({250, 50});
  Release({900, 900});
  EXPECT_EQ(clicksB, 0) << "released over nothing";

  // A press on a child label that has no handler belongs to the button above it.
  GameObject* label = Box("Label", {10, 10, 20, 20}, a->transform());
  label->AddComponent<Text>();
  Press({15, 15});
  Release({90, 90});
  EXPECT_EQ(clicksA, 1) << "pressed on the label, released elsewhere on the button";
}

TEST_F(UiTest, HandlersGetDownUpClickInOrderOnTheirObject) {
  GameObject* card = Box("Card", {0, 0, 300, 300});
  auto* rec = card->AddComponent<PointerRecorder>();
  // Art covers the whole card and is hit first but handles nothing, so the events must climb to
  // the card, and the card must be the one recorded as pressed.
  Box("Art", {0, 0, 300, 300}, card->transform());
  Tap({10, 10});
  EXPECT_EQ(events, (Names{"Card.down", "Card.up", "Card.click"}));
  EXPECT_EQ(rec->lastPress, card);

  events.clear();
  Press({10, 10});
  Release({900, 900});
  EXPECT_EQ(events, (Names{"Card.down", "Card.up"})) << "released off it: up but no click";

  // A click-only child under a down/up parent: the parent gets down and up, the child clicks.
  GameObject* panel = Box("Panel", {500, 0, 300, 300});
  panel->AddComponent<DownOnly>();
  // The child starts at its parent's corner, so (510, 10) is on it. Receivers are looked up
  // separately for each kind of event: the button takes the click without hiding down and up from
  // the panel.
  GameObject* child = Box("Child", {0, 0, 100, 100}, panel->transform());
  int clicks = 0;
  child->AddComponent<Button>()->onClick += [&] { ++clicks; };
  events.clear();
  Tap({510, 10});
  EXPECT_EQ(events, (Names{"Panel.down", "Panel.up"}));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, SecondEventSystemDoesNotDoubleClicks) {
  GameObject* go = Box("Button", {0, 0, 100, 100});
  int clicks = 0;
  go->AddComponent<Button>()->onClick += [&] { ++clicks; };
  EventSystem* second = world.CreateGameObject("EventSystem2")->AddComponent<EventSystem>();
  // The newest one takes over. Switching it off gives the role back to the first, which has to go
  // on handling input as before. With both active, one tap must still count once.
  EXPECT_EQ(EventSystem::current(world), second);
  Tap({10, 10});
  EXPECT_EQ(clicks, 1);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(EventSystem::current(world), eventSystem);
  Tap({10, 10});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ClickListenerThatThrowsOrDestroysItsButtonIsContained) {
  CapturingLogSink sink;
  // Catches the log for the length of this test. The exception has to end as one log entry: if it
  // left the frame, the test would fail right there.
  ScopedLogSink scoped(&sink);
  GameObject* go = Box("Button", {0, 0, 100, 100});
  go->AddComponent<PointerRecorder>();
  Button* button = go->AddComponent<Button>();
  button->onClick += [] { throw std::runtime_error("boom"); };
  Tap({10, 10});
  EXPECT_EQ(sink.CountContaining("boom"), 1);

  button->onClick.RemoveAllListeners();
  // The listener destroys the button that is calling it, while the event is still being delivered,
  // so nothing after the call may rely on the object.
  button->onClick += [&] { world.DestroyImmediate(go); };
  events.clear();
  Tap({10, 10});
  EXPECT_EQ(world.Find("Canvas/Button"), nullptr);
  // One more frame with the object gone, in case anything still holds on to the pressed button
  // from the frame before.
  world.RunFrame(kFrame);
}

// --- controls

TEST_F(UiTest, SliderReportsOnlyRealChanges) {
  RectTransform* rt = MakeRect("Slider", {0, 0}, {0, 0}, {0, 0}, {1000, 40}, {40, 100});
  rt->gameObject()->AddComponent<Image>();
  RectTransform* fill = MakeRect("Fill", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}, rt);
  Slider* slider = rt->gameObject()->AddComponent<Slider>();
  slider->fillRect = fill;
  slider->maxValue = 10;
  std::vector<float> seen;
  slider->onValueChanged += [&](float v) { seen.push_back(v); };

  slider->SetValue(4);
  slider->SetValue(4);
  slider->SetValue(25);                // clamps to 10
  slider->SetValue(11);                // still 10: no event
  slider->SetValueWithoutNotify(2);
  // The silent change left the value at 2, so falling to 0 is a real change and is reported.
  // Changes are judged against the stored value after clamping, not against the last one reported.
  slider->SetValue(-3);                // clamps to 0
  EXPECT_EQ(seen, (std::vector<float>{4, 10, 0}));
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0);

  slider->wholeNumbers = true;
  seen.clear();
  slider->SetValue(2.4f);
  // Rounding comes before the comparison: 2.4 and 1.6 both become 2, so the second call changes
  // nothing. With a maximum of 10 the fill ends at 0.2.
  slider->SetValue(1.6f);  // rounds to 2 again
  EXPECT_EQ(seen, (std::vector<float>{2}));
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.2f);

  // 750 of 1000 pixels is 7.5 on a scale of 10, which rounds to 8. A tap goes through the same
  // rounding and reporting as a call.
  Tap({40 + 750, 120});  // three quarters along
  EXPECT_EQ(seen, (std::vector<float>{2, 8}));
  slider->interactable = false;
  Tap({40 + 100, 120});
  EXPECT_FLOAT_EQ(slider->value(), 8);
}

TEST_F(UiTest, UiEventListenersCanBeRemovedByBinding) {
  struct Counter {
    int n = 0;
    void Hit() { ++n; }
  } counter;
  UIEvent<> e;
  e.AddListener(Bind(&counter, &Counter::Hit));
  e += Bind(&counter, &Counter::Hit);
  e.Invoke();
  // A freshly made binding finds the listener, so bindings match by object and method. The same
  // one was added twice and one call removes one of them: the counts are 2, then 1, then 0, three
  // in all.
  e.RemoveListener(Bind(&counter, &Counter::Hit));
  e.Invoke();
  e.RemoveAllListeners();
  e.Invoke();
  EXPECT_EQ(counter.n, 3);
  EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST_F(UiTest, SetTextKeepsStorageWhenItFits) {
  Text* t = Box("Label", {0, 0, 10, 10})->AddComponent<Text>();
  t->text.reserve(64);
  const char* storage = t->text.data();
  t->SetText("+1234567");
  EXPECT_EQ(t->text, "+1234567");
  // The source lies inside the string being written, so the text has to be shifted within its
  // storage. Clearing it first would lose the source, and a new buffer would fail the pointer
  // check below.
  t->SetText(std::string_view(t->text).substr(1, 3));  // a view of its own text
  EXPECT_EQ(t->text, "123");
  EXPECT_EQ(t->text.data(), storage);
}

TEST_F(UiTest, ScrollRectNormalizedPositionMovesContentWithinRange) {
  RectTransform* view = MakeRect("View", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 100});
  RectTransform* content = MakeRect("Content", {0, 1}, {0, 1}, {0, 1}, {400, 1400}, {0, 0}, view);
  ScrollRect* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5) << "top edges together";
  // The content is 1400 high in a view of 400, so it can travel 1000. At 1 its top edge is at 500
  // and its bottom at -900; at 0 it has moved up by 1000, to 100.
  scroll->SetNormalizedPosition({1, 0});
  EXPECT_NEAR(content->worldRect().y, 100, 1e-3) << "bottom edges together";
  scroll->SetNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-5);
  EXPECT_NEAR(content->worldRect().x, 100, 1e-3) << "horizontal scrolling is off";

  // Scrolling by code needs no graphic, but a press does: without the Image the view would not be
  // hit and the drag would not start.
  view->gameObject()->AddComponent<Image>();
  Press({200, 200});
  // From the middle, where the bottom is at -400, 250 upward brings it to -150. The release asks
  // for far more than the 500 that were left at the start, so the content stops with its bottom at
  // 100.
  world.input().PointerMove({200, 200 + 250});
  world.RunFrame(kFrame);
  Release({200, 200 + 2000});  // far past the end: stops at the bottom edge
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-5);
}

TEST_F(UiTest, ADragOnAButtonInAListScrollsTheListAndDoesNotClick) {
  RectTransform* view = MakeRect("View", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {100, 100});
  view->gameObject()->AddComponent<Image>();
  RectTransform* content = MakeRect("Content", {0, 1}, {0, 1}, {0, 1}, {400, 1400}, {0, 0}, view);
  ScrollRect* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;
  GameObject* row = Box("Row", {0, 1200, 400, 100}, content);  // on screen at y 300..400
  int clicks = 0;
  row->AddComponent<Button>()->onClick += [&clicks] { ++clicks; };
  struct Case {
    const char* what;
    Vec2 move;
    int clicks;
    float scrolled;
  };
  const Case cases[] = {
      {"a tap that trembles under the threshold", {3, 6}, 1, 0},
      {"a drag past the threshold", {0, 40}, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks = 0;
    // The cases share one list, so it goes back to the top before each. Otherwise a drag would
    // start where the last one ended.
    scroll->SetNormalizedPosition({0, 1});
    const float before = content->worldRect().y;
    const Vec2 p{200, 350};
    Press(p);
    world.input().PointerMove(p + c.move);
    world.RunFrame(kFrame);
    // After the drag of 40 the row covers y 340 to 440, so the release at 390 is still on it. The
    // click is withheld because of the drag, not because the pointer left the button.
    Release(p + c.move);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_FLOAT_EQ(content->worldRect().y - before, c.scrolled) << "the content follows from the press";
    EXPECT_FALSE(scroll->dragging());
  }
}

// --- conversions and cameras

TEST_F(UiTest, ScreenPointToLocalPointRoundTrips) {
  RectTransform* rt = MakeRect("Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {200, 100}, {30, -40});
  struct Case {
    const char* what;
    Vec3 scale;
    float rotation;
  };
  const Case cases[] = {{"plain", {1, 1, 1}, 0}, {"scaled", {2, 0.5f, 1}, 0}, {"rotated", {1, 1, 1}, 30}, {"both", {1.5f, 1.5f, 1}, -90}};
  // With this pivot the rect spans x -50 to 150 and y -75 to 25. The first two points are inside,
  // the third is too far right and the fourth too low, so the containment check below sees both
  // answers.
  const Vec2 locals[] = {{0, 0}, {-40, 20}, {160, -25}, {100, -80}};
  for (const Case& c : cases) {
    rt->SetLocalScale(c.scale);
    rt->SetLocalRotation(Quat::FromEulerZ(c.rotation));
    for (Vec2 l : locals) {
      // On the screen-space canvas world units are pixels, so the world point serves as the screen
      // point and no camera is passed.
      Vec3 screen = rt->TransformPoint({l.x, l.y, 0});
      Vec2 back;
      ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screen.xy(), nullptr, back)) << c.what;
      EXPECT_NEAR(back.x, l.x, 1e-2) << c.what;
      EXPECT_NEAR(back.y, l.y, 1e-2) << c.what;
      EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rt, screen.xy(), nullptr), rt->rect().Contains(l)) << c.what;
    }
  }
  // With one axis flattened to 0, many local points share a screen point and there is no way back.
  // The call must report failure, as it must for a null rect.
  rt->SetLocalScale({0, 1, 1});
  Vec2 unused;
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {0, 0}, nullptr, unused));
  EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, nullptr, unused));
}

TEST_F(UiTest, OrthographicCameraMapsScreenToWorld) {
  GameObject* go = world.CreateGameObject("Main Camera");
  go->tag = "MainCamera";
  go->transform()->SetPosition({3, -2, -10});
  Camera* cam = go->AddComponent<Camera>();
  ASSERT_EQ(Camera::main(world), cam);

  // The third value is the distance in front of the camera: 10 from z -10 lands on z 0. The screen
  // is 19.2 units high, which makes 100 pixels per unit and 5.4 units from the centre to either
  // side.
  Vec3 centre = cam->ScreenToWorldPoint({540, 960, 10});
  EXPECT_NEAR(centre.x, 3, 1e-4);
  EXPECT_NEAR(centre.y, -2, 1e-4);
  EXPECT_NEAR(centre.z, 0, 1e-4);
  Vec3 corner = cam->ScreenToWorldPoint({1080, 1920, 10});
  EXPECT_NEAR(corner.x, 3 + 5.4f, 1e-4);
  EXPECT_NEAR(corner.y, -2 + 9.6f, 1e-4);
  Vec3 origin = cam->ScreenToWorldPoint({0, 0, 10});
  EXPECT_NEAR(origin.x, 3 - 5.4f, 1e-4);
  EXPECT_NEAR(origin.y, -2 - 9.6f, 1e-4);
  // The point is 1 right of and 0.5 above the camera, so 100 and 50 pixels from the centre at
  // (540, 960). The depth comes back as the third value.
  Vec3 back = cam->WorldToScreenPoint({4, -1.5f, 0});
  EXPECT_NEAR(back.x, 640, 1e-3);
  EXPECT_NEAR(back.y, 1010, 1e-3);
  EXPECT_NEAR(back.z, 10, 1e-4);

  // The aspect comes from the screen: a wider screen shows more width at the same height.
  world.application().screenWidth = 1440;
  // Half the height stays 9.6, and 1440 / 1920 of it is 7.2. No frame has run since the width
  // changed, so the camera has to read the screen size when asked.
  EXPECT_NEAR(cam->ScreenToWorldPoint({1440, 1920, 10}).x, 3 + 7.2f, 1e-4);
}

TEST_F(UiTest, MainCameraIsTheFirstEnabledTaggedOne) {
  EXPECT_EQ(Camera::main(world), nullptr);
  Camera* untagged = world.CreateGameObject("Overlay")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(world), nullptr);
  GameObject* a = world.CreateGameObject("A");
  a->tag = "MainCamera";
  Camera* first = a->AddComponent<Camera>();
  GameObject* b = world.CreateGameObject("B");
  b->tag = "MainCamera";
  Camera* second = b->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(world), first);
  first->SetEnabled(false);
  EXPECT_EQ(Camera::main(world), second);
  world.DestroyImmediate(b);
  // The first camera still exists and is still tagged but is disabled, so it does not come back
  // when the second is destroyed.
  EXPECT_EQ(Camera::main(world), nullptr);
  // The tag is set long after the camera was added, so the lookup must read tags when it is called
  // and not when cameras are created.
  untagged->gameObject()->tag = "MainCamera";
  EXPECT_EQ(Camera::main(world), untagged);
}

TEST_F(UiTest, SpriteBoundsFollowSizeAndScale) {
  Sprite s;
  s.width = 200;
  s.height = 50;
  GameObject* go = world.CreateGameObject("Player");
  go->transform()->SetPosition({1, 2, 0});
  go->transform()->SetLocalScale({-2, 1, 1});  // a mirrored sprite still covers a positive box
  SpriteRenderer* r = go->AddComponent<SpriteRenderer>();
  ExpectRect(r->bounds(), {1, 2, 0, 0}, "no sprite");
  r->sprite = &s;
  // At 100 pixels per unit the sprite is 2 by 0.5, and the scale of -2 makes it 4 wide. Centred on
  // (1, 2), it starts at -1 and 1.75. Without a sprite the bounds are an empty rect at the
  // object's position.
  ExpectRect(r->bounds(), {-1, 1.75f, 4, 0.5f}, "200x50 px at 100 px per unit, twice as wide");
}

}  // namespace

namespace {

// Counts how often anything asks its type: a component lookup does so for every component it
// walks past.
class TypeQueries : public Component {
 public:
  static const TypeInfo& StaticType() {
    static const TypeInfo info = MakeTypeInfo<TypeQueries>("TypeQueries", &Component::StaticType());
    return info;
  }
  const TypeInfo& GetType() const override {
    ++count;
    return StaticType();
  }
  inline static int count = 0;
};

// Every graphic of an object used to repeat the object's group lookup, itself a walk over the
// object's components: thousands of graphics on one object made one hit test quadratic.
TEST_F(UiTest, AnObjectWithManyGraphicsIsTestedOnce) {
  GameObject* box = Box("Box", {0, 0, 100, 100});
  for (int i = 0; i < 199; ++i) box->AddComponent<Image>();
  for (int i = 0; i < 200; ++i) box->AddComponent<TypeQueries>();
  GameObject* blocked = Box("Blocked", {200, 0, 100, 100});
  for (int i = 0; i < 9; ++i) blocked->AddComponent<Image>();
  blocked->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  // Reset after the setup, since adding components may ask for types too. The box has 200 graphics
  // and 200 counters: the limit of 400 leaves room for two walks past them, while one walk for
  // each graphic would make 40000.
  TypeQueries::count = 0;
  EXPECT_EQ(HitNames({50, 50}), Names{"Box"});
  EXPECT_LE(TypeQueries::count, 400);  // was 200 graphics x 200
  // Its group was added after ten graphics and still blocks all of them, so testing an object once
  // must not skip its gate.
  EXPECT_EQ(HitNames({250, 50}), Names{});
}

}  // namespace
