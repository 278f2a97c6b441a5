// Paints the house ads' art. A full-screen picture is 9:16 (540x960): its scene fills the upper
// half and its lower half is dark and plain, where the game lays the app's name, pitch and call
// to action in text, so they read on it. Icons are rounded squares with the same motif.
#include "assetgen/AdArt.h"

#include <cmath>
#include <functional>
#include <string>

#include "assetgen/Canvas.h"
#include "assetgen/Output.h"
#include "assetgen/Random.h"
#include "assetgen/Shapes.h"

namespace assetgen {
namespace {

// Half of the result is the fill darkened to 30% and half a fixed dark purple, so outlines stay
// related to their fill: trunk brown (128, 84, 44) gives about (31, 21, 27).
Color LineOf(Color c) { return Mix({c.r * 0.3f, c.g * 0.3f, c.b * 0.3f, c.a}, Rgb(24, 16, 40), 0.5f); }

// The scene (upper) part: `scene` paints it; the plain part below `split` goes from `top` to
// `bottom`, with a soft wavy edge.
void Picture(Canvas& c, const std::function<void(Canvas&)>& scene, Color top, Color bottom, float split = 470) {
  // The scene goes first because it may spill below the split: the orchard's hills reach past y
  // 600, and the plain part then covers them.
  scene(c);
  const auto h = static_cast<float>(c.height());
  // Shapes here are signed distances, negative inside, with y growing downwards, so this is
  // negative below the wavy edge. The edge swings 8 pixels either way, from 462 to 478 at the
  // default split, so a scene must be painted down to at least 478 or a gap shows.
  c.FillShaded([=](Vec2 p) { return split + 8 * std::sin(p.x / 23.0f) - p.y; },
               [=](Vec2 p) { return Mix(top, bottom, std::clamp((p.y - split) / (h - split), 0.0f, 1.0f)); });
  // A faint light along the edge, so the two parts meet as one picture.
  c.Fill([=](Vec2 p) { return Ring(split + 8 * std::sin(p.x / 23.0f) - p.y, 2.0f); }, WithAlpha(kWhite, 0.18f));
}

// Rows outside y0 to y1 keep the nearer end colour. The two must differ, since their difference is
// the divisor.
void Vertical(Canvas& c, Color top, Color bottom, float y0, float y1) {
  c.Paint([=](Vec2 p) { return Mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)); });
}

// Squaring k makes the light fade softly: halfway out, a colour of alpha 0.8 is down to 0.2, and
// from `radius` on it is fully transparent.
void Glow(Canvas& c, Vec2 centre, float radius, Color color) {
  c.Paint([=](Vec2 p) {
    const float k = std::clamp(1.0f - Length(p - centre) / radius, 0.0f, 1.0f);
    return WithAlpha(color, color.a * k * k);
  });
}

// ---------------------------------------------------------------- Pocket Orchard

void Tree(Canvas& c, Vec2 at, float r, Lcg& rng) {
  // All parts scale with r, but outline widths are fixed in pixels. The trunk spans 0.35r to 1.75r
  // below `at`, and the crown, painted after it, hides its top.
  const Color trunk = Rgb(128, 84, 44), leaves = Rgb(76, 158, 64);
  c.FillOutlined(
      [=](Vec2 p) {
        return Box(p, at + Vec2{0, r * 1.05f}, {r * 0.16f, r * 0.7f}, 6);
      },
      trunk, LineOf(trunk), 3);
  auto crown = [=](Vec2 p) {
    return Union(Circle(p, at, r), Union(Circle(p, at + Vec2{-r * 0.6f, r * 0.25f}, r * 0.62f),
                                         Circle(p, at + Vec2{r * 0.6f, r * 0.25f}, r * 0.62f)));
  };
  c.FillOutlined(crown, leaves, LineOf(leaves), 3.5f);
  c.Fill(
      [=](Vec2 p) {
        // Adding 6 to the crown's distance shrinks it by 6 pixels, which keeps the highlight off
        // the outline.
        return Intersect(Circle(p, at + Vec2{-r * 0.3f, -r * 0.4f}, r * 0.45f), crown(p) + 6);
      },
      Rgb(120, 196, 92, 0.7f));
  for (int i = 0; i < 6; ++i) {
    // Each fruit takes two draws, x then y. The generator is shared by reference, so changing the
    // count here also moves the fruit of trees painted later.
    const Vec2 f = at + Vec2{rng.Range(-r * 0.9f, r * 0.9f), rng.Range(-r * 0.5f, r * 0.55f)};
    c.FillOutlined([=](Vec2 p) { return Circle(p, f, r * 0.14f); }, Rgb(232, 58, 58), Rgb(110, 20, 24), 2);
    c.Fill([=](Vec2 p) { return Circle(p, f + Vec2{-r * 0.04f, -r * 0.05f}, r * 0.04f); }, WithAlpha(kWhite, 0.8f));
  }
}

void OrchardScene(Canvas& c) {
  Vertical(c, Rgb(120, 196, 246), Rgb(206, 238, 250), 0, 460);
  Glow(c, {430, 160}, 150, Rgb(255, 236, 150, 0.8f));
  c.Fill([](Vec2 p) { return Circle(p, {430, 160}, 52); }, Rgb(255, 218, 84));
  // The returned shape outlives this call's parameters, so it must hold `at` and `k` by value.
  auto cloud = [](Vec2 at, float k) {
    return [=](Vec2 p) {
      return Union(Circle(p, at, 28 * k),
                   Union(Circle(p, at + Vec2{32 * k, 6 * k}, 22 * k), Circle(p, at + Vec2{-30 * k, 8 * k}, 20 * k)));
    };
  };
  c.Fill(cloud({120, 140}, 1.2f), WithAlpha(kWhite, 0.92f));
  c.Fill(cloud({300, 90}, 0.8f), WithAlpha(kWhite, 0.85f));
  c.Fill([](Vec2 p) { return Ellipse(p, {140, 520}, 340, 170); }, Rgb(128, 196, 96));
  c.Fill([](Vec2 p) { return Ellipse(p, {440, 540}, 360, 160); }, Rgb(98, 174, 76));
  // A fixed seed gives the same fruit on each run. The order of the trees matters twice: it
  // decides which draws each gets, and the big middle one, painted last, overlaps its neighbours.
  Lcg rng(515u);
  Tree(c, {130, 330}, 66, rng);
  Tree(c, {440, 345}, 58, rng);
  Tree(c, {290, 290}, 84, rng);
  // A basket of picked fruit in front.
  const Color wicker = Rgb(196, 140, 70);
  c.FillOutlined(
      [](Vec2 p) {
        return Intersect(Ellipse(p, {270, 420}, 70, 50), p.y - 410);
      },
      wicker, LineOf(wicker), 3);
  // The exact comparison of floats works because x comes from the same literals. The fruits at 248
  // and 282 sit 16 pixels higher and, being last, overlap the other three.
  for (float x : {230.0f, 262.0f, 296.0f, 248.0f, 282.0f})
    c.FillOutlined(
        [=](Vec2 p) {
          return Circle(p, {x, x == 248.0f || x == 282.0f ? 388.0f : 404.0f}, 15);
        },
        Rgb(236, 64, 60), Rgb(110, 20, 24), 2);
}

void OrchardIcon(Canvas& c) {
  const Vec2 m{128, 128};
  // The box takes half extents, so it covers 4 to 252 of the 256 pixels and leaves a small margin.
  c.FillShaded(
      [=](Vec2 p) {
        return Box(p, m, {124, 124}, 56);
      },
      [](Vec2 p) { return Mix(Rgb(150, 214, 250), Rgb(120, 196, 100), std::clamp((p.y - 60) / 150, 0.0f, 1.0f)); });
  Lcg rng(77u);
  Tree(c, {128, 108}, 62, rng);
}

// ---------------------------------------------------------------- Comet Dash

void Rocket(Canvas& c, Vec2 at, float k, float degrees) {
  // The sample point is turned back about `at`, so each part below can be described as if the
  // rocket stood upright, nose towards smaller y.
  auto local = [=](Vec2 p) { return Rotate(p, at, -degrees); };
  const Color hull = Rgb(236, 238, 248), fin = Rgb(236, 64, 90), line = Rgb(30, 24, 60);
  // The flames start 50k and 60k below the centre while the hull reaches 86k, so painting the hull
  // later hides their upper ends.
  c.Fill([=](Vec2 p) { return Ellipse(local(p), at + Vec2{0, 110 * k}, 26 * k, 60 * k); }, Rgb(255, 150, 40, 0.9f));
  c.Fill([=](Vec2 p) { return Ellipse(local(p), at + Vec2{0, 96 * k}, 14 * k, 36 * k); }, Rgb(255, 240, 150));
  auto fins = [=](Vec2 q) {
    const Vec2 p = local(q);
    return Union(Polygon(p, {at + Vec2{-30 * k, 30 * k}, at + Vec2{-62 * k, 84 * k}, at + Vec2{-24 * k, 74 * k}}),
                 Polygon(p, {at + Vec2{30 * k, 30 * k}, at + Vec2{62 * k, 84 * k}, at + Vec2{24 * k, 74 * k}}));
  };
  c.FillOutlined(fins, fin, line, 3);
  c.FillOutlined([=](Vec2 p) { return Ellipse(local(p), at, 36 * k, 86 * k); }, hull, line, 3.5f);
  // The nose cap is the hull above at.y - 56k. The + 3 pulls it in from the hull's edge so the
  // outline stays visible.
  c.Fill([=](Vec2 p) { return Intersect(Ellipse(local(p), at, 36 * k, 86 * k) + 3, local(p).y - (at.y - 56 * k)); },
         fin);
  c.FillOutlined([=](Vec2 p) { return Circle(local(p), at + Vec2{0, -14 * k}, 16 * k); }, Rgb(90, 190, 255), line, 3);
}

void CometScene(Canvas& c) {
  Vertical(c, Rgb(18, 16, 58), Rgb(84, 36, 120), 0, 470);
  Lcg rng(4242u);
  for (int i = 0; i < 70; ++i) {
    // A star uses four draws in order: x, y, radius, opacity. Adding or removing one changes all
    // the stars after it.
    const Vec2 s{rng.Range(0, 540), rng.Range(60, 470)};
    const float r = rng.Range(0.8f, 2.6f);
    c.Fill([=](Vec2 p) { return Circle(p, s, r); }, WithAlpha(kWhite, rng.Range(0.5f, 1.0f)));
  }
  Glow(c, {410, 190}, 170, Rgb(255, 120, 160, 0.5f));
  c.FillOutlined([](Vec2 p) { return Circle(p, {410, 190}, 78); }, Rgb(255, 146, 96), Rgb(90, 30, 50), 3);
  c.Fill(
      [](Vec2 p) {
        // The second circle is 4 pixels smaller than the planet's 78, so the light patch cannot
        // touch its rim.
        return Intersect(Circle(p, {392, 168}, 56), Circle(p, {410, 190}, 74));
      },
      Rgb(255, 184, 120, 0.6f));
  c.Fill(
      [](Vec2 p) {
        return Ring(Ellipse(Rotate(p, {410, 190}, 18), {410, 190}, 128, 26), 5);
      },
      Rgb(255, 226, 170, 0.9f));
  // The comet's trail, then the rocket racing it.
  for (int i = 0; i < 5; ++i) {
    // Five translucent streaks end at the comet's centre while narrowing and brightening: t = 0.5
    // starts at y 415 with radius 13 and alpha 0.17. Their overlap makes the trail denser towards
    // the head.
    const float t = static_cast<float>(i) / 4.0f;
    c.Fill(
        [=](Vec2 p) {
          return Capsule(p, {20, 430 - 30 * t}, {200, 250}, 22 - 18 * t);
        },
        Rgb(150, 220, 255, 0.12f + 0.1f * t));
  }
  c.FillOutlined([](Vec2 p) { return Circle(p, {200, 250}, 20); }, Rgb(220, 246, 255), Rgb(90, 170, 230), 4);
  Rocket(c, {180, 360}, 0.9f, 40);
}

void CometIcon(Canvas& c) {
  const Vec2 m{128, 128};
  c.FillShaded(
      [=](Vec2 p) {
        return Box(p, m, {124, 124}, 56);
      },
      [](Vec2 p) { return Mix(Rgb(30, 24, 80), Rgb(110, 40, 140), std::clamp(p.y / 256, 0.0f, 1.0f)); });
  Lcg rng(99u);
  for (int i = 0; i < 16; ++i) {
    // Even a star at (30, 30) lies inside the rounded corner: it is about 42 pixels from the
    // corner's centre (60, 60), whose radius is 56.
    const Vec2 s{rng.Range(30, 226), rng.Range(30, 226)};
    c.Fill([=](Vec2 p) { return Circle(p, s, 2); }, WithAlpha(kWhite, 0.8f));
  }
  Rocket(c, {128, 120}, 0.95f, 40);
}

// ---------------------------------------------------------------- Mochi Merge

void Mochi(Canvas& c, Vec2 at, float r, Color body) {
  const Color line = Rgb(90, 40, 60);
  c.FillOutlined([=](Vec2 p) { return Ellipse(p, at, r * 1.15f, r * 0.9f); }, body, line, 3.5f);
  c.Fill(
      [=](Vec2 p) {
        return Ellipse(p, at + Vec2{-r * 0.35f, -r * 0.45f}, r * 0.35f, r * 0.18f);
      },
      WithAlpha(kWhite, 0.6f));
  // Eyes and cheeks are mirrored by the sign of `side`.
  for (float side : {-1.0f, 1.0f}) {
    c.Fill([=](Vec2 p) { return Circle(p, at + Vec2{side * r * 0.36f, r * 0.02f}, r * 0.1f); }, line);
    c.Fill(
        [=](Vec2 p) {
          return Ellipse(p, at + Vec2{side * r * 0.62f, r * 0.24f}, r * 0.16f, r * 0.09f);
        },
        Rgb(255, 110, 150, 0.55f));
  }
  const Vec2 mouth = at + Vec2{0, r * 0.18f};
  // The second term is negative only below mouth.y, so just the lower half of the ring remains, as
  // a smile.
  c.Fill([=](Vec2 p) { return Intersect(Ring(Circle(p, mouth, r * 0.14f), 2.2f), mouth.y - p.y); }, line);
}

void MochiScene(Canvas& c) {
  Vertical(c, Rgb(255, 214, 228), Rgb(255, 168, 200), 0, 470);
  Lcg rng(808u);
  for (int i = 0; i < 26; ++i) {
    const Vec2 s{rng.Range(0, 540), rng.Range(70, 460)};
    const std::vector<Vec2> star = StarPoints(s, 4, rng.Range(5, 11), 2.5f);
    // `star` is captured by reference and lives only for this iteration, so the shape must not be
    // kept beyond it.
    c.Fill([&](Vec2 p) { return Polygon(p, star); }, WithAlpha(kWhite, 0.85f));
  }
  const Color kinds[] = {Rgb(255, 250, 246), Rgb(255, 176, 200), Rgb(170, 216, 130), Rgb(255, 222, 120),
                         Rgb(196, 170, 240)};
  const Vec2 spots[] = {{110, 200}, {270, 170}, {430, 210}, {180, 340}, {360, 340}};
  // The loop bound, `kinds` and `spots` must agree in length. The second mochi is the large one.
  for (int i = 0; i < 5; ++i) Mochi(c, spots[i], i == 1 ? 74.0f : 58.0f, kinds[i]);
}

void MochiIcon(Canvas& c) {
  const Vec2 m{128, 128};
  c.FillShaded(
      [=](Vec2 p) {
        return Box(p, m, {124, 124}, 56);
      },
      [](Vec2 p) { return Mix(Rgb(255, 206, 224), Rgb(255, 150, 190), std::clamp(p.y / 256, 0.0f, 1.0f)); });
  Mochi(c, {128, 138}, 78, Rgb(255, 250, 246));
}

// ---------------------------------------------------------------- marks

// The "Ad" badge's chip (the game writes "Ad" on it): gold with a dark rim, like a price tag.
void Badge(Canvas& c) {
  const Vec2 m{60, 35};
  // This box reaches 4 pixels further than the gold one painted over it, and that difference is
  // the rim.
  c.Fill([=](Vec2 p) { return Box(p, m, {59, 34}, 16); }, Rgb(120, 70, 0));
  c.FillShaded(
      [=](Vec2 p) {
        return Box(p, m, {55, 30}, 13);
      },
      [](Vec2 p) { return Mix(Rgb(255, 222, 90), Rgb(255, 184, 40), std::clamp((p.y - 6) / 58, 0.0f, 1.0f)); });
}

// The AdChoices logo: a rounded blue arrowhead with an "i" in it.
void AdChoices(Canvas& c) {
  const std::vector<Vec2> arrow = {{14, 10}, {54, 32}, {14, 54}};
  // Subtracting 5 grows the triangle by 5 pixels and rounds its corners; the tip moves from x 54
  // to 59, still inside the 64-pixel canvas.
  c.FillOutlined([&](Vec2 p) { return Polygon(p, arrow) - 5; }, Rgb(0, 174, 226), kWhite, 3);
  c.Fill([](Vec2 p) { return Circle(p, {26, 22}, 4.5f); }, kWhite);
  c.Fill([](Vec2 p) { return Capsule(p, {26, 31}, {26, 43}, 4); }, kWhite);
}

}  // namespace

// The painters use fixed coordinates, so each size below must match its painter: icons are centred
// on (128, 128), the badge on (60, 35). The lambdas bind a scene and its two lower colours into
// the one-argument painter that Make is given.
void GenerateAdArt(const std::filesystem::path& contentDir) {
  const std::filesystem::path ads = contentDir / "Sprites" / "Ads";
  Make(ads / "orchard_icon.png", 256, 256, OrchardIcon);
  Make(ads / "orchard_picture.png", 540, 960,
       [](Canvas& c) { Picture(c, OrchardScene, Rgb(30, 74, 42), Rgb(12, 34, 22)); });
  Make(ads / "comet_icon.png", 256, 256, CometIcon);
  Make(ads / "comet_picture.png", 540, 960, [](Canvas& c) { Picture(c, CometScene, Rgb(30, 20, 70), Rgb(8, 8, 26)); });
  Make(ads / "mochi_icon.png", 256, 256, MochiIcon);
  Make(ads / "mochi_picture.png", 540, 960,
       [](Canvas& c) { Picture(c, MochiScene, Rgb(110, 34, 80), Rgb(46, 14, 38)); });
  Make(ads / "badge.png", 120, 70, Badge);
  Make(ads / "adchoices.png", 64, 64, AdChoices);
}

}  // namespace assetgen
