// Sprites drawn as generated meshes: a sprite's own outline, the two-quad wrap of a rectangle at
// scroll fractions, glyph texts, and the content checks that catch sprites these cannot draw.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/Content.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "kav/KAVSpriteMeshOffset.h"
#include "kav/RegisterKav.h"
#include "kav/SpriteMeshCommon.h"
#include "kav/YMOSpriteMesh.h"
#include "kav/YMOSpriteMeshOffset.h"
#include "kav/YMOTextMesh.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A PNG that says it is w x h: all the resources read of a sprite's file.
std::string PngHeader(uint32_t w, uint32_t h) {
  // The length is given because the literal holds zero bytes: built from the bare literal, the
  // string would stop at the first of them. The sixteen bytes are the eight of the PNG signature,
  // the four of the chunk length (13) and the four letters of the chunk type.
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width goes first, then height, each with its highest byte first as PNG stores numbers: 200
  // becomes 00 00 00 C8.
  for (uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
  // The result is 24 bytes long and stops right after the height, so nothing that decodes pixels
  // can use such a file.
  return s;
}

class SpriteMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKavComponents();
    // The process id and the test's name together keep test processes that run side by side from
    // sharing, or deleting, each other's content.
    dir = fs::temp_directory_path() / ("tapfield-meshes-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "Sprites");
    fs::create_directories(dir / "Scenes");
    Write("Sprites/wide.png", PngHeader(200, 100));
    Write("Sprites/sheet.png", PngHeader(256, 128));
    // Rectangles and outlines are in pixels, and 100 of them make a unit, so A is 0.5 x 0.5 units
    // and B 0.5 x 0.6. The gem's fifth outline point, (50, 30), lies in the middle of its
    // rectangle, and its four triangles fan out around that point.
    Write("Sprites/sheet.sheet", R"({"pixelsPerUnit": 100, "sprites": [
      {"name": "A", "rect": [0, 0, 50, 50]},
      {"name": "B", "rect": [50, 0, 50, 60], "pivot": [0, 0]},
      {"name": "gem", "rect": [128, 64, 100, 60], "outline": [[50, 60], [100, 30], [50, 0], [0, 30], [50, 30]],
       "triangles": [0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4]}]})");
    WorldConfig config{&prefs};
    config.contentDir = dir;
    world = std::make_unique<World>(config);
  }
  void TearDown() override {
    // The world goes before the directory its content is loaded from.
    world.reset();
    fs::remove_all(dir);
  }
  // The temporary stream is closed at the end of the statement, so the whole text is in the file
  // when Write returns and can be loaded at once. The parent directory must exist already; a file
  // that cannot be opened raises nothing here.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  // Loads a sprite by address and fails the test with the loader's reason if there is none. It
  // uses EXPECT because gtest's ASSERT macros need a function returning void; after a failure the
  // caller goes on with a null pointer.
  const Sprite* S(const std::string& address) {
    std::string why;
    const Sprite* s = world->resources().LoadSprite(address, &why);
    EXPECT_TRUE(s) << why;
    return s;
  }
  // Loads a scene of one object holding `components`; returns the errors.
  std::vector<std::string> LoadWith(const std::string& components) {
    // The text lands between the brackets of the component list, so several components can be
    // passed, separated by commas. Each call overwrites the same scene file.
    Write("Scenes/S.json", R"({"objects": [{"name": "A", "components": [)" + components + "]}]}");
    std::vector<std::string> errors;
    world->LoadScene("S", &errors);
    return errors;
  }

  fs::path dir;
  MemoryPreferenceStore prefs;
  // Declared after prefs, whose address the world's configuration holds, so the store is still
  // there whenever the world is destroyed.
  std::unique_ptr<World> world;
};

TEST_F(SpriteMeshTest, ASpriteMeshTakesTheSpritesOutlineTrianglesAndTextureCoordinates) {
  // The new object is active, so the component has built its mesh by the time AddComponent
  // returns; the checks below need no frame run.
  auto* m = world->CreateGameObject("gem")->AddComponent<YMOSpriteMesh>();
  // No sprite: the unit quad, no texture coordinates, no material.
  ASSERT_TRUE(m->mesh);
  EXPECT_EQ(m->mesh->vertices, sprite_mesh::kUnitQuad);
  EXPECT_EQ(m->mesh->triangles, sprite_mesh::kQuadTriangles);
  EXPECT_TRUE(m->mesh->uv.empty());
  EXPECT_EQ(m->meshRenderer->sharedMaterial, nullptr);
  EXPECT_EQ(m->gameObject()->GetComponent<MeshFilter>()->mesh, m->mesh);

  const Sprite* gem = S("Sprites/sheet#gem");
  m->Display(gem);
  // Outline pixels of the 100 x 60 rectangle around its centre, at 100 pixels per unit.
  const std::vector<Vec3> vertices{{0, 0.3f, 0}, {0.5f, 0, 0}, {0, -0.3f, 0}, {-0.5f, 0, 0}, {0, 0, 0}};
  ASSERT_EQ(m->mesh->vertices.size(), 5u);
  // Traced for the first point: (50, 60) less the centre (50, 30) is (0, 30) pixels, and at 100
  // pixels per unit that gives (0, 0.3).
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(m->mesh->vertices[i].x, vertices[i].x, 1e-6) << i;
    EXPECT_NEAR(m->mesh->vertices[i].y, vertices[i].y, 1e-6) << i;
  }
  // The sheet's own triangle list comes through unchanged, in its order.
  EXPECT_EQ(m->mesh->triangles, (std::vector<int32_t>{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4}));
  // Texture coordinates across the whole 256 x 128 image: the rectangle starts at (128, 64).
  ASSERT_EQ(m->mesh->uv.size(), 5u);
  // Outline points are relative to the rectangle, so its corner is added before dividing by the
  // image size: (128 + 50) / 256 across and (64 + 60) / 128 up. Point 3, (0, 30), gives 128 / 256
  // and 94 / 128 in the same way.
  EXPECT_NEAR(m->mesh->uv[0].x, 178.0f / 256, 1e-6);
  EXPECT_NEAR(m->mesh->uv[0].y, 124.0f / 128, 1e-6);
  EXPECT_NEAR(m->mesh->uv[3].x, 128.0f / 256, 1e-6);
  EXPECT_NEAR(m->mesh->uv[3].y, 94.0f / 128, 1e-6);
  EXPECT_EQ(m->meshRenderer->texture, gem);
}

TEST_F(SpriteMeshTest, TheOffsetMeshSplitsTheRectangleAtTheFractionalPartOfItsOffset) {
  // Both components are driven through their common base and must give the same geometry. The cast
  // gives the two branches of the conditional one pointer type.
  for (bool kav : {false, true}) {
    GameObject* go = world->CreateGameObject("layer");
    SpriteMeshOffset* m = kav ? static_cast<SpriteMeshOffset*>(go->AddComponent<KAVSpriteMeshOffset>())
                              : go->AddComponent<YMOSpriteMeshOffset>();
    go->transform()->SetLocalScale({3, 1, 1});
    const Sprite* wide = S("Sprites/wide");  // 2 x 1 units: x from -1 to 1
    struct Case {
      // The expected fraction is the offset less its whole part, cut towards zero: 2.25 leaves
      // 0.25, while -0.25 stays -0.25 and does not become 0.75.
      float offset, fraction;
    } cases[] = {{0, 0}, {0.25f, 0.25f}, {1, 0}, {2.25f, 0.25f}, {-0.25f, -0.25f}};
    // One component is redrawn for every offset, so each Display has to replace the geometry of
    // the one before; eight vertices remain, never sixteen.
    for (const Case& c : cases) {
      m->MeshOffsetY = c.offset;
      m->Display(wide);
      const Mesh& mesh = *m->mesh;
      // The sprite is 2 units wide and ends at x = 1. A fraction of 0.25 puts the split at 0.5, so
      // the left quad covers -1 to 0.5 and the right one 0.5 to 1. At 0 the right quad has no
      // width, and at -0.25 the split lies at 1.5, past the sprite's edge.
      const float split = 1 - 2 * c.fraction;
      SCOPED_TRACE(std::string(kav ? "KAV " : "YMO ") + "offset " + std::to_string(c.offset));
      ASSERT_EQ(mesh.vertices.size(), 8u);
      // Each quad lists its corners as upper left, upper right, lower left, lower right; the
      // positions, texture coordinates and triangle indices below all rely on that order.
      const float xs[8] = {-1, split, -1, split, split, 1, split, 1};
      const float ys[8] = {0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f};
      for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(mesh.vertices[static_cast<size_t>(i)].x, xs[i], 1e-6) << "vertex " << i;
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(i)].y, ys[i]) << "vertex " << i;
      }
      // The left quad shows the sprite from the fraction to its right edge, the right quad the rest.
      const float us[8] = {c.fraction, 1, c.fraction, 1, 0, c.fraction, 0, c.fraction};
      const float vs[8] = {1, 1, 0, 0, 1, 1, 0, 0};
      for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(mesh.uv[static_cast<size_t>(i)].x, us[i], 1e-6) << "uv " << i;
        EXPECT_EQ(mesh.uv[static_cast<size_t>(i)].y, vs[i]) << "uv " << i;
      }
      EXPECT_EQ(mesh.triangles, (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
      // The size does not depend on the offset: 2 units x scale 3 = 6 in every case.
      EXPECT_FLOAT_EQ(m->size, 6) << "the sprite's width times the local scale";
    }
    // On the unit quad the world width is the world scale alone.
    m->ScaleToFix = true;
    // The unit quad runs from -0.5 to 0.5, so an offset of 0.5 splits it at x = 0, and its size is
    // 1 x 3 whatever the sprite's own width.
    m->MeshOffsetY = 0.5f;
    m->Display(wide);
    EXPECT_FLOAT_EQ(m->size, 3);
    EXPECT_NEAR(m->mesh->vertices[1].x, 0, 1e-6);
    EXPECT_NEAR(m->mesh->vertices[5].x, 0.5f, 1e-6);
  }
}

TEST_F(SpriteMeshTest, ATextMeshCentresItsGlyphsAndLeavesAGapForACharacterWithoutOne) {
  // The glyph table is read once, at the first redraw (the creation step): set before it.
  GameObject* go = world->CreateGameObject("title");
  // While the object is inactive the component's creation step waits; SetActive(true) below runs
  // it, once the glyph table is complete.
  go->SetActive(false);
  auto* t = go->AddComponent<YMOTextMesh>();
  // The two lists belong together by index: the sprite at a position draws the character at the
  // same position.
  t->chars = {"A", "B"};
  t->sprites = {S("Sprites/sheet#A"), S("Sprites/sheet#B")};
  go->SetActive(true);
  // Each character moves the pen by 0.5, so two of them take 1 unit and start at -0.5. A is drawn
  // around its pen position, which puts its left edge at -0.75; B starts exactly at its own.
  t->Display("AB");
  const Mesh& two = *t->mesh;
  ASSERT_EQ(two.vertices.size(), 8u);
  // Glyph A (0.5 x 0.5 about its centre) at pen -0.5, glyph B (pivot at its lower left) at 0.
  EXPECT_NEAR(two.vertices[0].x, -0.75f, 1e-6);
  EXPECT_NEAR(two.vertices[1].x, -0.25f, 1e-6);
  EXPECT_NEAR(two.vertices[4].x, 0, 1e-6);
  EXPECT_NEAR(two.vertices[4].y, 0.6f, 1e-6);
  EXPECT_EQ(two.triangles, (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
  // Vertex 5 is B's upper right corner, at pixel 50 + 50 of the 256 pixel wide sheet.
  EXPECT_NEAR(two.uv[5].x, 100.0f / 256, 1e-6);

  t->Display("A?B");
  const Mesh& gap = *t->mesh;
  // The character without a glyph still takes four vertices, six indices and 0.5 of pen movement.
  // Three characters are 1.5 wide, so the pen starts at -0.75, and B's vertices begin at index 8.
  ASSERT_EQ(gap.vertices.size(), 12u);
  EXPECT_NEAR(gap.vertices[0].x, -0.75f - 0.25f, 1e-6) << "A at -0.75";
  EXPECT_NEAR(gap.vertices[8].x, 0.25f, 1e-6) << "B at 0.25";
  // Six equal indices make two triangles without area.
  for (int k = 6; k < 12; ++k) EXPECT_EQ(gap.triangles[static_cast<size_t>(k)], 0) << "the gap draws nothing";

  t->Display("");
  EXPECT_TRUE(t->mesh->vertices.empty());
  EXPECT_TRUE(t->mesh->triangles.empty());

  // The staged redraw waits 0.1 s, and a later request replaces a pending one.
  t->text = "B";
  // Without an argument, Display draws the text field, and only after the delay, so the mesh stays
  // as empty as the call before left it.
  t->Display();
  world->RunFrame(0.05);
  t->text = "BA";
  t->Display();
  // Now 0.11 s after the first request: had that one survived, the B would be drawn already. The
  // second was made at 0.05 s and is due at 0.15 s, which the next frame passes at 0.16 s.
  world->RunFrame(0.06);
  EXPECT_TRUE(t->mesh->vertices.empty()) << "0.06 s after the last request";
  world->RunFrame(0.05);
  EXPECT_EQ(t->mesh->vertices.size(), 8u);
}

TEST_F(SpriteMeshTest, ContentThatTheMeshesCannotDrawIsReportedWithItsPath) {
  // The sink is declared before the scope that points to it, so logging is handed back before the
  // sink is gone.
  CapturingLogSink log;
  ScopedLogSink scoped(&log);
  struct Case {
    const char* components;
    const char* expected;  // in the first error, or in a warning when `warning`
    bool warning;
  } cases[] = {
      {R"({"type": "KAVSpriteMeshOffset", "sprite": "Sprites/sheet#gem"})",
       "$.objects[0].components[0].sprite: the sprite Sprites/sheet#gem has an outline of 5 points", false},
      {R"({"type": "YMOSpriteMeshOffset"})", "$.objects[0].components[0].sprite: not set", false},
      {R"({"type": "YMOTextMesh", "chars": ["A", "AB", "A"], "sprites": ["Sprites/sheet#A"]})",
       ".chars[1]: \"AB\" is not one character", false},
      {R"({"type": "YMOTextMesh", "chars": ["A"], "sprites": ["Sprites/sheet#gem"]})",
       ".sprites[0]: the glyph sprite Sprites/sheet#gem has 5 outline points", false},
      {R"({"type": "YMOTextMesh", "text": "AB C", "chars": ["A"], "sprites": ["Sprites/sheet#A"]})",
       "$.objects[0].components[0].text: no glyph for \"B\"", true},
      {R"({"type": "YMOSpriteMesh", "sprite": "Sprites/sheet#nothing"})",
       "content/Sprites/sheet.sheet: no sprite named \"nothing\"", false},
      {R"({"type": "YMOSpriteMesh", "sprite": "Sprites/wide#A"})", "no sheet at content/Sprites/wide.sheet", false},
      {R"({"type": "YMOSpriteMesh", "amaterial": "Materials/Odd"})",
       "content/Materials/Odd.mat: $.shine: unknown field", false},
  };
  fs::create_directories(dir / "Materials");
  Write("Materials/Odd.mat", R"({"color": [1, 1, 1, 1], "shine": 2})");
  for (const Case& c : cases) {
    log.Clear();
    std::vector<std::string> errors = LoadWith(c.components);
    std::string seen = errors.empty() ? "" : errors.front();
    if (c.warning) {
      // A warning must not stop the load: the error list stays empty and the text is looked for in
      // the log instead.
      EXPECT_TRUE(errors.empty()) << seen;
      seen.clear();
      for (const auto& line : log.Lines()) seen += line.message + "\n";
    }
    EXPECT_NE(seen.find(c.expected), std::string::npos) << c.components << "\n" << seen;
    // The test's directory is not called content, so the path in a message is the content's own
    // naming and not its place on disk.
    EXPECT_NE(seen.find("content/"), std::string::npos) << "names the file: " << seen;
  }
  // A well-made sheet sprite and glyph table load without a word.
  log.Clear();
  // The text holds a space and the table has no glyph for it, yet nothing is logged: a space needs
  // no glyph.
  EXPECT_TRUE(LoadWith(R"({"type": "KAVSpriteMeshOffset", "sprite": "Sprites/sheet#A"},
                         {"type": "YMOTextMesh", "text": "BA A", "chars": ["A", "B"],
                          "sprites": ["Sprites/sheet#A", "Sprites/sheet#B"]})").empty());
  EXPECT_TRUE(log.Lines().empty());
}

TEST(SpriteMeshUv, PixelsBecomeTextureCoordinates) {
  // Pixel position, pixel size and image size go in; the corners come out as upper left, upper
  // right, lower left, lower right. Here 64 / 256 and 32 / 128 are both 0.25.
  const auto r = sprite_mesh::GetUVRectFromPixels(0, 0, 64, 32, 256, 128);
  EXPECT_EQ(r[0], (Vec2{0, 0.25f}));
  EXPECT_EQ(r[1], (Vec2{0.25f, 0.25f}));
  EXPECT_EQ(r[2], (Vec2{0, 0}));
  EXPECT_EQ(r[3], (Vec2{0.25f, 0}));
  EXPECT_EQ(sprite_mesh::ConverPixelsToUVCoordinates(64, 32, 256, 128), (Vec2{0.25f, 0.25f}));
}

}  // namespace
