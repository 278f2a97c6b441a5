// Paints the game's sprites: the tapped character in every skin and pose, the two backgrounds,
// the hit burst, the power icons and the UI pieces. Everything is built from distance shapes.
#include "assetgen/Sprites.h"

#include <array>
#include <string>

#include "assetgen/Canvas.h"
#include "assetgen/Output.h"
#include "assetgen/Random.h"
#include "assetgen/Shapes.h"

namespace assetgen {
namespace {

// Paints the characters, backgrounds, effects, icons and interface pieces as distance shapes and
// writes each image to its own PNG under Sprites. GenerateSprites runs through the levels, poses
// and tiers and gives Make a painter for each picture, while plain colour blocks come from Solid.
// A painter fills shapes from back to front, so the order of its calls decides what covers what.
// Coordinates are mostly fixed pixel positions that match the canvas sizes chosen in
// GenerateSprites, and the two must change together. Random details use fixed seeds, which makes
// repeated runs draw the same art.
const Color kGold = Rgb(255, 204, 64);

// Scales brightness and leaves alpha alone. A k below 1 darkens.
Color Shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Outlines are a dark, slightly cool version of the fill, which reads better than plain black.
Color LineFor(Color fill) { return Mix(Shade(fill, 0.3f), Rgb(28, 20, 44), 0.5f); }

// Left-right symmetry: a shape described for the right side, painted on both.
template <class Shape>
auto Mirrored(float axis, Shape shape) {
  // Both the axis and the shape are copied into the returned function, so it stays valid after
  // this call, provided the shape holds its own data by value or refers to something that lives
  // longer. With the axis at 128, a pixel at x = 100 is also tested at 156, so the shape runs
  // twice per sample.
  return [axis, shape](Vec2 p) { return Union(shape(p), shape(Vec2{2 * axis - p.x, p.y})); };
}

// ---------------------------------------------------------------------------------------------
// The character

enum class Body { Round, Square, Triangle, Star };
enum class Extra { None, Ears, Horns, Hat, Crown, Halo, Antenna, Spikes, Wings };
// The numeric values matter: GenerateSprites casts 0, 1 and 2 to this type and puts the same
// number in the file name. Reordering the names would swap the pictures.
enum class Pose { Calm, Excited, Frenzy };

struct Skin {
  Body body;
  Extra extra;
};

// One per level: the plain body shapes first, then accessories on top of them.
constexpr std::array<Skin, 12> kSkins = {{
    {Body::Round, Extra::None},
    {Body::Square, Extra::None},
    {Body::Triangle, Extra::None},
    {Body::Star, Extra::None},
    {Body::Round, Extra::Ears},
    {Body::Square, Extra::Horns},
    {Body::Round, Extra::Hat},
    {Body::Round, Extra::Crown},
    {Body::Round, Extra::Halo},
    {Body::Square, Extra::Antenna},
    {Body::Round, Extra::Spikes},
    {Body::Round, Extra::Wings},
}};

// Twelve hues 30 degrees apart, visited in steps of 150 so neighbouring levels never look alike.
Color SkinColor(int level) { return Hsv(static_cast<float>(((level - 1) * 150) % 360), 0.62f, 0.95f); }

// Character coordinates assume a 256 x 256 canvas. The centre lies below the middle to leave room
// for hats, horns and flames, and a round body of radius 70 ends exactly at kGround: 152 + 70 =
// 222.
constexpr Vec2 kCentre{128, 152};
constexpr float kRadius = 70;
constexpr float kGround = 222;  // where the feet stand; squash and stretch keep it fixed

// Flames around the character: a star with uneven tips, pulled upwards.
void PaintAura(Canvas& c, Lcg& rng) {
  const Vec2 centre{128, 140};
  struct Layer {
    float radius;
    Color color;
  };
  // Largest first, so that the smaller, paler flames are painted over the darker ones and leave
  // them visible as outer bands.
  const Layer layers[] = {
      {kRadius + 34, Rgb(255, 72, 30, 0.9f)},
      {kRadius + 20, Rgb(255, 150, 40, 0.95f)},
      {kRadius + 6, Rgb(255, 228, 96)},
  };
  for (const Layer& layer : layers) {
    std::vector<Vec2> points;
    constexpr int kTongues = 13;
    for (int i = 0; i < kTongues * 2; ++i) {
      // Even points are tips and draw a random length, while odd points are valleys and draw
      // nothing, so a layer uses 13 draws. In the outer layer, of radius 104, tips reach 104 to
      // 118 and valleys lie at 84.
      const float r = i % 2 == 0 ? layer.radius + rng.Range(0, 14) : layer.radius - 20;
      Vec2 v = centre + Dir(-90.0f + 180.0f * static_cast<float>(i) / kTongues) * r;
      // Rows grow downwards, so a smaller y is above the centre. The longest possible tip, 118
      // pixels straight up, becomes 129.8 and ends near row 10, still inside the canvas.
      if (v.y < centre.y) v.y = centre.y + (v.y - centre.y) * 1.1f;
      points.push_back(v);
    }
    // Subtracting 4 grows the polygon by 4 pixels and rounds its sharp tips.
    c.Fill([&](Vec2 p) { return Polygon(p, points) - 4; }, layer.color);
  }
}

// Composes one picture from back to front: flames, extras behind the body, feet, arms, body,
// markings, face, headwear and sparkles. The level must be 1 to 12, since it indexes kSkins
// unchecked. It also sets the colour and turns on markings at fixed thresholds, so higher levels
// gather more detail.
void PaintCharacter(Canvas& c, int level, Pose pose) {
  const Skin skin = kSkins[static_cast<std::size_t>(level - 1)];
  const Color body = SkinColor(level);
  const Color line = LineFor(body);
  const float lineWidth = pose == Pose::Frenzy ? 7.0f : 4.0f;
  constexpr float cx = kCentre.x;

  // Filled for the triangle and the star and left empty for the other bodies. Polygon reads the
  // first vertex straight away, so bodyShape must call it for those two bodies alone.
  std::vector<Vec2> outline;
  if (skin.body == Body::Triangle) {
    outline = {{cx, kCentre.y - 78}, {cx - 80, kCentre.y + 56}, {cx + 80, kCentre.y + 56}};
  } else if (skin.body == Body::Star) {
    outline = StarPoints(kCentre, 5, 88, 54);
  }
  // Signed distance to the body in unscaled coordinates, reused below to clip markings to the
  // inside. The amounts subtracted from the polygons round their corners and make them larger by
  // that much.
  auto bodyShape = [&](Vec2 p) {
    switch (skin.body) {
      case Body::Round: return Circle(p, kCentre, kRadius);
      case Body::Square: return Box(p, kCentre, {66, 62}, 24);
      case Body::Triangle: return Polygon(p, outline) - 16;
      case Body::Star: return Polygon(p, outline) - 10;
    }
    return 1.0f;
  };
  // Attachment height for headwear: row 90 for the square and 82 for the round body. The triangle
  // and star have no extras in kSkins, so a skin that gave them one would need its own value here.
  const float headTop = skin.body == Body::Square ? kCentre.y - 62 : kCentre.y - kRadius;
  // Origin of the eyes, cheeks and mouth. The triangle's face moves down to where the body is wide
  // enough to hold it.
  Vec2 face{cx, kCentre.y - 6};
  if (skin.body == Body::Triangle) face.y = kCentre.y + 18;
  if (skin.body == Body::Star) face.y = kCentre.y + 6;
  // How far out the lowered hands reach: a wide-bottomed body needs longer arms to show them.
  const float reach = skin.body == Body::Triangle ? 106 : skin.body == Body::Star ? 100 : 90;

  // The flames come before SetScale, so the stretch of the body does not affect them. Seeding by
  // level gives the levels different flames that still repeat from run to run.
  if (pose == Pose::Frenzy) {
    Lcg rng(static_cast<std::uint32_t>(level) * 7919u);
    PaintAura(c, rng);
  }
  // The fixed row is 236, close to the soles at 234, so the body squashes towards the floor. The
  // top of a round head at row 82 moves to 236 - 154 * 0.88 = 100.5 here, and to 74.3 in the
  // Frenzy pose.
  if (pose == Pose::Excited) c.SetScale({cx, kGround + 14}, {1.12f, 0.88f});
  if (pose == Pose::Frenzy) c.SetScale({cx, kGround + 14}, {0.95f, 1.05f});

  // Gives body parts the same line colour and width. Parts drawn later cover the inner ends of
  // earlier outlines, which makes the limbs look attached.
  auto outlined = [&](auto shape, Color fill) { c.FillOutlined(shape, fill, line, lineWidth); };

  // Behind the body.
  if (skin.extra == Extra::Wings) {
    auto wing = [](Vec2 p) {
      const Vec2 root{cx + 46, kCentre.y - 20};
      const float angles[] = {-50, -22, 6};
      const float lengths[] = {48, 42, 34};
      float d = 1e9f;
      for (int i = 0; i < 3; ++i) {
        // A feather's centre lies three quarters of its half length from the root, so its inner
        // end runs past the root and the three overlap there. For 48 the centre is 36 pixels out
        // and 12 pixels reach back.
        const Vec2 centre = root + Dir(angles[i]) * (lengths[i] * 0.75f);
        // Turning the point by the negative angle turns the feather by the positive one. Angles
        // below zero point upwards on screen.
        d = Union(d, Ellipse(Rotate(p, centre, -angles[i]), centre, lengths[i], 15));
      }
      return d;
    };
    outlined(Mirrored(cx, wing), Rgb(248, 250, 255));
  }
  if (skin.extra == Extra::Spikes) {
    // The valleys lie inside the body's radius of 70, so the body painted later hides them and the
    // tips stand out as separate spikes.
    const std::vector<Vec2> spikes = StarPoints(kCentre, 14, kRadius + 24, kRadius - 6);
    outlined([&](Vec2 p) { return Polygon(p, spikes) - 3; }, Shade(body, 0.72f));
  }
  if (skin.extra == Extra::Ears) {
    // The two base corners are 4 pixels inside the body's edge, so the body covers the joint and
    // no gap appears.
    const std::vector<Vec2> ear = {kCentre + Dir(-78) * (kRadius - 4), kCentre + Dir(-28) * (kRadius - 4),
                                   kCentre + Dir(-54) * (kRadius + 42)};
    const Vec2 middle = (ear[0] + ear[1] + ear[2]) * (1.0f / 3.0f);
    std::vector<Vec2> inner;
    // Shrinks the ear to half size about its centroid for the pink inner part.
    for (Vec2 v : ear) inner.push_back(middle + (v - middle) * 0.5f);
    outlined(Mirrored(cx, [ear](Vec2 p) { return Polygon(p, ear) - 6; }), body);
    c.Fill(Mirrored(cx, [inner](Vec2 p) { return Polygon(p, inner) - 4; }), Rgb(255, 170, 190));
  }
  if (skin.extra == Extra::Horns) {
    std::vector<Vec2> horn;
    // Offsets from the middle of the head top, with negative y upwards. The first two points are 8
    // pixels below the top, where the body hides the base of the horn.
    for (Vec2 v : {Vec2{20, 8}, Vec2{50, 8}, Vec2{62, -18}, Vec2{64, -46}, Vec2{42, -16}}) {
      horn.push_back(Vec2{cx, headTop} + v);
    }
    outlined(Mirrored(cx, [horn](Vec2 p) { return Polygon(p, horn) - 3; }), Rgb(246, 236, 210));
  }
  if (skin.extra == Extra::Antenna) {
    const Vec2 base{cx + 24, headTop + 6}, tip{cx + 42, headTop - 40};
    c.Fill(Mirrored(cx, [=](Vec2 p) { return Capsule(p, base, tip, lineWidth); }), line);
    // Half a turn away from the body's hue so that the tips stand out. Level 10 has a body hue of
    // 1350 % 360 = 270 and a glow hue of 1530 % 360 = 90.
    const Color glow = Hsv(static_cast<float>(((level - 1) * 150 + 180) % 360), 0.45f, 1.0f);
    c.Fill(Mirrored(cx, [=](Vec2 p) { return Circle(p, tip, 19); }), WithAlpha(glow, 0.35f));
    outlined(Mirrored(cx, [=](Vec2 p) { return Circle(p, tip, 11); }), glow);
  }
  // Feet, then arms.
  outlined(Mirrored(cx, [](Vec2 p) { return Ellipse(p, {cx + 30, kGround}, 22, 12); }), Shade(body, 0.8f));
  {
    // Arms hang in the Calm pose, with the hand below the shoulder, and go up in the other two.
    // The reach value affects the lowered arms alone.
    Vec2 shoulder{cx + 56, kCentre.y + 10}, hand{cx + reach, kCentre.y + 44};
    if (pose == Pose::Excited) shoulder = {cx + 50, kCentre.y - 10}, hand = {cx + 96, kCentre.y - 62};
    if (pose == Pose::Frenzy) shoulder = {cx + 50, kCentre.y - 10}, hand = {cx + 98, kCentre.y - 80};
    const float fist = pose == Pose::Frenzy ? 17.0f : 13.0f;
    // Arm and fist are joined into one shape before outlining, since two separate fills would
    // leave a line across the wrist.
    outlined(Mirrored(cx, [=](Vec2 p) { return Union(Capsule(p, shoulder, hand, 13), Circle(p, hand, fist)); }),
             body);
  }

  // The body and what lies on it.
  outlined(bodyShape, body);
  if (level >= 5) {
    // Adding 8 to the body distance shrinks the body by 8 pixels, so the belly patch is clipped
    // before it can reach the outline.
    c.Fill([&](Vec2 p) { return Intersect(Ellipse(p, {cx, kCentre.y + 44}, 40, 24), bodyShape(p) + 8); },
           Mix(body, kWhite, 0.35f));
  }
  if (level >= 7) {
    const Vec2 spot{cx - 34, kCentre.y - 40};
    c.Fill([&](Vec2 p) { return Intersect(Ellipse(Rotate(p, spot, 35), spot, 14, 8), bodyShape(p) + 6); },
           WithAlpha(kWhite, 0.6f));
  }
  // A band centred 7 pixels inside the edge, covering depths of 5.2 to 8.8 pixels, so it follows
  // the body's shape and leaves the outline free.
  if (level >= 11) c.Fill([&](Vec2 p) { return Ring(bodyShape(p) + 7, 1.8f); }, kGold);

  // The face.
  if (level >= 3) {
    c.Fill(Mirrored(cx, [=](Vec2 p) { return Ellipse(p, face + Vec2{40, 14}, 10, 6); }), Rgb(255, 110, 150, 0.55f));
  }
  // A loop instead of Mirrored, because the glints must sit at the upper left of both eyes as if
  // lit from one side. Mirroring would flip one of them.
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 eye = face + Vec2{26 * side, -8};
    if (pose == Pose::Frenzy) {
      const std::vector<Vec2> star = StarPoints(eye, 5, 17, 8);
      c.FillOutlined([&](Vec2 p) { return Polygon(p, star) - 1; }, Rgb(255, 226, 60), line, 3);
      c.Fill([=](Vec2 p) { return Circle(p, eye + Vec2{-3, -3}, 2.5f); }, kWhite);
      // Star eyes have no pupils or brows, so the rest of the loop body is skipped.
      continue;
    }
    const bool excited = pose == Pose::Excited;
    const float white = excited ? 16 : 14, pupil = excited ? 8 : 7;
    const Vec2 look = eye + (excited ? Vec2{0, -3} : Vec2{1, 2});
    c.FillOutlined([=](Vec2 p) { return Circle(p, eye, white); }, kWhite, line, 3);
    c.Fill([=](Vec2 p) { return Circle(p, look, pupil); }, line);
    c.Fill([=](Vec2 p) { return Circle(p, look + Vec2{-2.5f, -2.5f}, 2.5f); }, kWhite);
    if (excited) {
      // Multiplying by side puts the higher end of both brows towards the nose, 4 pixels above the
      // outer end.
      const Vec2 a = eye + Vec2{-10 * side, -31}, b = eye + Vec2{10 * side, -27};
      c.Fill([=](Vec2 p) { return Capsule(p, a, b, 3); }, line);
    }
  }
  const Color mouth = Rgb(120, 26, 44), tongue = Rgb(242, 112, 136);
  if (pose == Pose::Calm) {
    const Vec2 m = face + Vec2{0, 6};
    // The difference m.y - p.y is negative below m, so the intersection keeps the lower half of
    // the ring: a smile. The next line rounds its two cut ends with dots of the same thickness.
    c.Fill([=](Vec2 p) { return Intersect(Ring(Circle(p, m, 12), 2.5f), m.y - p.y); }, line);
    c.Fill(Mirrored(cx, [=](Vec2 p) { return Circle(p, m + Vec2{12, 0}, 2.5f); }), line);
  } else if (pose == Pose::Excited) {
    const Vec2 m = face + Vec2{0, 18};
    auto open = [=](Vec2 p) { return Ellipse(p, m, 20, 15); };
    c.FillOutlined(open, mouth, line, 3);
    // The tongue's circle extends below the mouth, so it is clipped to the opening.
    c.Fill([=](Vec2 p) { return Intersect(Circle(p, m + Vec2{0, 12}, 11), open(p)); }, tongue);
  } else {
    const Vec2 m = face + Vec2{0, 10};
    auto grin = [=](Vec2 p) { return Intersect(Ellipse(p, m, 30, 28), m.y - p.y); };
    c.FillOutlined(grin, mouth, line, 3);
    // Teeth are the top 7 pixels of the grin. They are painted before the tongue, which would
    // cover them if it reached that high.
    c.Fill([=](Vec2 p) { return Intersect(grin(p), p.y - (m.y + 7)); }, kWhite);
    c.Fill([=](Vec2 p) { return Intersect(Circle(p, m + Vec2{0, 28}, 13), grin(p)); }, tongue);
  }

  // In front of the head.
  if (skin.extra == Extra::Hat) {
    const Vec2 pivot{cx, headTop};
    // Evaluating at +12 degrees leans the hat 12 degrees to the left. Its three boxes share the
    // pivot and angle, so they stay aligned.
    auto tilt = [=](Vec2 p) { return Rotate(p, pivot, 12); };
    const Color felt = Rgb(48, 42, 64);
    c.FillOutlined([=](Vec2 p) { return Box(tilt(p), {cx, headTop - 26}, {38, 30}, 6); }, felt, line, lineWidth);
    c.FillOutlined([=](Vec2 p) { return Box(tilt(p), {cx, headTop + 4}, {64, 9}, 5); }, felt, line, lineWidth);
    c.Fill([=](Vec2 p) { return Box(tilt(p), {cx, headTop - 9}, {38, 7}, 0); }, Rgb(226, 60, 80));
  }
  if (skin.extra == Extra::Crown || skin.extra == Extra::Wings) {
    // The top skin wears a smaller crown over its wings.
    const float k = skin.extra == Extra::Wings ? 0.7f : 1.0f;
    // Offsets and jewels scale with k from this base line. At 0.7 the base is 9.8 pixels below the
    // head top and the tallest spike rises 37.8 pixels above the base.
    const float b = headTop + 14 * k;
    std::vector<Vec2> crown;
    for (Vec2 v : {Vec2{-46, 0}, Vec2{-50, -46}, Vec2{-24, -22}, Vec2{0, -54}, Vec2{24, -22}, Vec2{50, -46},
                   Vec2{46, 0}}) {
      crown.push_back(Vec2{cx, b} + v * k);
    }
    c.FillOutlined([&](Vec2 p) { return Polygon(p, crown) - 3; }, kGold, line, lineWidth);
    c.Fill([=](Vec2 p) { return Circle(p, {cx, b - 12 * k}, 7 * k); }, Rgb(230, 50, 70));
    c.Fill(Mirrored(cx, [=](Vec2 p) { return Circle(p, Vec2{cx + 28 * k, b - 10 * k}, 5 * k); }), Rgb(70, 150, 255));
  }
  if (skin.extra == Extra::Halo) {
    auto halo = [=](Vec2 p) { return Ring(Ellipse(p, {cx, headTop - 24}, 46, 13), 5); };
    // A translucent copy grown by 6 pixels goes down first and shows around the solid ring as a
    // glow.
    c.Fill([=](Vec2 p) { return halo(p) - 6; }, WithAlpha(Rgb(255, 240, 150), 0.35f));
    c.FillOutlined(halo, kGold, Rgb(196, 140, 30), 2);
  }
  // The sparkles below use plain canvas positions, so they stay in the same places in the three
  // poses. With the scale still set they would be moved and squashed.
  c.ResetScale();

  if (level >= 9) {
    const Vec2 spots[] = {{30, 56}, {226, 40}, {20, 178}, {238, 150}, {200, 236}};
    for (Vec2 s : spots) {
      const std::vector<Vec2> sparkle = StarPoints(s, 4, 12, 3.5f);
      c.Fill([&](Vec2 p) { return Polygon(p, sparkle); }, Rgb(255, 250, 200));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Backgrounds and effects

void PaintSoftDot(Canvas& c, Vec2 centre, float radius, Color color) {
  // Full strength in the inner half of the radius, then a straight fade to nothing at the rim:
  // with a radius of 20, a pixel 15 from the centre gets half the alpha. The radius must be above
  // zero because it is a divisor. Paint visits the whole canvas for every dot.
  c.Paint([=](Vec2 p) {
    const float edge = std::clamp((radius - Length(p - centre)) / (radius * 0.5f), 0.0f, 1.0f);
    return WithAlpha(color, color.a * edge);
  });
}

void PaintCalmBackground(Canvas& c) {
  const Color top = Rgb(98, 156, 222), middle = Rgb(146, 198, 236), bottom = Rgb(206, 234, 238);
  const auto h = static_cast<float>(c.height());
  c.Paint([=](Vec2 p) {
    const float t = p.y / h;
    return t < 0.5f ? Mix(top, middle, t * 2) : Mix(middle, bottom, t * 2 - 1);
  });
  Lcg rng(20240611u);
  for (int i = 0; i < 46; ++i) {
    // Braces evaluate their items from left to right, so x is drawn before y on any compiler.
    // Radius and alpha follow in separate steps.
    const Vec2 centre{rng.Range(0, static_cast<float>(c.width())), rng.Range(0, h)};
    const float radius = rng.Range(5, 26);
    PaintSoftDot(c, centre, radius, WithAlpha(kWhite, rng.Range(0.06f, 0.18f)));
  }
}

void PaintBattleBackground(Canvas& c) {
  const Vec2 centre{135, 200};
  const Color core = Rgb(255, 204, 84), hot = Rgb(236, 82, 30), edge = Rgb(112, 10, 20), ray = Rgb(255, 230, 140);
  c.Paint([=](Vec2 p) {
    const Vec2 d = p - centre;
    // The scale of 520 is larger than the image needs: the farthest corner is about 311 pixels
    // away, which gives 0.6, so the picture stays short of the full edge colour. The core blends
    // into the hot colour over the first 182 pixels.
    const float t = std::clamp(Length(d) / 520.0f, 0.0f, 1.0f);
    Color col = t < 0.35f ? Mix(core, hot, t / 0.35f) : Mix(hot, edge, (t - 0.35f) / 0.65f);
    // Sixteen rays, one per wave of the cosine. Subtracting and multiplying before the clamp gives
    // flat-topped rays with short soft sides. The number must be whole, or a break would show to
    // the left of the centre where atan2 jumps from pi to -pi.
    const float rays = std::clamp((std::cos(16.0f * std::atan2(d.y, d.x)) - 0.3f) * 3.0f, 0.0f, 1.0f);
    return Mix(col, ray, rays * 0.32f * (1.0f - t));
  });
  Lcg rng(7771u);
  for (int i = 0; i < 34; ++i) {
    const Vec2 at{rng.Range(0, static_cast<float>(c.width())), rng.Range(0, static_cast<float>(c.height()))};
    // One draw per statement: the order in which a call's arguments are evaluated is up to the
    // compiler (GCC takes them last to first on x86-64, first to last on ARM), so two draws in
    // one call would swap between machines. This is the desktop's order, which made the art.
    const float alpha = rng.Range(0.25f, 0.6f);
    const float radius = rng.Range(2, 7);
    PaintSoftDot(c, at, radius, Rgb(255, 214, 110, alpha));
  }
}

// Warm and outlined in a dark rust, so that it reads on the pale sky as well as on the fire of
// the battle background.
void PaintHitBurst(Canvas& c) {
  const Vec2 m{64, 64};
  const Color rust = Rgb(150, 52, 8);
  // The glow falls to zero 62 pixels from the centre, just inside the 64-pixel half width, so the
  // image border does not cut it off.
  c.Paint([=](Vec2 p) {
    const float k = std::clamp(1.0f - Length(p - m) / 62.0f, 0.0f, 1.0f);
    return Rgb(255, 150, 30, 0.55f * k * k);
  });
  // A wider rust band under the cream one leaves 2 pixels of dark edge on both sides of the ring.
  c.Fill([=](Vec2 p) { return Ring(Circle(p, m, 50), 4.5f); }, WithAlpha(rust, 0.85f));
  c.Fill([=](Vec2 p) { return Ring(Circle(p, m, 50), 2.5f); }, Rgb(255, 248, 220));
  // The turn of 22.5 degrees puts these eight tips on either side of the four long ones painted
  // next, so the tips do not line up.
  const std::vector<Vec2> wide = StarPoints(m, 8, 40, 16, -90.0f + 22.5f);
  c.FillOutlined([&](Vec2 p) { return Polygon(p, wide); }, Rgb(255, 176, 36), rust, 2.5f);
  const std::vector<Vec2> sharp = StarPoints(m, 4, 60, 10);
  c.FillOutlined([&](Vec2 p) { return Polygon(p, sharp); }, Rgb(255, 240, 150), rust, 2.0f);
  c.FillOutlined([=](Vec2 p) { return Circle(p, m, 13); }, kWhite, Rgb(255, 200, 80), 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Icons

// A lightning bolt filling a 96-pixel icon at scale 1.
std::vector<Vec2> BoltPoints(Vec2 centre, float scale) {
  std::vector<Vec2> v;
  for (Vec2 q : {Vec2{6, -42}, Vec2{-26, 6}, Vec2{-4, 6}, Vec2{-14, 42}, Vec2{26, -10}, Vec2{4, -10}, Vec2{26, -42}}) {
    v.push_back(centre + q * scale);
  }
  return v;
}

// Tiers come in three groups of five: the group picks the badge and emblem, the pips count
// the step within the group, and the hue walks round the wheel tier by tier.
void PaintPowerIcon(Canvas& c, int tier) {
  // Tier 8 gives group 7 / 5 = 1 and 7 % 5 + 1 = 3 pips. The tier must be 1 to 15: a higher one
  // gets no emblem, and Polygon cannot take an empty list.
  const int group = (tier - 1) / 5, pips = (tier - 1) % 5 + 1;
  // Fifteen steps of 24 degrees fill the circle once, from 0 to 336, so no two tiers share a hue.
  const Color base = Hsv(static_cast<float>((tier - 1) * 24), 0.7f, 0.92f);
  const Color line = LineFor(base);
  const Vec2 m{48, 48};
  const std::vector<Vec2> hexagon = RegularPolygon(m, 6, 40);
  auto badge = [&](Vec2 p) {
    if (group == 0) return Circle(p, m, 40);
    if (group == 1) return Box(p, m, {39, 39}, 12);
    return Polygon(p, hexagon) - 3;
  };
  c.FillOutlined(badge, base, line, 3);
  c.Fill([&](Vec2 p) { return Intersect(Ellipse(p, m + Vec2{0, -18}, 30, 16), badge(p) + 4); },
         WithAlpha(kWhite, 0.25f));

  const Vec2 g{48, 42};
  std::vector<Vec2> emblem;
  if (group == 0) emblem = BoltPoints(g, 0.46f);
  if (group == 1) emblem = StarPoints(g, 5, 21, 9);
  if (group == 2) emblem = {{g.x - 18, g.y - 6}, {g.x - 9, g.y - 17}, {g.x + 9, g.y - 17}, {g.x + 18, g.y - 6}, {g.x, g.y + 18}};
  c.FillOutlined([&](Vec2 p) { return Polygon(p, emblem) - 1; }, kWhite, line, 2.5f);

  for (int i = 0; i < pips; ++i) {
    // Spaces the pips 12 pixels apart and centres the row on x = 48. Three pips land at 36, 48 and
    // 60.
    const Vec2 at{48 + (static_cast<float>(i) - static_cast<float>(pips - 1) / 2) * 12, 74};
    c.FillOutlined([=](Vec2 p) { return Circle(p, at, 4.5f); }, kWhite, line, 1.5f);
  }
}

void PaintPowerGlyph(Canvas& c) {
  const std::vector<Vec2> bolt = BoltPoints({48, 48}, 1.0f);
  c.FillOutlined([&](Vec2 p) { return Polygon(p, bolt) - 1; }, Rgb(255, 210, 50), Rgb(72, 46, 10), 4);
}

void PaintSkinGlyph(Canvas& c) {
  const Vec2 m{48, 50};
  const Color face = Hsv(300, 0.5f, 0.95f), line = LineFor(face);
  c.FillOutlined([=](Vec2 p) { return Circle(p, m, 36); }, face, line, 4);
  c.Fill(Mirrored(48, [=](Vec2 p) { return Circle(p, m + Vec2{13, -6}, 8); }), kWhite);
  c.Fill(Mirrored(48, [=](Vec2 p) { return Circle(p, m + Vec2{13, -5}, 4); }), line);
  const Vec2 smile = m + Vec2{0, 8};
  c.Fill([=](Vec2 p) { return Intersect(Ring(Circle(p, smile, 11), 2.5f), smile.y - p.y); }, line);
}

void PaintSettingsGlyph(Canvas& c) {
  const Vec2 m{48, 48};
  auto gear = [=](Vec2 p) {
    float d = Circle(p, m, 30);
    // One tooth is described at the top, and the point is turned in steps of 45 degrees to test
    // the other seven.
    for (int k = 0; k < 8; ++k) d = Union(d, Box(Rotate(p, m, -45.0f * static_cast<float>(k)), m + Vec2{0, -34}, {8, 8}, 3));
    // The hole is cut after the teeth are joined. Outlining grows the whole gear, so the hole
    // narrows by the line width and gets a dark rim too.
    return Subtract(d, Circle(p, m, 12));
  };
  c.FillOutlined(gear, Rgb(205, 210, 220), Rgb(45, 50, 65), 3);
}

void PaintVideoGlyph(Canvas& c) {
  const Vec2 m{48, 48};
  c.FillOutlined([=](Vec2 p) { return Box(p, m, {40, 30}, 12); }, Rgb(250, 150, 40), Rgb(80, 40, 12), 3);
  const std::vector<Vec2> play = {{40, 34}, {40, 62}, {63, 48}};
  c.Fill([&](Vec2 p) { return Polygon(p, play) - 2; }, kWhite);
}

// ---------------------------------------------------------------------------------------------
// UI pieces, kept near white or neutral so the game can tint them.

void PaintButton(Canvas& c) {
  const Vec2 m{128, 48};
  c.Fill([=](Vec2 p) { return Box(p, m, {126, 46}, 32); }, Rgb(160, 166, 182));
  const Color top = kWhite, bottom = Rgb(222, 226, 236);
  // The lighter face is 4 pixels smaller on each side than the grey shape beneath, which remains
  // as a rim. It spans rows 6 to 90, the range over which the gradient runs.
  c.FillShaded([=](Vec2 p) { return Box(p, m, {122, 42}, 28); },
               [=](Vec2 p) { return Mix(top, bottom, std::clamp((p.y - 6) / 84.0f, 0.0f, 1.0f)); });
}

void PaintPanel(Canvas& c) {
  const Vec2 m{128, 128};
  auto panel = [=](Vec2 p) { return Box(p, m, {127, 127}, 32); };
  c.Fill(panel, Rgb(16, 20, 32, 0.85f));
  // The rim lies 1 to 4 pixels inside the panel's edge.
  c.Fill([=](Vec2 p) { return Ring(panel(p) + 2.5f, 1.5f); }, Rgb(255, 255, 255, 0.22f));
}

// A bar along a screen edge: square on that edge so nothing shows past it, rounded on the side
// that faces the play area, with the panel's thin light rim there.
void PaintEdgeBar(Canvas& c, bool top) {
  const auto w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  constexpr float kRound = 24;
  // A box that runs well past the screen edge: only its inner corners show as round.
  const Vec2 m{w / 2, top ? h / 2 - kRound : h / 2 + kRound};
  // For a top bar 165 high the box runs from row -48 to 165, so its upper corners fall outside the
  // canvas and the lower two stay round.
  auto bar = [=](Vec2 p) { return Box(p, m, {w / 2, h / 2 + kRound}, kRound); };
  c.Fill(bar, Rgb(16, 20, 32, 0.9f));
  // The second condition drops the rim within 24 pixels of the screen edge. For the top bar it
  // keeps rows below 24, for the bottom bar rows above h - 24.
  c.Fill([=](Vec2 p) { return Intersect(Ring(bar(p) + 2.5f, 1.5f), top ? kRound - p.y : p.y - (h - kRound)); },
         Rgb(255, 255, 255, 0.22f));
}

// A slider's track and fill: a pill, white so the game tints it.
void PaintPill(Canvas& c, Color fill) {
  const auto w = static_cast<float>(c.width()), h = static_cast<float>(c.height());
  // The corner radius equals the half height, which turns the ends into semicircles. The one-pixel
  // inset leaves room for their soft edges.
  c.Fill([=](Vec2 p) { return Box(p, {w / 2, h / 2}, {w / 2 - 1, h / 2 - 1}, h / 2 - 1); }, fill);
}

// The slider's knob: a light disc with a soft rim.
void PaintKnob(Canvas& c) {
  const Vec2 m{48, 48};
  c.Fill([=](Vec2 p) { return Circle(p, m + Vec2{0, 3}, 42); }, Rgb(0, 0, 0, 0.35f));
  c.FillOutlined([=](Vec2 p) { return Circle(p, m, 38); }, kWhite, Rgb(120, 128, 150), 4);
  c.Fill([=](Vec2 p) { return Circle(p, m, 14); }, Rgb(255, 204, 64));
}

// A chevron pointing right; the left one is its mirror image.
void PaintArrow(Canvas& c, bool right) {
  auto chevron = [=](Vec2 p) {
    // Flips the sample point across a 96-pixel icon, so the left arrow matches the right one
    // exactly. Another canvas width would need a different number.
    if (!right) p.x = 96 - p.x;
    return Union(Capsule(p, {34, 20}, {64, 48}, 9), Capsule(p, {64, 48}, {34, 76}, 9));
  };
  c.FillOutlined(chevron, kWhite, Rgb(30, 40, 80, 0.6f), 2);
}

// A padlock: shackle over a body with a keyhole.
void PaintLock(Canvas& c) {
  const Color metal = Rgb(236, 238, 246), line = Rgb(40, 44, 62);
  // The ring is cut off at row 52, and the body painted next starts at row 38, so the cut ends are
  // hidden behind it.
  c.FillOutlined([](Vec2 p) { return Intersect(Ring(Circle(p, {48, 40}, 20), 6), p.y - 52); }, metal, line, 3);
  c.FillOutlined([](Vec2 p) { return Box(p, {48, 62}, {32, 24}, 8); }, Rgb(255, 204, 64), line, 3);
  c.Fill([](Vec2 p) { return Union(Circle(p, {48, 58}, 6), Box(p, {48, 68}, {3, 8}, 2)); }, line);
}

Canvas Solid(int width, int height, Color color) {
  Canvas c(width, height);
  c.Paint([=](Vec2) { return color; });
  return c;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// Writes the full set and replaces files already there. The sizes passed here are the ones the
// painters' fixed coordinates expect, so changing one means changing its painter. Level numbers in
// names are not padded, unlike the tiers: level_1_0.png but power_01.png.
void GenerateSprites(const std::filesystem::path& contentDir) {
  const std::filesystem::path sprites = contentDir / "Sprites";

  for (int level = 1; level <= 12; ++level) {
    for (int pose = 0; pose < 3; ++pose) {
      const std::string name = "level_" + std::to_string(level) + "_" + std::to_string(pose) + ".png";
      // Capturing by reference works because Make runs the painter before it returns, while level
      // and pose still have their current values.
      Make(sprites / "Skins" / name, 256, 256, [&](Canvas& c) { PaintCharacter(c, level, static_cast<Pose>(pose)); });
    }
  }

  Make(sprites / "Backgrounds" / "bg_normal.png", 270, 480, PaintCalmBackground);
  Make(sprites / "Backgrounds" / "bg_battle.png", 270, 480, PaintBattleBackground);
  Make(sprites / "Effects" / "CFXR3.png", 128, 128, PaintHitBurst);

  for (int tier = 1; tier <= 15; ++tier) {
    Make(sprites / "Powers" / ("power_" + TwoDigits(tier) + ".png"), 96, 96, [&](Canvas& c) { PaintPowerIcon(c, tier); });
  }

  const std::filesystem::path ui = sprites / "UI";
  Make(ui / "button.png", 256, 96, PaintButton);
  Make(ui / "panel.png", 256, 256, PaintPanel);
  WritePng(ui / "meter_fill.png", Solid(16, 64, kWhite));
  WritePng(ui / "meter_back.png", Solid(16, 64, Rgb(28, 30, 42)));
  Make(ui / "icon_power.png", 96, 96, PaintPowerGlyph);
  Make(ui / "icon_skin.png", 96, 96, PaintSkinGlyph);
  Make(ui / "icon_settings.png", 96, 96, PaintSettingsGlyph);
  Make(ui / "icon_video.png", 96, 96, PaintVideoGlyph);
  WritePng(ui / "white.png", Solid(4, 4, kWhite));
  Make(ui / "bar_top.png", 540, 165, [](Canvas& c) { PaintEdgeBar(c, true); });
  Make(ui / "bar_bottom.png", 540, 110, [](Canvas& c) { PaintEdgeBar(c, false); });
  Make(ui / "pill.png", 400, 44, [](Canvas& c) { PaintPill(c, kWhite); });
  Make(ui / "knob.png", 96, 96, PaintKnob);
  Make(ui / "icon_next.png", 96, 96, [](Canvas& c) { PaintArrow(c, true); });
  Make(ui / "icon_previous.png", 96, 96, [](Canvas& c) { PaintArrow(c, false); });
  Make(ui / "icon_lock.png", 96, 96, PaintLock);
}

}  // namespace assetgen
