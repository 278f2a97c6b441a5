// Masks that clip hit tests, the vertical layout of a list, and a slider that follows a drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {

// Builds a small screen-space UI in a fresh world, then checks what hit tests, layout and pointer
// input make of it. Boxes are pinned by their lower-left corner, so coordinates under the canvas
// are screen pixels and nested ones add up. Hit tests and layout can be called directly, but
// pointer input is queued and takes effect when the next frame runs. Hit names come back topmost
// first.
class UiMaskLayoutTest : public ::testing::Test {
 protected:
  UiMaskLayoutTest() {
    canvas = world.CreateGameObject("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
    events = world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  }
  // A rect with its lower-left corner at (x, y), under `parent` (the canvas by default).
  RectTransform* Box(const char* name, Rect r, Transform* parent = nullptr, bool graphic = true) {
    GameObject* go = world.CreateGameObject(name, parent ? parent : canvas->transform(), true);
    RectTransform* rt = go->rectTransform();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    // The Image is what makes the box a hit target; a box made without one can hold a mask or a
    // layout and stay out of the hit list.
    if (graphic) go->AddComponent<Image>();
    return rt;
  }
  std::vector<std::string> Hits(Vec2 p) {
    events->RaycastAll(p, hits);
    std::vector<std::string> names;
    for (GameObject* go : hits) names.push_back(go->name);
    return names;
  }

  // The world keeps a pointer to the preferences, so they are declared first and outlive it.
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  GameObject* canvas = nullptr;
  EventSystem* events = nullptr;
  std::vector<GameObject*> hits;
};

using Names = std::vector<std::string>;

TEST_F(UiMaskLayoutTest, AMaskClipsTheHitsOfWhatLiesBelowIt) {
  RectTransform* view = Box("Viewport", {100, 100, 400, 400}, nullptr, false);
  auto* mask = view->gameObject()->AddComponent<RectMask2D>();
  // The viewport spans 100 to 500 on screen both ways. The row starts at 100 + 300 = 400 and ends
  // at 700, so y 450 is visible and y 600 is cut off. Deep spans x 300 to 400 inside the row.
  RectTransform* row = Box("Row", {0, 300, 400, 300}, view);  // half of it sticks out above
  Box("Deep", {200, 0, 100, 300}, row);
  EXPECT_EQ(Hits({150, 450}), (Names{"Row"}));
  EXPECT_EQ(Hits({150, 600}), Names{});  // drawn outside the viewport: not hit
  EXPECT_EQ(Hits({350, 600}), Names{});
  // The lookup names the mask that cuts the point off, and gives null when the point is visible.
  EXPECT_EQ(RectMask2D::ClippingMask(row, {150, 600, 0}), mask);
  EXPECT_EQ(RectMask2D::ClippingMask(row, {150, 450, 0}), nullptr);
  EXPECT_EQ(Hits({350, 450}), (Names{"Deep", "Row"}));
  // A disabled mask clips nothing.
  mask->SetEnabled(false);
  EXPECT_EQ(Hits({350, 600}), (Names{"Deep", "Row"}));
}

TEST_F(UiMaskLayoutTest, VerticalLayoutStacksActiveChildrenAndFitsTheContent) {
  RectTransform* view = Box("View", {0, 0, 600, 1000}, nullptr, false);
  GameObject* contentGo = world.CreateGameObject("Content", view, true);
  RectTransform* content = contentGo->rectTransform();
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0.5f, 1});
  content->SetSizeDelta({0, 0});
  auto* layout = contentGo->AddComponent<VerticalLayoutGroup>();
  layout->spacing = 10;
  layout->paddingTop = 5;
  layout->paddingBottom = 7;
  layout->paddingLeft = layout->paddingRight = 20;
  std::vector<RectTransform*> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(Box(("r" + std::to_string(i)).c_str(), {0, 0, 50, 100.0f + 50 * i}, content));
  }
  rows[1]->gameObject()->SetActive(false);
  layout->SetLayoutVertical();
  // The inactive row takes neither height nor a gap: two active rows have one gap, giving 322.
  // With all three active there are two gaps, giving 482.
  EXPECT_FLOAT_EQ(content->rect().height, 5 + 100 + 10 + 200 + 7);
  Rect a = rows[0]->worldRect(), c = rows[2]->worldRect();
  EXPECT_FLOAT_EQ(a.yMax(), 1000 - 5);
  EXPECT_FLOAT_EQ(a.x, 20);
  // The rows were made 50 wide; the layout stretches them to the view's 600 less 20 of padding on
  // either side.
  EXPECT_FLOAT_EQ(a.width, 560);
  EXPECT_FLOAT_EQ(c.yMax(), a.y - 10);
  rows[1]->gameObject()->SetActive(true);
  world.RunFrame(1.0 / 60);  // laid out again in LateUpdate
  EXPECT_FLOAT_EQ(content->rect().height, 5 + 100 + 150 + 200 + 2 * 10 + 7);
  EXPECT_FLOAT_EQ(content->worldRect().yMax(), 1000);  // grows downward from the top
}

TEST_F(UiMaskLayoutTest, SliderFollowsAHeldPointerAndReportsOnlyChanges) {
  RectTransform* rt = Box("Slider", {100, 100, 400, 50});
  auto* slider = rt->gameObject()->AddComponent<Slider>();
  std::vector<float> changes;
  slider->onValueChanged.AddListener([&changes](float v) { changes.push_back(v); });
  world.input().PointerDown({200, 120});
  world.RunFrame(1.0 / 60);
  world.input().PointerMove({300, 120});
  world.RunFrame(1.0 / 60);
  world.RunFrame(1.0 / 60);  // held still: no change reported
  // The slider spans x 100 to 500, so 200 gives 0.25 and 300 gives 0.5. The release lands at 400
  // without a move before it, and its position still counts: 0.75.
  world.input().PointerUp({400, 120});
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.5f, 0.75f}));
  world.input().PointerMove({450, 120});
  world.RunFrame(1.0 / 60);  // released: the slider no longer follows
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  slider->SetValue(0.75f);
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(UiMaskLayoutTest, PressHitsAreWhatLayUnderThePressBeforeItsClickRan) {
  RectTransform* panel = Box("Panel", {0, 0, 500, 500});
  RectTransform* close = Box("Close", {100, 100, 100, 100}, panel);
  auto* button = close->gameObject()->AddComponent<Button>();
  button->onClick.AddListener([panel] { panel->gameObject()->SetActive(false); });
  world.input().PointerDown({150, 150});
  world.input().PointerUp({150, 150});
  world.RunFrame(1.0 / 60);  // the click closed the panel inside the input step
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // A fresh hit test sees the closed panel as gone, while the press hits still hold both objects,
  // topmost first.
  EXPECT_EQ(Hits({150, 150}), Names{});
  // Still this frame's press (frame counters do not move outside frames).
  ASSERT_EQ(events->PressHits().size(), 2u);
  EXPECT_EQ(events->PressHits()[0].get(), close->gameObject());
  EXPECT_EQ(events->PressHits()[1].get(), panel->gameObject());
  world.RunFrame(1.0 / 60);
  EXPECT_TRUE(events->PressHits().empty());  // a frame without a press
}

}  // namespace
