// Drawing of the progress chart. One routine draws on a Cairo context; the PNG and the SVG are
// two surfaces for it.
#include "apps/balance/Plot.h"

#include <cairo-ft.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "apps/balance/Report.h"
#include "platform/soft/Font.h"

namespace balance {
namespace {

struct Box {
  double x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The chart's two faces, loaded from the font files the game draws with rather than looked up
// through fontconfig: the same files give the same picture on every machine.
struct Fonts {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  ~Fonts() {
    if (regular) cairo_font_face_destroy(regular);
    if (bold) cairo_font_face_destroy(bold);
  }
};
thread_local const Fonts* t_fonts = nullptr;  // the faces of the chart being drawn

cairo_font_face_t* LoadFace(const std::filesystem::path& file, std::string* error) {
  // One library for the process: cairo may keep a face in its caches after the chart is done,
  // and each face is let go through cairo (FT_Done_Face when cairo drops it).
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  FT_Face face = nullptr;
  if (!library || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
    if (error) *error = "cannot load the font " + file.string() + " for the chart";
    return nullptr;
  }
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  static const cairo_user_data_key_t key{};
  if (cairo_font_face_set_user_data(cf, &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cf);
    FT_Done_Face(face);
    if (error) *error = "cannot use the font " + file.string() + " for the chart";
    return nullptr;
  }
  return cf;
}

bool LoadFonts(Fonts& fonts, std::string* error) {
  std::filesystem::path bold = platform::FindFont({}, error);
  if (bold.empty()) return false;
  std::filesystem::path regular = bold.parent_path() / "DejaVuSans.ttf";
  std::error_code ec;
  if (!std::filesystem::exists(regular, ec)) regular = bold;
  fonts.bold = LoadFace(bold, error);
  fonts.regular = fonts.bold ? LoadFace(regular, error) : nullptr;
  return fonts.regular != nullptr;
}

constexpr double kLeft = 90, kRight = 30, kTop = 60, kBottom = 60;

struct Axes {
  double hours, maxLog;
  double X(double seconds) const { return kLeft + (kPlotWidth - kLeft - kRight) * (seconds / 3600 / hours); }
  double Y(double score) const {
    double l = std::log10(std::max(score, 1.0));
    return kPlotHeight - kBottom - (kPlotHeight - kTop - kBottom) * (l / maxLog);
  }
};

void Text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold = false) {
  cairo_set_font_face(cr, bold ? t_fonts->bold : t_fonts->regular);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

double TextWidth(cairo_t* cr, const std::string& s, double size) {
  cairo_set_font_face(cr, t_fonts->regular);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

std::string Power10(int e) {
  static const char* names[] = {"1", "10", "100", "1K", "10K", "100K", "1M", "10M", "100M", "1B", "10B", "100B", "1T"};
  if (e >= 0 && e < 13) return names[e];
  return "1e" + std::to_string(e);
}

void Draw(cairo_t* cr, const Timeline& tl) {
  double maxScore = 10;
  for (const Sample& s : tl.curve) maxScore = std::max(maxScore, s.score);
  for (const Event& e : tl.events)
    if (e.t >= 0) maxScore = std::max(maxScore, std::max(e.amount, e.at.score));
  Axes ax{std::max(tl.gameSeconds, 1.0) / 3600, std::ceil(std::log10(maxScore))};
  const double plotX1 = kPlotWidth - kRight, plotY1 = kPlotHeight - kBottom;

  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);

  // Grid and axes: a line at every power of ten, and at every hour (or tenth of the run).
  cairo_set_line_width(cr, 1);
  for (int e = 0; e <= static_cast<int>(ax.maxLog); ++e) {
    double y = ax.Y(std::pow(10.0, e));
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, kLeft, y);
    cairo_line_to(cr, plotX1, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    std::string label = Power10(e);
    Text(cr, kLeft - 10 - TextWidth(cr, label, 14), y + 5, label, 14);
  }
  double step = ax.hours <= 1.5 ? 0.25 : ax.hours <= 12 ? 1 : std::ceil(ax.hours / 10);
  for (double h = 0; h <= ax.hours + 1e-9; h += step) {
    double x = ax.X(h * 3600);
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, x, kTop);
    cairo_line_to(cr, x, plotY1);
    cairo_stroke(cr);
    char buf[32];
    std::snprintf(buf, sizeof buf, step < 1 ? "%.2f h" : "%.0f h", h);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    Text(cr, x - TextWidth(cr, buf, 14) / 2, plotY1 + 22, buf, 14);
  }
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_set_line_width(cr, 1.5);
  cairo_rectangle(cr, kLeft, kTop, plotX1 - kLeft, plotY1 - kTop);
  cairo_stroke(cr);
  Text(cr, kLeft, 34, "Score held over time (log scale)", 20, true);
  char sub[160];
  std::snprintf(sub, sizeof sub, "strategy %s, %g taps/s%s", StrategyName(tl.config.strategy), tl.config.tapsPerSecond,
                tl.config.boosts ? ", boosts" : "");
  Text(cr, plotX1 - TextWidth(cr, sub, 14), 34, sub, 14);
  Text(cr, (kLeft + plotX1) / 2 - 40, kPlotHeight - 14, "game time", 14);

  // The curve, clipped to the plot.
  cairo_save(cr);
  cairo_rectangle(cr, kLeft, kTop, plotX1 - kLeft, plotY1 - kTop);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.15, 0.35, 0.75);
  cairo_set_line_width(cr, 2);
  for (size_t i = 0; i < tl.curve.size(); ++i) {
    double x = ax.X(tl.curve[i].t), y = ax.Y(tl.curve[i].score);
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);

  // The legend sits at the bottom right, where a rising curve is not.
  const double legendW = 330, legendH = 46;
  const Box legend{plotX1 - legendW - 10, plotY1 - legendH - 10, plotX1 - 10, plotY1 - 10};

  // Marks at the events, labels placed greedily where they overlap nothing placed before (the
  // marks, the legend, earlier labels): the nearest free place beside the mark, further up or
  // down, or a column or more to the right, with a leader line back to the mark.
  std::vector<const Event*> events;
  for (const Event& e : tl.events)
    if (e.t >= 0) events.push_back(&e);
  std::stable_sort(events.begin(), events.end(), [](const Event* a, const Event* b) { return a->t < b->t; });
  std::vector<Box> taken = {legend};
  const double size = 12, lineHeight = 15, column = 170;
  auto markAt = [&](const Event* e) {
    bool skin = e->kind == Event::Kind::Skin;
    return std::pair<double, double>{ax.X(e->t), ax.Y(skin ? e->amount : e->at.score)};
  };
  for (const Event* e : events) {
    auto [mx, my] = markAt(e);
    taken.push_back({mx - 5, my - 5, mx + 5, my + 5});
  }
  struct Place {
    double cost;
    int line, col;
  };
  std::vector<Place> places;
  for (int col = -1; col <= 5; ++col)
    for (int line = -40; line <= 40; ++line)
      places.push_back({std::abs(line) * lineHeight + (col < 0 ? 60 : col * column), line, col});
  std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.cost < b.cost; });
  for (const Event* e : events) {
    bool skin = e->kind == Event::Kind::Skin;
    auto [mx, my] = markAt(e);
    if (skin) {
      cairo_set_source_rgb(cr, 0.55, 0.1, 0.6);
      cairo_arc(cr, mx, my, 5, 0, 2 * M_PI);
      cairo_fill(cr);
    } else {
      cairo_set_source_rgb(cr, 0.9, 0.45, 0.05);
      cairo_move_to(cr, mx, my - 6);
      cairo_line_to(cr, mx + 5.5, my + 4);
      cairo_line_to(cr, mx - 5.5, my + 4);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    std::string label = (skin ? e->name : e->name + " " + Amount(e->amount)) + " " + Clock(e->t);
    double w = TextWidth(cr, label, size);
    Box placed{};
    bool found = false;
    for (const Place& p : places) {
      // Skins look above their mark first, purchases below.
      double x = p.col < 0 ? mx - 9 - w : mx + 9 + p.col * column;
      double y = my - 4 - (skin ? p.line : -p.line) * lineHeight;
      Box b{x - 2, y - size, x + w + 2, y + 4};
      if (b.x0 < kLeft + 2 || b.x1 > plotX1 - 2 || b.y0 < kTop + 2 || b.y1 > plotY1 - 2) continue;
      if (std::none_of(taken.begin(), taken.end(), [&](const Box& t) { return t.Overlaps(b); })) {
        placed = b;
        found = true;
        break;
      }
    }
    if (!found) continue;  // no room left anywhere near: the mark stays, unlabelled
    taken.push_back(placed);
    double ly = (placed.y0 + placed.y1) / 2;
    double lx = placed.x0 > mx ? placed.x0 : placed.x1;
    if (std::fabs(ly - my) > lineHeight * 0.8 || std::fabs(lx - mx) > 20) {
      cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 0.6);
      cairo_set_line_width(cr, 0.8);
      cairo_move_to(cr, mx, my);
      cairo_line_to(cr, lx, ly);
      cairo_stroke(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    cairo_rectangle(cr, placed.x0, placed.y0, placed.x1 - placed.x0, placed.y1 - placed.y0);
    cairo_fill(cr);
    if (skin) cairo_set_source_rgb(cr, 0.45, 0.05, 0.5);
    else cairo_set_source_rgb(cr, 0.6, 0.3, 0.0);
    Text(cr, placed.x0 + 2, placed.y1 - 4, label, size);
  }

  double lx = legend.x0 + 14, ly = legend.y0 + 18;
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_rectangle(cr, legend.x0, legend.y0, legendW, legendH);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, legend.x0, legend.y0, legendW, legendH);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.55, 0.1, 0.6);
  cairo_arc(cr, lx, ly - 4, 5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  Text(cr, lx + 12, ly, "skin threshold reached (score held)", 13);
  cairo_set_source_rgb(cr, 0.9, 0.45, 0.05);
  cairo_move_to(cr, lx, ly + 12);
  cairo_line_to(cr, lx + 5.5, ly + 22);
  cairo_line_to(cr, lx - 5.5, ly + 22);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  Text(cr, lx + 12, ly + 22, "first purchase of a power (price, time)", 13);
}

bool Status(cairo_status_t status, const std::filesystem::path& file, std::string* error) {
  if (status == CAIRO_STATUS_SUCCESS) return true;
  if (error) *error = "cannot write " + file.string() + ": " + cairo_status_to_string(status);
  return false;
}

}  // namespace

bool WritePlot(const Timeline& timeline, const std::filesystem::path& file, std::string* error) {
  Fonts fonts;
  if (!LoadFonts(fonts, error)) return false;
  t_fonts = &fonts;
  struct Reset {
    ~Reset() { t_fonts = nullptr; }
  } reset;
  if (file.extension() == ".svg") {
    cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), kPlotWidth, kPlotHeight);
    cairo_t* cr = cairo_create(surface);
    Draw(cr, timeline);
    cairo_destroy(cr);
    cairo_surface_finish(surface);  // the SVG is written here; a failed write shows in the status
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return Status(status, file, error);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPlotWidth, kPlotHeight);
  cairo_t* cr = cairo_create(surface);
  Draw(cr, timeline);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  return Status(status, file, error);
}

}  // namespace balance
