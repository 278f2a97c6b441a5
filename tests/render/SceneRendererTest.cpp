// The scene walk behind every frame: what is drawn, in which order, where, how faded, and that
// a steady frame allocates nothing. A recording renderer stands in for the SDL backend.
#include <gtest/gtest.h>

#include <cmath>

#include <deque>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Mesh.h"
#include "engine/SceneRenderer.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"

using namespace engine;

namespace {

// Each call the scene walk makes on the recorder becomes one entry, in call order, so a list of
// entries shows both what was drawn and where the clip changed. A field that a kind of call
// doesn't supply keeps its zero: only texts set size, only meshes set indices, only sprites set
// degrees.
struct Drawn {
  std::string what;  // sprite address, "fill", "text:<text>" or "mesh"
  Rect dest, uv;
  Color color;
  float size = 0;
  int indices = 0;
  float degrees = 0;
};

class RecordingRenderer : public Renderer {
 public:
  // Both lists start empty with each frame, so a test's expectations see the latest Draw() alone.
  // The frame counter is left running, and the clear colour is ignored.
  void BeginFrame(int w, int h, Color) override {
    width = w;
    height = h;
    drawn.clear();
    clips.clear();
  }
  void EndFrame() override { ++frames; }
  // A null sprite is a plain coloured rectangle and is recorded as "fill". The angle is kept apart
  // from dest, which stays the unturned rectangle.
  void DrawSprite(const Sprite* s, const Rect& dest, const Rect& uv, Color c, float degrees, bool) override {
    drawn.push_back({s ? s->address : "fill", dest, uv, c, 0, 0, degrees});
  }
  // Only the first vertex's position and colour are kept, as a box without size, so a mesh must
  // bring at least one vertex. The index count shows how many triangles were handed over: 6
  // indices are two triangles.
  void DrawTriangles(const Sprite* t, std::span<const RenderVertex> v, std::span<const int32_t> idx) override {
    Rect box{v[0].position.x, v[0].position.y, 0, 0};
    drawn.push_back({t ? "mesh:" + t->address : "mesh", box, {}, v[0].color, 0, static_cast<int>(idx.size())});
  }
  void DrawText(std::string_view text, float px, const Rect& box, TextAnchor, Color c, TextFit) override {
    drawn.push_back({"text:" + std::string(text), box, {}, c, px});
  }
  // A clip change goes into both lists: drawn shows when it happened among the draw calls, clips
  // keeps the rectangles by index. Null lifts the clip and is stored as -1 in all four fields,
  // which no real rectangle here has.
  void SetClip(const Rect* clip) override {
    clips.push_back(clip ? *clip : Rect{-1, -1, -1, -1});
    drawn.push_back({clip ? "clip" : "unclip", clip ? *clip : Rect{}, {}, {}});
  }
  std::vector<Rect> clips;

  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (auto& d : drawn) n.push_back(d.what);
    return n;
  }
  // Gives the first match in draw order, or null. The pointer reaches into drawn, so it is good
  // only until the next Draw() clears the list.
  const Drawn* Find(const std::string& what) const {
    for (auto& d : drawn)
      if (d.what == what) return &d;
    return nullptr;
  }
  std::vector<Drawn> drawn;
  int width = 0, height = 0, frames = 0;
};

// Each test adds objects to a world that already has a camera and a root canvas, calls Draw(), and
// checks what the recorder holds. World objects come from Sprited(), UI objects from Box() and
// ImageBox().
class SceneRendererTest : public ::testing::Test {
 protected:
  SceneRendererTest() {
    // These are the sprite names a test can ask for. Each is 100x100, so at 100 px per world unit
    // an unscaled one covers exactly one unit.
    for (const char* name : {"a", "b", "c", "d", "bg", "panel"}) {
      auto& s = sprites.emplace_back();
      s.address = name;
      s.width = 100;
      s.height = 100;
    }
    GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    // The camera stands at z = -10 and looks towards larger z, so an object at z = 5 is farther
    // away than one at z = 0.
    cam->transform()->SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    canvasGo = world.CreateGameObject("Canvas", nullptr, true);
    canvas = canvasGo->AddComponent<Canvas>();
  }
  // An unknown name gives null, which an image draws as a plain fill, so a new name must first
  // join the constructor's list.
  const Sprite* S(const char* name) {
    for (auto& s : sprites)
      if (s.address == name) return &s;
    return nullptr;
  }
  // The object takes its sprite's name. The order comes before the layer in the parameters,
  // although the layer counts first when sorting.
  SpriteRenderer* Sprited(const char* sprite, Vec3 pos, int order = 0, int layer = 0) {
    GameObject* go = world.CreateGameObject(sprite);
    go->transform()->SetPosition(pos);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = S(sprite);
    sr->sortingOrder = order;
    sr->sortingLayerID = layer;
    return sr;
  }
  // A UI box with its lower-left corner at (x, y) in screen pixels of the 1080x1920 screen.
  GameObject* Box(const char* name, Rect r, Transform* parent = nullptr) {
    GameObject* go = world.CreateGameObject(name, parent ? parent : canvasGo->transform(), true);
    RectTransform* rt = go->rectTransform();
    // With both anchors and the pivot at the lower-left corner, the size delta is the size itself
    // and the anchored position is the corner's offset from the parent's corner. Under a parent, r
    // is therefore relative to that parent and not to the screen.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    return go;
  }
  Image* ImageBox(const char* name, const char* sprite, Rect r, Transform* parent = nullptr) {
    auto* img = Box(name, r, parent)->AddComponent<Image>();
    img->sprite = sprite ? S(sprite) : nullptr;
    return img;
  }
  void Draw() {
    // The world runs one frame before it is drawn, so objects a test has just added or changed
    // have been through a frame when the walk sees them.
    world.RunFrame(1.0 / 60);
    scene.Render(world, rec);
  }

  // Members are destroyed in reverse order, so the log, the sprites and the preferences are
  // declared before the world that uses them and outlive it.
  CapturingLogSink log;
  ScopedLogSink scopedLog{&log};
  std::deque<Sprite> sprites;  // stable addresses
  MemoryPreferenceStore prefs;
  World world{WorldConfig{&prefs}};
  GameObject* canvasGo = nullptr;
  Canvas* canvas = nullptr;
  SceneRenderer scene;
  RecordingRenderer rec;
};

TEST_F(SceneRendererTest, WorldSortsByLayerThenOrderThenDistanceThenHierarchyAndCanvasesDrawOver) {
  ImageBox("ui", "panel", {0, 0, 100, 100});
  Sprited("a", {0, 0, 0}, 5);
  Sprited("b", {0, 0, 5}, 5);    // same order, farther: under a
  Sprited("c", {0, 0, 0}, -1);   // lower order: under both
  Sprited("d", {0, 0, 0}, -9, 1);  // higher layer wins over any order
  Sprited("bg", {0, 0, 0}, 5);   // same order and distance as a, later in the hierarchy: over a
  Draw();
  // Order -9 would put d first if the layer did not decide before it. The panel was created before
  // the sprites and still comes last, because canvases draw after the world.
  EXPECT_EQ(rec.Names(), (std::vector<std::string>{"c", "b", "a", "bg", "d", "panel"}));
}

TEST_F(SceneRendererTest, SpritesLandWhereTheCameraSeesThem) {
  // 1920 px show 19.2 units: 100 px per unit; a 100 px sprite at 1 unit right of centre.
  SpriteRenderer* sr = Sprited("a", {1, 0, 0});
  sr->transform()->SetLocalScale({2, 2, 1});
  Draw();
  const Drawn* d = rec.Find("a");
  ASSERT_TRUE(d);
  // The sprite's centre is at 540 + 100 = 640. Scaled by 2 it is 200 px wide, so its left edge is
  // 100 px back, at 540. dest holds the lower-left corner, with y growing upwards.
  EXPECT_NEAR(d->dest.x, 540 + 100 - 100, 1e-3);
  EXPECT_NEAR(d->dest.y, 960 - 100, 1e-3);
  EXPECT_NEAR(d->dest.width, 200, 1e-3);
  EXPECT_NEAR(d->dest.height, 200, 1e-3);
}

TEST_F(SceneRendererTest, CanvasGroupsFadeTheirSubtreeAndNothingIsDrawnOfInactiveOrInvisibleParts) {
  GameObject* panel = Box("panel", {0, 0, 500, 500});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  GameObject* inner = Box("inner", {0, 0, 400, 400}, panel->transform());
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* img = ImageBox("img", "a", {0, 0, 100, 100}, inner->transform());
  img->color = {1, 1, 1, 0.8f};
  ImageBox("hidden", "b", {0, 0, 100, 100}, panel->transform())->gameObject()->SetActive(false);
  // Here the object stays active and only its image is switched off, while "hidden" above is a
  // whole inactive object. Either way nothing may be drawn.
  ImageBox("off", "c", {0, 0, 100, 100}, panel->transform())->SetEnabled(false);
  GameObject* gone = Box("gone", {0, 0, 100, 100});
  // A group at alpha 0 drops its whole subtree: no call is made at all, not even one with a
  // transparent colour.
  gone->AddComponent<CanvasGroup>()->alpha = 0;
  ImageBox("under gone", "d", {0, 0, 100, 100}, gone->transform());
  Draw();
  EXPECT_EQ(rec.Names(), (std::vector<std::string>{"a"}));
  // The alphas multiply down the tree: 0.5 of the panel times 0.5 of the inner group times 0.8 of
  // the image gives 0.2.
  EXPECT_NEAR(rec.drawn[0].color.a, 0.8f * 0.25f, 1e-6);
}

TEST_F(SceneRendererTest, ImagesShowTheirFillAndRawImagesAndTextsTheirRect) {
  Image* meter = ImageBox("meter", "a", {100, 200, 400, 50});
  meter->type = Image::Type::Filled;
  meter->fillAmount = 0.25f;
  ImageBox("plain", nullptr, {0, 0, 10, 10})->color = {1, 0, 0, 1};
  GameObject* raw = Box("raw", {10, 10, 30, 40});
  raw->AddComponent<RawImage>()->texture = S("b");
  GameObject* label = Box("label", {0, 1800, 1080, 120});
  label->transform()->SetLocalScale({1, 0.5f, 1});
  auto* text = label->AddComponent<Text>();
  text->text = "Score";
  text->fontSize = 60;
  // A text without characters must make no draw call, which is why the expected list has no entry
  // for it.
  Box("empty label", {0, 0, 10, 10})->AddComponent<Text>();
  Draw();
  EXPECT_EQ(rec.Names(), (std::vector<std::string>{"a", "fill", "b", "text:Score"}));
  const Drawn* m = rec.Find("a");
  // A quarter of 400 px is 100 px. The uv width is cut to the same quarter, so the picture is
  // cropped and not squeezed into the shorter box.
  EXPECT_NEAR(m->dest.width, 100, 1e-3);
  EXPECT_NEAR(m->uv.width, 0.25f, 1e-6);
  EXPECT_NEAR(rec.Find("b")->dest.height, 40, 1e-3);
  EXPECT_NEAR(rec.Find("text:Score")->size, 30, 1e-3);  // the label's own scale shrinks its glyphs
}

// A wheel of a popup turns with its transform: its image is drawn at its own size, turned about
// its centre, and so is an image on a child turned with it.
TEST_F(SceneRendererTest, TurnedImagesAreDrawnTurnedAboutTheirCentre) {
  Image* wheel = ImageBox("wheel", "c", {300, 500, 400, 400});
  // Moving the pivot to the middle makes (300, 500) the wheel's centre. Its unturned corner is
  // then 200 px left and down from there, at (100, 300).
  wheel->rectTransform()->SetPivot({0.5f, 0.5f});
  wheel->rectTransform()->SetLocalRotation(Quat::FromEulerZ(30));
  Image* bar = ImageBox("bar", "d", {-5, 0, 10, 200}, wheel->transform());
  // Anchored to the wheel's centre with its own pivot still at the corner, the 10 px wide bar
  // starts 5 px to the left, so the middle of its foot is on the wheel's centre.
  bar->rectTransform()->SetAnchorMin({0.5f, 0.5f});
  bar->rectTransform()->SetAnchorMax({0.5f, 0.5f});
  Draw();
  const Drawn* w = rec.Find("c");
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->dest.x, 100, 1e-3);
  EXPECT_NEAR(w->dest.y, 300, 1e-3);
  EXPECT_NEAR(w->dest.width, 400, 1e-3);
  EXPECT_NEAR(w->degrees, 30, 1e-3);
  // The bar stands on the wheel's centre, pointing along the wheel's turned "up".
  const Drawn* b = rec.Find("d");
  ASSERT_NE(b, nullptr);
  EXPECT_NEAR(b->dest.width, 10, 1e-3);
  EXPECT_NEAR(b->dest.height, 200, 1e-3);
  EXPECT_NEAR(b->degrees, 30, 1e-3);
  // The bar's own centre is 100 px along its length. Turned 30 degrees counter-clockwise, that
  // offset is (-50, 86.6), which puts the centre at (250, 586.6).
  EXPECT_NEAR(b->dest.x + 5, 300 - 100 * std::sin(30 * 3.14159265f / 180), 1e-2);
  EXPECT_NEAR(b->dest.y + 100, 500 + 100 * std::cos(30 * 3.14159265f / 180), 1e-2);
}

TEST_F(SceneRendererTest, CanvasScaleFollowsTheScreenAndRootCanvasesDrawByTheirOrder) {
  GameObject* top = world.CreateGameObject("Top", nullptr, true);
  top->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* t = world.CreateGameObject("label", top->transform(), true);
  t->AddComponent<Text>()->text = "over";
  auto* under = Box("label", {0, 0, 100, 100})->AddComponent<Text>();
  under->text = "under";
  under->fontSize = 40;
  // The screen is half the 1080x1920 the boxes are laid out for, so everything on the canvas
  // halves: font size 40 becomes 20 and a width of 100 becomes 50.
  world.application().screenWidth = 540;
  world.application().screenHeight = 960;
  Draw();
  EXPECT_EQ(rec.width, 540);
  EXPECT_EQ(rec.Names(), (std::vector<std::string>{"text:under", "text:over"}));
  EXPECT_NEAR(rec.Find("text:under")->size, 20, 1e-3);
  EXPECT_NEAR(rec.Find("text:under")->dest.width, 50, 1e-3);
}

TEST_F(SceneRendererTest, AMeshDrawsExactlyItsTrianglesAndABrokenOneNothing) {
  GameObject* go = world.CreateGameObject("mesh");
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
  mesh->uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  mesh->triangles = {0, 1, 2, 2, 1, 3, 0};  // a stray index past the last triangle is ignored
  go->AddComponent<MeshFilter>()->mesh = mesh;
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->texture = S("a");
  mr->color = {1, 1, 1, 0.5f};
  Draw();
  ASSERT_EQ(rec.Names(), (std::vector<std::string>{"mesh:a"}));
  EXPECT_EQ(rec.drawn[0].indices, 6);
  EXPECT_NEAR(rec.drawn[0].dest.x, 540 - 100, 1e-3);  // vertex 0 at (-1, 1) world units
  EXPECT_NEAR(rec.drawn[0].dest.y, 960 + 100, 1e-3);
  EXPECT_NEAR(rec.drawn[0].color.a, 0.5f, 1e-6);

  // Index 4 is past the four vertices, 0 to 3, and makes the whole mesh undrawable. The component
  // shares this mesh, so editing it here is enough for the next Draw().
  mesh->triangles = {0, 1, 4};
  Draw();
  EXPECT_TRUE(rec.drawn.empty());
  // The count also shows that the earlier frame, with its stray seventh index, was dropped down to
  // 6 without any warning.
  EXPECT_EQ(log.Lines().size(), 1u) << "one warning, not one per frame";
  Draw();
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SceneRendererTest, MasksClipTheirSubtreeToTheirRectAndNestedMasksToTheOverlap) {
  GameObject* view = Box("view", {100, 100, 400, 300});
  view->AddComponent<RectMask2D>();
  ImageBox("list", "a", {0, 0, 400, 2000}, view->transform());
  GameObject* inner = Box("inner", {300, 0, 400, 200}, view->transform());
  inner->AddComponent<RectMask2D>();
  ImageBox("row", "b", {0, 0, 50, 50}, inner->transform());
  ImageBox("after", "c", {0, 0, 10, 10});
  Draw();
  // The third "clip" puts the outer mask's rectangle back when the inner subtree ends. Without it,
  // later children of the outer mask would be cut to the inner one. "unclip" must come before c,
  // which is outside both masks.
  EXPECT_EQ(rec.Names(), (std::vector<std::string>{"clip", "a", "clip", "b", "clip", "unclip", "c"}));
  ASSERT_GE(rec.clips.size(), 3u);
  EXPECT_NEAR(rec.clips[0].width, 400, 1e-3);
  EXPECT_NEAR(rec.clips[1].x, 400, 1e-3) << "the inner mask starts 300 into the outer one";
  // The outer mask spans x 100 to 500 and the inner one 400 to 800, so the overlap is 400 to 500.
  EXPECT_NEAR(rec.clips[1].width, 100, 1e-3) << "and is cut to the outer one's right edge";
}

}  // namespace

TEST_F(SceneRendererTest, AButtonThatCannotBePressedIsDrawnGreyedWithItsLabel) {
  Image* on = ImageBox("on", "a", {0, 0, 200, 100});
  on->gameObject()->AddComponent<Button>();
  Image* off = ImageBox("off", "b", {300, 0, 200, 100});
  off->color = {0.2f, 1, 0.4f, 1};
  off->gameObject()->AddComponent<Button>()->interactable = false;
  GameObject* label = Box("label", {300, 0, 200, 100}, off->transform());
  label->AddComponent<Text>()->text = "60";
  GameObject* group = Box("group", {600, 0, 200, 100});
  // The button in this group is itself left interactable. It is the group above it that blocks
  // input, and that alone must grey it.
  group->AddComponent<CanvasGroup>()->interactable = false;
  ImageBox("in group", "c", {0, 0, 200, 100}, group->transform())->gameObject()->AddComponent<Button>();
  Draw();
  ASSERT_EQ(rec.Names(), (std::vector<std::string>{"a", "b", "text:60", "c"}));
  EXPECT_EQ(rec.drawn[0].color.a, 1);
  // The grey multiplies the image's own colour and does not replace it: red 0.2 becomes about
  // 0.157 and green 1 becomes 0.784, so a greyed button keeps its hue.
  EXPECT_NEAR(rec.drawn[1].color.r, 0.2f * 0.784f, 1e-4);
  EXPECT_NEAR(rec.drawn[1].color.g, 0.784f, 1e-4);
  EXPECT_NEAR(rec.drawn[1].color.a, 0.502f, 1e-4);
  EXPECT_NEAR(rec.drawn[2].color.a, 0.502f, 1e-4);  // the price on it greys with it
  EXPECT_NEAR(rec.drawn[2].color.r, 0.784f, 1e-4);
  EXPECT_NEAR(rec.drawn[3].color.a, 0.502f, 1e-4);  // under a group that takes no input
}
