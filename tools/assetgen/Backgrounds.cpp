// Layers are painted as functions of x that repeat over the image's width (whole numbers of
// waves, shapes drawn again one width to each side), so a layer drawn twice side by side shows
// no seam.
#include "assetgen/Backgrounds.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "assetgen/Canvas.h"
#include "assetgen/Output.h"
#include "assetgen/Random.h"
#include "assetgen/Shapes.h"

namespace assetgen {
namespace {

// Paints four side-scrolling layers (clouds, two hill ranges, ground), a sky image and a sheet of
// title letters, and writes them as PNG files under Sprites/Gallery. GenerateBackgrounds hands a
// painter to Make, which creates a blank canvas, lets the painter fill it and saves it. The
// painters colour each pixel from a function of its position. Where pieces are scattered at random
// they are first placed in a list by a fixed-seed generator, so the order of the draws is part of
// the result. The letters take another path: WriteGlyphs strokes them into cells and also writes a
// text file with their rectangles.
constexpr int kWidth = 1080;  // one screen of the portrait field at 100 pixels per unit

// A ridge line: the height above the image's bottom at x, a sum of waves that repeat over W.
struct Ridge {
  float base;
  std::vector<std::array<float, 3>> waves;  // {whole waves across the width, amplitude, phase}
  // Sums the waves at x. A wave count must be whole for the layer to tile: with 2 waves the angle
  // grows by exactly two full turns from x = 0 to x = 1080, so both edges have the same height. A
  // count of 2.5 would leave a step at the seam.
  float At(float x) const {
    float y = base;
    for (const auto& w : waves) y += w[1] * std::sin(2 * kPi * w[0] * x / kWidth + w[2]);
    return y;
  }
};

// Pixel rows count down from the top; ridges are measured up from the bottom.
float Above(const Canvas& c, Vec2 p, const Ridge& r) { return (static_cast<float>(c.height()) - p.y) - r.At(p.x); }

// The gradient has two parts that meet at 55% of the height, where both give the middle colour.
// For a height of 480 that is row 264. The glow weight is squared so that it fades gently: 45
// pixels from the sun it is 0.5, which mixes in 0.25 * 0.75 = 0.19 of the pale yellow.
void PaintSky(Canvas& c) {
  const Color top = Rgb(58, 104, 196), middle = Rgb(126, 176, 232), low = Rgb(252, 214, 170);
  const float h = static_cast<float>(c.height());
  const Vec2 sun{190, 150};
  c.Paint([=](Vec2 p) {
    const float t = p.y / h;
    Color col = t < 0.55f ? Mix(top, middle, t / 0.55f) : Mix(middle, low, (t - 0.55f) / 0.45f);
    const float d = Length(p - sun);
    const float glow = std::clamp(1.0f - d / 90.0f, 0.0f, 1.0f);
    col = Mix(col, Rgb(255, 244, 206), glow * glow * 0.75f);
    // The sun's disc reaches full strength one pixel inside its radius of 20, which leaves a soft
    // edge instead of a jagged one.
    if (d < 20) col = Mix(col, Rgb(255, 250, 228), std::clamp(20 - d, 0.0f, 1.0f));
    return col;
  });
}

void PaintClouds(Canvas& c) {
  struct Puff {
    Vec2 at;
    float rx, ry;
  };
  std::vector<Puff> puffs;
  // Positions and sizes come from one sequence of draws, so adding, removing or reordering a draw
  // changes the clouds that follow it.
  Lcg rng(5150u);
  for (int cloud = 0; cloud < 6; ++cloud) {
    // Each cloud stays in its own sixth of the width, 180 pixels, which spreads them out. Cloud 2,
    // for example, starts from an x between 2.1 * 180 = 378 and 2.7 * 180 = 486.
    const float x = kWidth * (static_cast<float>(cloud) + rng.Range(0.1f, 0.7f)) / 6;
    const float y = rng.Range(120, static_cast<float>(c.height()) - 120);
    const float scale = rng.Range(0.7f, 1.25f);
    for (int k = 0; k < 5; ++k) {
      const float dx = (static_cast<float>(k) - 2) * 42 * scale;
      const float rx = rng.Range(46, 70) * scale;
      const float ry = rng.Range(30, 48) * scale * (k == 2 ? 1.4f : 1.0f);
      // A puff that crosses one side must come in again at the other. One at x = 1070 also gets a
      // copy at -10, whose right half fills the left edge of the image.
      for (int copy = -1; copy <= 1; ++copy) puffs.push_back({{x + dx + static_cast<float>(copy * kWidth), y}, rx, ry});
    }
  }
  // The puffs are merged by taking the smallest distance, and the nearest puff also supplies the
  // shade. Blending them one by one would let the overlaps show through, because the clouds are
  // slightly transparent.
  c.Paint([&](Vec2 p) {
    float best = 1e9f, shade = 0;
    for (const Puff& q : puffs) {
      const float d = Ellipse(p, q.at, q.rx, q.ry);
      if (d < best) {
        best = d;
        shade = std::clamp((p.y - q.at.y) / q.ry, 0.0f, 1.0f);  // the lower half in shadow
      }
    }
    const float coverage = std::clamp(0.5f - best, 0.0f, 1.0f);
    // Zero alpha makes Blend return without touching the pixel, so the area between clouds stays
    // transparent for the layers behind.
    if (coverage <= 0) return Color{1, 1, 1, 0};
    return WithAlpha(Mix(Rgb(255, 255, 255), Rgb(206, 218, 238), shade), 0.92f * coverage);
  });
}

// A hill layer: ground below a ridge, lighter at the crest, with round trees along it.
void PaintHills(Canvas& c, const Ridge& ridge, Color crest, Color body, Color tree, int trees, uint32_t seed) {
  const float h = static_cast<float>(c.height());
  struct Tree {
    Vec2 at;
    float r;
  };
  std::vector<Tree> crowns;
  Lcg rng(seed);
  for (int i = 0; i < trees; ++i) {
    const float x = rng.Range(0, kWidth);
    const float r = rng.Range(16, 30);
    for (int copy = -1; copy <= 1; ++copy) {
      const float cx = x + static_cast<float>(copy * kWidth);
      // The centre sits a quarter radius above the ridge, so the lower part of the crown sinks
      // into the hill. The height is taken at x for the three copies, which keeps them identical
      // across the seam.
      crowns.push_back({{cx, h - ridge.At(x) - r * 0.25f}, r});
    }
  }
  c.Paint([&](Vec2 p) {
    const float above = Above(c, p, ridge);  // > 0 above the ridge
    float d = above;
    for (const Tree& t : crowns) d = std::min(d, Circle(p, t.at, t.r));
    const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
    if (coverage <= 0) return Color{1, 1, 1, 0};
    // A crown's colour wins where the crown is nearer than the ground, and no deeper than 2 pixels
    // below the ridge. With r = 20 the circle reaches 15 pixels below the ridge, and that part
    // takes the hill's colour, as if the tree stood behind the crest. With no trees d equals
    // above, so this is false everywhere.
    const bool isTree = above > -2 && d < above;
    // Ground darkens from crest to body colour over the first 160 pixels below the ridge: 80
    // pixels down it is an even mix.
    const float depth = std::clamp(-above / 160.0f, 0.0f, 1.0f);
    const Color col = isTree ? tree : Mix(crest, body, depth);
    return WithAlpha(col, coverage);
  });
}

void PaintGround(Canvas& c) {
  const float h = static_cast<float>(c.height());
  // At a height of 360 the surface averages 320 pixels above the bottom and moves by at most 9
  // either way, so its lowest point is at row 49.
  const Ridge grass{h - 40, {{8, 6, 0.3f}, {21, 3, 1.1f}}};
  Lcg rng(9001u);
  struct Stone {
    Vec2 at;
    float rx, ry;
  };
  std::vector<Stone> stones;
  for (int i = 0; i < 14; ++i) {
    // Rows start at 90 to keep stones out of the grass: the soil begins at row 75 at the latest,
    // and the largest stone, 13.2 pixels tall above its centre, reaches up to 76.8.
    const float x = rng.Range(0, kWidth), y = rng.Range(90, h - 30), rx = rng.Range(10, 22);
    for (int copy = -1; copy <= 1; ++copy) stones.push_back({{x + static_cast<float>(copy * kWidth), y}, rx, rx * 0.6f});
  }
  c.Paint([&](Vec2 p) {
    const float above = Above(c, p, grass);
    const float coverage = std::clamp(0.5f - above, 0.0f, 1.0f);
    if (coverage <= 0) return Color{1, 1, 1, 0};
    Color col;
    if (above > -26) {
      // Grass, with blades: a fine wave that repeats over the width.
      const float blades = 0.5f + 0.5f * std::sin(2 * kPi * 90 * p.x / kWidth);
      // The blade pattern has full strength at the surface and fades out 26 pixels down, where the
      // soil takes over. Ninety waves over 1080 pixels give a blade every 12 pixels.
      col = Mix(Rgb(104, 176, 62), Rgb(82, 150, 48), blades * std::clamp((above + 26) / 26, 0.0f, 1.0f));
    } else {
      const float t = std::clamp((-above - 26) / (h - 60), 0.0f, 1.0f);
      col = Mix(Rgb(150, 104, 62), Rgb(104, 68, 40), t);
      for (const Stone& s : stones)
        if (Ellipse(p, s.at, s.rx, s.ry) < 0) col = Rgb(170, 160, 150);
    }
    return WithAlpha(col, coverage);
  });
}

// Title letters as strokes on a 4 x 6 grid, y up.
using Stroke = std::vector<Vec2>;
// Built on the first call and then shared. The order of the entries decides which cell of the
// sheet a letter gets. Points in a stroke are joined in sequence, and neighbouring points must
// differ, since Capsule divides by the squared length of the segment.
const std::vector<std::pair<char, std::vector<Stroke>>>& Letters() {
  static const std::vector<std::pair<char, std::vector<Stroke>>> letters = {
      {'A', {{{0, 0}, {2, 6}, {4, 0}}, {{1, 3}, {3, 3}}}},
      {'B', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{3, 3}, {4, 2}, {4, 1}, {3, 0}, {0, 0}}}},
      {'C', {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}}}},
      {'D', {{{0, 0}, {0, 6}, {2, 6}, {4, 4}, {4, 2}, {2, 0}, {0, 0}}}},
      {'E', {{{4, 6}, {0, 6}, {0, 0}, {4, 0}}, {{0, 3}, {3, 3}}}},
      {'F', {{{4, 6}, {0, 6}, {0, 0}}, {{0, 3}, {3, 3}}}},
      {'G', {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 3}, {2, 3}}}},
      {'H', {{{0, 0}, {0, 6}}, {{4, 0}, {4, 6}}, {{0, 3}, {4, 3}}}},
      {'I', {{{1, 6}, {3, 6}}, {{2, 6}, {2, 0}}, {{1, 0}, {3, 0}}}},
      {'J', {{{4, 6}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
      {'K', {{{0, 0}, {0, 6}}, {{4, 6}, {0, 2}}, {{1, 3}, {4, 0}}}},
      {'L', {{{0, 6}, {0, 0}, {4, 0}}}},
      {'M', {{{0, 0}, {0, 6}, {2, 3}, {4, 6}, {4, 0}}}},
      {'N', {{{0, 0}, {0, 6}, {4, 0}, {4, 6}}}},
      {'O', {{{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}}}},
      {'P', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}}},
      {'Q', {{{1, 0}, {0, 1}, {0, 5}, {1, 6}, {3, 6}, {4, 5}, {4, 1}, {3, 0}, {1, 0}}, {{2, 2}, {4, 0}}}},
      {'R', {{{0, 0}, {0, 6}, {3, 6}, {4, 5}, {4, 4}, {3, 3}, {0, 3}}, {{2, 3}, {4, 0}}}},
      {'S', {{{4, 5}, {3, 6}, {1, 6}, {0, 5}, {0, 4}, {1, 3}, {3, 3}, {4, 2}, {4, 1}, {3, 0}, {1, 0}, {0, 1}}}},
      {'T', {{{0, 6}, {4, 6}}, {{2, 6}, {2, 0}}}},
      {'U', {{{0, 6}, {0, 1}, {1, 0}, {3, 0}, {4, 1}, {4, 6}}}},
      {'V', {{{0, 6}, {2, 0}, {4, 6}}}},
      {'W', {{{0, 6}, {1, 0}, {2, 4}, {3, 0}, {4, 6}}}},
      {'X', {{{0, 0}, {4, 6}}, {{0, 6}, {4, 0}}}},
      {'Y', {{{0, 6}, {2, 3}, {4, 6}}, {{2, 3}, {2, 0}}}},
      {'Z', {{{0, 6}, {4, 6}}, {{4, 6}, {0, 0}}, {{0, 0}, {4, 0}}}},
  };
  return letters;
}

// Cell sizes must stay multiples of the canvas's 8-pixel tiles. A tile is skipped when its middle
// is far outside the shape, so one that straddled two cells could lose the part belonging to the
// letter. 26 letters need (26 + 7) / 8 = 4 rows.
constexpr int kGlyphW = 64, kGlyphH = 96, kColumns = 8;

void WriteGlyphs(const std::filesystem::path& dir) {
  const auto& letters = Letters();
  const int rows = (static_cast<int>(letters.size()) + kColumns - 1) / kColumns;
  Canvas c(kColumns * kGlyphW, rows * kGlyphH);
  std::string sheet = "{\n  \"pixelsPerUnit\": 100,\n  \"sprites\": [\n";
  for (size_t i = 0; i < letters.size(); ++i) {
    const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
    const float ox = static_cast<float>(col * kGlyphW), oy = static_cast<float>(row * kGlyphH);
    // Grid (0..4, 0..6) into the cell, with a margin for the outline.
    auto at = [&](Vec2 g) { return Vec2{ox + 14 + g.x * 9, oy + 82 - g.y * 11.3f}; };
    const auto& strokes = letters[i].second;
    // Distance to the nearest segment of the letter, each drawn 11 pixels thick with round ends.
    // With the outline added the grid's corners reach from 4 to 60 across the 64-pixel cell.
    auto shape = [&](Vec2 p) {
      float d = 1e9f;
      for (const Stroke& s : strokes)
        for (size_t k = 0; k + 1 < s.size(); ++k) d = std::min(d, Capsule(p, at(s[k]), at(s[k + 1]), 5.5f));
      return d;
    };
    // Everything beyond the cell counts as far outside, which keeps a letter from painting into
    // its neighbours and lets the canvas skip those tiles.
    auto inCell = [&](Vec2 p, float d) {
      return p.x >= ox && p.x < ox + kGlyphW && p.y >= oy && p.y < oy + kGlyphH ? d : 1e9f;
    };
    c.Fill([&](Vec2 p) { return inCell(p, shape(p) - 4.5f); }, Rgb(46, 34, 86));
    c.FillShaded([&](Vec2 p) { return inCell(p, shape(p)); },
                 [&](Vec2 p) { return Mix(Rgb(255, 240, 150), Rgb(255, 170, 60), (p.y - oy) / kGlyphH); });
    // Row 0 is at the top of the image, so with 4 rows its cells start at (4 - 1 - 0) * 96 = 288.
    const int bottom = (rows - 1 - row) * kGlyphH;  // the sheet counts y up from the bottom
    sheet += "    {\"name\": \"" + std::string(1, letters[i].first) + "\", \"rect\": [" + std::to_string(col * kGlyphW) +
             ", " + std::to_string(bottom) + ", " + std::to_string(kGlyphW) + ", " + std::to_string(kGlyphH) + "]}" +
             (i + 1 < letters.size() ? ",\n" : "\n");
  }
  sheet += "  ]\n}\n";
  WritePng(dir / "title_glyphs.png", c);
  WriteFile(dir / "title_glyphs.sheet", std::vector<std::uint8_t>(sheet.begin(), sheet.end()));
}

}  // namespace

void GenerateBackgrounds(const std::filesystem::path& contentDir) {
  const std::filesystem::path dir = contentDir / "Sprites" / "Gallery";
  Make(dir / "sky.png", 270, 480, PaintSky);
  Make(dir / "clouds.png", kWidth, 560, PaintClouds);
  // The ridge peaks at no more than 430 + 70 + 28 + 9 = 537, below the image height of 640. Keep
  // that sum under the height, or the crests are cut flat.
  Make(dir / "hills_far.png", kWidth, 640, [](Canvas& c) {
    PaintHills(c, {430, {{2, 70, 0.4f}, {5, 28, 2.0f}, {11, 9, 0.7f}}}, Rgb(150, 184, 214), Rgb(112, 148, 190),
               Rgb(98, 132, 176), 0, 11u);
  });
  Make(dir / "hills_near.png", kWidth, 560, [](Canvas& c) {
    PaintHills(c, {360, {{3, 60, 1.3f}, {7, 22, 0.2f}}}, Rgb(136, 200, 96), Rgb(74, 142, 70), Rgb(46, 112, 58), 18, 23u);
  });
  Make(dir / "ground.png", kWidth, 360, PaintGround);
  WriteGlyphs(dir);
}

}  // namespace assetgen
