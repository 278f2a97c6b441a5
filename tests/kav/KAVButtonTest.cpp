// KAVButton: press/release scale feedback, the click fan-out and its sound, directly and
// through the UI event system.
#include "kav/KAVButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "kav/KAVSoundManagement.h"

using namespace engine;

namespace {

// The press tween takes 2 frames and the release tween 4, so one frame into a press and two into a
// release are exact midpoints that can be checked by formula.
constexpr double kFrame = 0.05;  // 0.1 s and 0.2 s are whole numbers of frames

// Holds a world with one canvas, to which each test adds its buttons. `visual` follows the latest
// MakeButton call, so VisualScale reads the newest button only. `sound` stays null until
// AddSoundManager is called, and ClickSource must not be used before that. The world is declared
// after the clip and the store it uses, so it is destroyed before them.
class KAVButtonTest : public ::testing::Test {
 protected:
  KAVButtonTest() {
    click.name = "button_click";
    click.length = 0.5;
    canvas = world.CreateGameObject("Canvas", nullptr, true);
    canvas->AddComponent<Canvas>();
  }

  void AddSoundManager() {
    auto m = std::make_unique<KAVSoundManagement>();
    KAVSound row;
    row.name = "button_click";
    row.clip = &click;
    m->sounds.push_back(row);
    // The row is added before the component joins the world, so it is already there when the
    // component first runs.
    sound = static_cast<KAVSoundManagement*>(world.CreateGameObject("Sound")->AddComponentInstance(std::move(m)));
  }
  AudioSource* ClickSource() { return sound->sounds[0].source.get(); }

  // A button with an image, a child "Visual" as its scale object, and `fields` read as content.
  KAVButton* MakeButton(Json fields = Json::object()) {
    GameObject* go = world.CreateGameObject("Button", canvas->transform(), true);
    go->AddComponent<Image>();
    visual = world.CreateGameObject("Visual", go->transform(), true);
    // Only a missing key gets the default; an explicit null stays null, which is how a test asks
    // for a button without a scale object.
    if (!fields.contains("scaleObject")) fields["scaleObject"] = "Visual";
    auto b = std::make_unique<KAVButton>();
    std::vector<std::string> errors;
    JsonReader reader(
        world, fields, "test", "$",
        [this](const Json& j, std::string*) -> Object* { return j == "Visual" ? visual : nullptr; }, &errors);
    // Content is read before the component is attached, so the fields are already set at Awake.
    b->Fields(reader);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return static_cast<KAVButton*>(go->AddComponentInstance(std::move(b)));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  float VisualScale() { return visual->transform()->localScale().x; }

  AudioClip click;
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  GameObject* canvas = nullptr;
  GameObject* visual = nullptr;
  KAVSoundManagement* sound = nullptr;
};

TEST_F(KAVButtonTest, PressScalesByTheChosenFactorAndReleaseRestores) {
  struct Case {
    bool up, down;
    float pressed;
  };
  // Up wins when both flags are set, and with neither the target stays 1.
  const Case cases[] = {{true, false, 1.2f}, {false, true, 0.8f}, {false, false, 1.0f}, {true, true, 1.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "up " << c.up << " down " << c.down);
    KAVButton* b = MakeButton({{"IsScaleUpOnHover", c.up}, {"IsScaleDownOnHover", c.down}});
    PointerEventData e;
    b->OnPointerDown(e);
    Frames(1);  // halfway, out-quad: three quarters of the way
    // Out-quad at half time is 1 - 0.5 * 0.5 = 0.75, so a press towards 1.2 stands at 1.15 and one
    // towards 0.8 at 0.85.
    EXPECT_NEAR(VisualScale(), 1 + (c.pressed - 1) * 0.75f, 1e-4);
    Frames(1);
    EXPECT_NEAR(VisualScale(), c.pressed, 1e-5);
    // The scale is uniform, which lets the other checks look at x alone.
    EXPECT_EQ(visual->transform()->localScale(), Vec3(VisualScale()));
    b->OnPointerUp(e);
    Frames(2);  // halfway
    // The same curve back to 1: from 1.2 the midpoint is 1.2 - 0.2 * 0.75 = 1.05.
    EXPECT_NEAR(VisualScale(), c.pressed + (1 - c.pressed) * 0.75f, 1e-4);
    Frames(2);
    EXPECT_NEAR(VisualScale(), 1.0f, 1e-5);
    EXPECT_EQ(world.tweens().ActiveCount(), 0);
    world.DestroyImmediate(b->gameObject());
  }
}

TEST_F(KAVButtonTest, TheRestingScaleIsTheButtonsOwn) {
  KAVButton* b = MakeButton();
  // Taken at Awake: a later change of the button's scale does not move the target.
  b->transform()->SetLocalScale(Vec3(3));
  PointerEventData e;
  b->OnPointerDown(e);
  Frames(2);
  // 1.2 times the scale of 1 held at Awake; taken at the press it would be 3.6.
  EXPECT_NEAR(VisualScale(), 1.2f, 1e-5);
}

TEST_F(KAVButtonTest, NoAnimationWithoutScaleObjectOrWhenOff) {
  KAVButton* off = MakeButton({{"IsAnimation", false}});
  PointerEventData e;
  off->OnPointerDown(e);
  off->OnPointerUp(e);
  KAVButton* bare = MakeButton({{"scaleObject", nullptr}});
  bare->OnPointerDown(e);
  bare->OnPointerUp(e);
  // One check covers both buttons, since a tween from either would still be active with no frame
  // run.
  EXPECT_EQ(world.tweens().ActiveCount(), 0);
}

TEST_F(KAVButtonTest, ClickRunsHandlersInOrderThenTheClickSound) {
  AddSoundManager();
  KAVButton* b = MakeButton({{"IsSound", false}});
  std::vector<std::string> seen;
  // Each handler notes whether the sound is already playing, so the plain "first" and "second"
  // show that it starts only after the last handler.
  b->Callback_OnClick += [&] { seen.push_back(ClickSource()->isPlaying() ? "first:sound" : "first"); };
  b->Callback_OnClick += [&] { seen.push_back(ClickSource()->isPlaying() ? "second:sound" : "second"); };
  b->OnClick();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  // It plays although IsSound is false: that field does not silence this sound.
  EXPECT_TRUE(ClickSource()->isPlaying());
  // The next click starts the sound over.
  Frames(2);
  // The position must have moved on, or the 0 after the next click would not show a restart.
  EXPECT_GT(ClickSource()->time(), 0);
  KAVButton* plain = MakeButton();
  // A different button, yet the same source: the click sound is shared through the sound manager.
  plain->OnClick();
  EXPECT_DOUBLE_EQ(ClickSource()->time(), 0);
  EXPECT_TRUE(ClickSource()->isPlaying());
}

TEST_F(KAVButtonTest, TakesOverTheButtonsClickEvent) {
  GameObject* go = world.CreateGameObject("Existing", canvas->transform(), true);
  auto* button = go->AddComponent<Button>();
  int stale = 0;
  button->onClick.AddListener([&] { ++stale; });
  auto* b = go->AddComponent<KAVButton>();
  int clicks = 0;
  b->Callback_OnClick += [&] { ++clicks; };
  // Still one listener: the old one was replaced, not joined.
  EXPECT_EQ(button->onClick.ListenerCount(), 1u);
  button->onClick.Invoke();
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(clicks, 1);
  // The existing Button is kept; no second one is added.
  EXPECT_EQ(go->GetComponent<Button>(), button);

  // Without one, it brings its own.
  KAVButton* made = MakeButton();
  Button* added = made->GetComponent<Button>();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->onClick.ListenerCount(), 1u);
}

TEST_F(KAVButtonTest, ABareButtonGetsAnImageAndCanBePressed) {
  world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  GameObject* go = world.CreateGameObject("Bare", canvas->transform(), true);
  auto* b = go->AddComponent<KAVButton>();
  ASSERT_NE(go->GetComponent<Image>(), nullptr);
  ASSERT_NE(go->GetComponent<Button>(), nullptr);
  int clicks = 0;
  b->Callback_OnClick += [&] { ++clicks; };
  Rect r = go->rectTransform()->worldRect();
  Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  // Press and release both arrive before a single frame runs, and must still make a click.
  world.input().PointerDown(centre);
  world.input().PointerUp(centre);
  Frames(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(KAVButtonTest, ClickWithoutASoundManagerIsSilent) {
  KAVButton* b = MakeButton();
  int clicks = 0;
  b->Callback_OnClick += [&] { ++clicks; };
  CapturingLogSink log;
  ScopedLogSink scope(&log);
  b->OnClick();
  EXPECT_EQ(clicks, 1);
  // A missing manager is accepted quietly, without a warning for each click.
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(KAVButtonTest, PressAndReleaseThroughTheEventSystem) {
  world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
  AddSoundManager();
  KAVButton* b = MakeButton();
  int clicks = 0;
  b->Callback_OnClick += [&] { ++clicks; };
  Rect r = b->rectTransform()->worldRect();
  Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};

  world.input().PointerDown(centre);
  Frames(2);  // the press tween runs in the frame of the press
  EXPECT_NEAR(VisualScale(), 1.2f, 1e-5);
  EXPECT_EQ(clicks, 0);
  // The sound belongs to the click, not to the press.
  EXPECT_FALSE(ClickSource()->isPlaying());

  world.input().PointerUp(centre);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(ClickSource()->isPlaying());
  // With the frame above this makes 4 frames, the whole 0.2 s of the release.
  Frames(3);
  EXPECT_NEAR(VisualScale(), 1.0f, 1e-5);

  // A button that is not interactable neither clicks nor sounds.
  b->GetComponent<Button>()->interactable = false;
  // The 0.5 s clip is only about 0.2 s in, so without this the last check would hear the earlier
  // click.
  ClickSource()->Stop();
  world.input().PointerDown(centre);
  Frames(1);
  world.input().PointerUp(centre);
  Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(ClickSource()->isPlaying());
}

}  // namespace
