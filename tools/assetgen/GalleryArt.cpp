// Paints the gallery's art. The wheel's sectors are 45 degrees wide with their edges at every
// multiple of 45 degrees from the top, where the wheel popup draws its divider lines for eight
// prizes; the pointer points down onto the wheel's top.
#include "assetgen/GalleryArt.h"

#include <cmath>

#include "assetgen/Canvas.h"
#include "assetgen/Output.h"
#include "assetgen/Shapes.h"

namespace assetgen {
namespace {

void PaintDiamond(Canvas& c) {
  const Color line = Rgb(20, 52, 92);
  const std::vector<Vec2> outline = {{20, 36}, {34, 18}, {62, 18}, {76, 36}, {48, 80}};
  c.FillOutlined([&](Vec2 p) { return Polygon(p, outline); }, Rgb(92, 206, 255), line, 3);
  // Facets: a lighter crown and a bright glint.
  c.Fill([](Vec2 p) { return Polygon(p, {{22, 36}, {35, 20}, {61, 20}, {74, 36}}); }, Rgb(170, 236, 255));
  c.Fill([](Vec2 p) { return Polygon(p, {{36, 36}, {48, 20}, {60, 36}, {48, 76}}); }, Rgb(124, 222, 255));
  c.Fill([](Vec2 p) { return Capsule(p, {34, 27}, {40, 23}, 2.5f); }, WithAlpha(kWhite, 0.9f));
}

void PaintWheel(Canvas& c) {
  const float size = static_cast<float>(c.width());
  const Vec2 centre{size / 2, size / 2};
  const float radius = size / 2 - 6;
  const Color sectors[] = {Rgb(240, 84, 92), Rgb(255, 170, 60), Rgb(250, 214, 70), Rgb(96, 200, 110),
                           Rgb(60, 186, 210), Rgb(70, 124, 230), Rgb(140, 96, 220), Rgb(222, 92, 180)};
  c.FillShaded([&](Vec2 p) { return Circle(p, centre, radius - 18); },
               [&](Vec2 p) {
                 // Degrees clockwise from the top (image rows grow downwards).
                 float a = std::atan2(p.x - centre.x, centre.y - p.y) * 180.0f / kPi;
                 if (a < 0) a += 360;
                 const int sector = static_cast<int>(a / 45.0f) % 8;
                 // A soft shade towards the rim gives the disc some depth.
                 const float t = Length(p - centre) / radius;
                 return Mix(sectors[sector], Rgb(40, 24, 60), 0.25f * t * t);
               });
  c.Fill([&](Vec2 p) { return Ring(Circle(p, centre, radius - 9), 9); }, Rgb(255, 212, 90));
  c.Fill([&](Vec2 p) { return Ring(Circle(p, centre, radius), 2.5f); }, Rgb(120, 72, 10));
  c.FillOutlined([&](Vec2 p) { return Circle(p, centre, size * 0.07f); }, Rgb(255, 212, 90), Rgb(120, 72, 10), 4);
}

void PaintPointer(Canvas& c) {
  c.FillOutlined([](Vec2 p) { return Polygon(p, {{14, 16}, {82, 16}, {48, 84}}); }, Rgb(255, 244, 220), Rgb(120, 72, 10), 5);
}

}  // namespace

void GenerateGalleryArt(const std::filesystem::path& contentDir) {
  const std::filesystem::path dir = contentDir / "Sprites" / "Gallery";
  Make(dir / "diamond.png", 96, 96, PaintDiamond);
  Make(dir / "wheel.png", 640, 640, PaintWheel);
  Make(dir / "pointer.png", 96, 96, PaintPointer);
  Make(dir / "disc.png", 128, 128, [](Canvas& c) { c.Fill([](Vec2 p) { return Circle(p, {64, 64}, 60); }, kWhite); });
}

}  // namespace assetgen
