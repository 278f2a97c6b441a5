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

// Turns a finished Timeline into a picture. WritePlot loads the two faces, publishes them through
// the thread-local t_fonts, picks a surface by the file's extension and hands its context to Draw.
// Text and TextWidth read t_fonts, so it has to be set before Draw runs. Draw's order matters
// because later strokes cover earlier ones: background, grid, curve, marks with their labels, then
// the legend. Labels are kept apart by testing boxes against one growing list; boxes that only
// share an edge do not overlap.
struct Box {
  double x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The chart's two faces, loaded from the font files the game draws with rather than looked up
// through fontconfig: the same files give the same picture on every machine.
struct Fonts {
  // Owned references, null until loaded. The destructor drops them, so a copy of this struct would
  // release them twice.
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
  ~Fonts() {
    if (regular) cairo_font_face_destroy(regular);
    if (bold) cairo_font_face_destroy(bold);
  }
};
thread_local const Fonts* t_fonts = nullptr;  // the faces of the chart being drawn

// Returns a reference the caller must destroy, or null with the reason in `*error` when `error` is
// given.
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
  // Cairo identifies user data by the key's address, hence the static. The attached callback ties
  // the FreeType face to the cairo face: cairo does not own a face passed in this way, and freeing
  // it earlier would leave cairo with a dangling pointer.
  static const cairo_user_data_key_t key{};
  if (cairo_font_face_set_user_data(cf, &key, face, [](void* f) { FT_Done_Face(static_cast<FT_Face>(f)); }) !=
      CAIRO_STATUS_SUCCESS) {
    // The callback was not attached, so both faces are released by hand, the cairo face first
    // because it refers to the other.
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
  // The error_code overload keeps a failed lookup from throwing; it then counts as absent and both
  // faces come from the bold file.
  if (!std::filesystem::exists(regular, ec)) regular = bold;
  fonts.bold = LoadFace(bold, error);
  // The regular face is tried only after the bold one loaded, so testing it alone covers both. If
  // it fails, the bold face is still released by the destructor of Fonts.
  fonts.regular = fonts.bold ? LoadFace(regular, error) : nullptr;
  return fonts.regular != nullptr;
}

// Margins in pixels around the plot area, which leaves 1200 - 90 - 30 = 1080 by 700 - 60 - 60 =
// 580.
constexpr double kLeft = 90, kRight = 30, kTop = 60, kBottom = 60;

// Game time along x. A run longer than two hours gives its first half hour a third of the width,
// with a break in the axis where the scale changes: the quick early unlocks and purchases would
// otherwise crowd the left edge of an axis of hours.
struct TimeAxis {
  static constexpr double kEarly = 1800, kEarlyShare = 0.3;
  double x0 = 0, x1 = 0, total = 1;
  bool broken = false;

  static TimeAxis For(double x0, double x1, double seconds) {
    TimeAxis a{x0, x1, std::max(seconds, 1.0), false};
    a.broken = a.total > 2 * 3600;
    return a;
  }
  double BreakX() const { return x0 + (x1 - x0) * kEarlyShare; }
  double X(double s) const {
    if (!broken) return x0 + (x1 - x0) * s / total;
    if (s <= kEarly) return x0 + (BreakX() - x0) * s / kEarly;
    return BreakX() + (x1 - BreakX()) * (s - kEarly) / (total - kEarly);
  }
  // Where the grid lines and their labels go: every 10 minutes of the early part and then whole
  // hours (every N hours on a long run), or quarter hours and hours on one linear scale.
  std::vector<std::pair<double, std::string>> Ticks() const {
    std::vector<std::pair<double, std::string>> ticks;
    char buf[32];
    double hours = total / 3600;
    if (broken) {
      for (int m = 0; m <= 30; m += 10) ticks.push_back({m * 60.0, m == 0 ? "0" : std::to_string(m) + " min"});
      double step = hours <= 12 ? 1 : std::ceil(hours / 10);
      for (double h = step; h <= hours + 1e-9; h += step) {
        std::snprintf(buf, sizeof buf, "%g h", h);
        ticks.push_back({h * 3600, buf});
      }
      return ticks;
    }
    double step = hours <= 1.5 ? 0.25 : hours <= 12 ? 1 : std::ceil(hours / 10);
    for (double h = 0; h <= hours + 1e-9; h += step) {
      std::snprintf(buf, sizeof buf, step < 1 ? "%.2f h" : "%.0f h", h);
      ticks.push_back({h * 3600, buf});
    }
    return ticks;
  }
};

struct Axes {
  TimeAxis time;
  double maxLog;
  double X(double seconds) const { return time.X(seconds); }
  double Y(double score) const {
    double l = std::log10(std::max(score, 1.0));
    return kPlotHeight - kBottom - (kPlotHeight - kTop - kBottom) * (l / maxLog);
  }
};

// Here x is the left end of the text and y its baseline, not its top.
void Text(cairo_t* cr, double x, double y, const std::string& s, double size, bool bold = false) {
  cairo_set_font_face(cr, bold ? t_fonts->bold : t_fonts->regular);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

// Measures with the regular face only, so the result does not fit text drawn bold. It is the
// advance width, which is what right-aligning and centring subtract.
double TextWidth(cairo_t* cr, const std::string& s, double size) {
  cairo_set_font_face(cr, t_fonts->regular);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

// The vertical grid lines of `axis` from y0 to y1, their labels under y1 when `labels`, and the
// break of a broken axis: a dashed line and two strokes across the bottom edge.
void TimeGrid(cairo_t* cr, const TimeAxis& axis, double y0, double y1, bool labels) {
  cairo_set_line_width(cr, 1);
  for (const auto& [s, label] : axis.Ticks()) {
    double x = axis.X(s);
    cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
    cairo_move_to(cr, x, y0);
    cairo_line_to(cr, x, y1);
    cairo_stroke(cr);
    if (!labels) continue;
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    Text(cr, x - TextWidth(cr, label, 14) / 2, y1 + 22, label, 14);
  }
  if (!axis.broken) return;
  double x = axis.BreakX();
  const double dash[] = {4, 4};
  cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
  cairo_set_dash(cr, dash, 2, 0);
  cairo_move_to(cr, x, y0);
  cairo_line_to(cr, x, y1);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_set_line_width(cr, 1.5);
  for (double dx : {-3.0, 3.0}) {
    cairo_move_to(cr, x + dx - 3, y1 + 6);
    cairo_line_to(cr, x + dx + 3, y1 - 6);
    cairo_stroke(cr);
  }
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
  const double plotX1 = kPlotWidth - kRight, plotY1 = kPlotHeight - kBottom;
  Axes ax{TimeAxis::For(kLeft, plotX1, tl.gameSeconds), std::ceil(std::log10(maxScore))};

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
  TimeGrid(cr, ax.time, kTop, plotY1, true);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_set_line_width(cr, 1.5);
  cairo_rectangle(cr, kLeft, kTop, plotX1 - kLeft, plotY1 - kTop);
  cairo_stroke(cr);
  Text(cr, kLeft, 34, "Score held over time (log scale)", 20, true);
  char sub[160];
  std::snprintf(sub, sizeof sub, "strategy %s, %g taps/s%s", StrategyName(tl.config.strategy), tl.config.tapsPerSecond,
                tl.config.boosts ? ", boosts" : "");
  Text(cr, plotX1 - TextWidth(cr, sub, 14), 34, sub, 14);
  const std::string caption = ax.time.broken ? "game time (the first 30 min drawn wider)" : "game time";
  Text(cr, (kLeft + plotX1 - TextWidth(cr, caption, 14)) / 2, kPlotHeight - 14, caption, 14);

  // The curve, clipped to the plot.
  cairo_save(cr);
  cairo_rectangle(cr, kLeft, kTop, plotX1 - kLeft, plotY1 - kTop);
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0.15, 0.35, 0.75);
  cairo_set_line_width(cr, 2);
  for (size_t i = 0; i < tl.curve.size(); ++i) {
    double x = ax.X(tl.curve[i].t), y = ax.Y(tl.curve[i].score);
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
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
    if (skin)
      cairo_set_source_rgb(cr, 0.45, 0.05, 0.5);
    else
      cairo_set_source_rgb(cr, 0.6, 0.3, 0.0);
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

// The comparison: two panels over one time axis, the skins reached (a staircase per player) above
// and the first purchase of each power (a dot per player on the power's row) below. Every label
// sits in a fixed place (the rows' names on the left, the players in one line at the top), so
// none can overlap another.
void DrawCompare(cairo_t* cr, const std::vector<Timeline>& tls) {
  constexpr double left = 200, right = 30, skinTop = 96, skinBottom = 400, powerTop = 460, powerBottom = 850;
  const double x1 = kComparePlotWidth - right;
  double longest = 1;
  for (const Timeline& tl : tls) longest = std::max(longest, tl.gameSeconds);
  const TimeAxis axis = TimeAxis::For(left, x1, longest);
  static const double colors[][3] = {{0.15, 0.35, 0.75}, {0.2, 0.6, 0.3},    {0.9, 0.45, 0.05},
                                     {0.55, 0.1, 0.6},   {0.45, 0.45, 0.45}, {0.8, 0.1, 0.2}};
  auto color = [&](size_t i) {
    const double* c = colors[i % (sizeof colors / sizeof colors[0])];
    cairo_set_source_rgb(cr, c[0], c[1], c[2]);
  };

  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  Text(cr, left, 32, "Skins reached and powers first bought, player by player", 20, true);
  // The players in one line, each a swatch and its label.
  double lx = left;
  for (size_t i = 0; i < tls.size(); ++i) {
    std::string label = PlayerLabel(tls[i].config);
    color(i);
    cairo_rectangle(cr, lx, 52, 22, 5);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Text(cr, lx + 28, 60, label, 14);
    lx += 28 + TextWidth(cr, label, 14) + 30;
  }

  std::vector<const Event*> skins, powers;
  if (!tls.empty())
    for (const Event& e : tls.front().events) (e.kind == Event::Kind::Skin ? skins : powers).push_back(&e);
  // Row centres: the first skin and the cheapest power at the bottom of their panels.
  auto rowY = [](size_t i, size_t n, double top, double bottom) {
    double h = (bottom - top) / static_cast<double>(std::max<size_t>(n, 1));
    return bottom - (static_cast<double>(i) + 0.5) * h;
  };
  auto panel = [&](const std::vector<const Event*>& rows, double top, double bottom, const char* heading) {
    TimeGrid(cr, axis, top, bottom, true);
    cairo_set_line_width(cr, 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      double y = rowY(i, rows.size(), top, bottom);
      cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
      cairo_move_to(cr, left, y);
      cairo_line_to(cr, x1, y);
      cairo_stroke(cr);
      std::string label = rows[i]->name + "  " + Amount(rows[i]->amount);
      cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
      Text(cr, left - 10 - TextWidth(cr, label, 12), y + 4, label, 12);
    }
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, left, top, x1 - left, bottom - top);
    cairo_stroke(cr);
    Text(cr, 12, top - 8, heading, 13, true);
  };
  panel(skins, skinTop, skinBottom, "skin, threshold: when the score held first reaches it");
  panel(powers, powerTop, powerBottom, "power, price: when it is first bought");

  const double spread = 5;  // the players' dots side by side on a row, not on top of each other
  for (size_t p = 0; p < tls.size(); ++p) {
    const Timeline& tl = tls[p];
    double dy = (static_cast<double>(p) - (static_cast<double>(tls.size()) - 1) / 2) * spread;
    // The staircase: the highest skin reached so far, from the start to the end of the run.
    std::vector<std::pair<double, size_t>> reached;
    for (size_t i = 0; i < skins.size(); ++i)
      for (const Event& e : tl.events)
        if (e.kind == Event::Kind::Skin && e.name == skins[i]->name && e.t >= 0) reached.push_back({e.t, i});
    std::stable_sort(reached.begin(), reached.end());
    color(p);
    cairo_set_line_width(cr, 2);
    size_t level = 0;
    double x = axis.X(0), y = rowY(0, skins.size(), skinTop, skinBottom) + dy;
    cairo_move_to(cr, x, y);
    for (const auto& [t, i] : reached) {
      if (i < level) continue;
      level = i;
      x = axis.X(t);
      cairo_line_to(cr, x, y);
      y = rowY(i, skins.size(), skinTop, skinBottom) + dy;
      cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, axis.X(tl.gameSeconds), y);
    cairo_stroke(cr);
    for (const auto& [t, i] : reached) {
      cairo_arc(cr, axis.X(t), rowY(i, skins.size(), skinTop, skinBottom) + dy, 3.5, 0, 2 * M_PI);
      cairo_fill(cr);
    }
    for (size_t i = 0; i < powers.size(); ++i)
      for (const Event& e : tl.events)
        if (e.kind == Event::Kind::Power && e.name == powers[i]->name && e.t >= 0) {
          cairo_arc(cr, axis.X(e.t), rowY(i, powers.size(), powerTop, powerBottom) + dy, 4, 0, 2 * M_PI);
          cairo_fill(cr);
        }
  }
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  const std::string caption =
      axis.broken ? "game time (the first 30 min drawn wider); a player's missing dot: not bought in the run"
                  : "game time";
  Text(cr, (left + x1 - TextWidth(cr, caption, 14)) / 2, kComparePlotHeight - 12, caption, 14);
}

bool Status(cairo_status_t status, const std::filesystem::path& file, std::string* error) {
  if (status == CAIRO_STATUS_SUCCESS) return true;
  if (error) *error = "cannot write " + file.string() + ": " + cairo_status_to_string(status);
  return false;
}

}  // namespace

namespace {

// Draws with `draw` on a PNG or SVG surface of width x height, by the file's extension.
template <typename DrawFn>
bool Write(const std::filesystem::path& file, int width, int height, std::string* error, DrawFn draw) {
  Fonts fonts;
  if (!LoadFonts(fonts, error)) return false;
  t_fonts = &fonts;
  struct Reset {
    ~Reset() { t_fonts = nullptr; }
  } reset;
  if (file.extension() == ".svg") {
    cairo_surface_t* surface = cairo_svg_surface_create(file.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);  // the SVG is written here; a failed write shows in the status
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    return Status(status, file, error);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  return Status(status, file, error);
}

}  // namespace

bool WritePlot(const Timeline& timeline, const std::filesystem::path& file, std::string* error) {
  return Write(file, kPlotWidth, kPlotHeight, error, [&](cairo_t* cr) { Draw(cr, timeline); });
}

bool WriteComparePlot(const std::vector<Timeline>& timelines, const std::filesystem::path& file, std::string* error) {
  return Write(file, kComparePlotWidth, kComparePlotHeight, error, [&](cairo_t* cr) { DrawCompare(cr, timelines); });
}

}  // namespace balance
