// The script commands: the table first, then one handler per row.
#include "apps/sim/Commands.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "apps/CommandLine.h"
#include "apps/sim/AdCommands.h"
#include "apps/sim/Dump.h"
#include "apps/sim/Simulator.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Slider.h"
#include "kav/KAVNumber.h"
#include "platform/soft/SoftOffscreen.h"

namespace sim {
namespace {

// Declared ahead because kCommands takes their addresses before they are defined. Each returns
// empty on success, else the error text. Execute has checked the number of arguments against the
// row, so a handler may read the first minArgs words without asking.
std::string Wait(Simulator& sim, const Args& a);
std::string Frames(Simulator& sim, const Args& a);
std::string TapCommand(Simulator& sim, const Args& a);
std::string Press(Simulator& sim, const Args& a);
std::string Until(Simulator& sim, const Args& a);
std::string Buttons(Simulator& sim, const Args& a);
std::string SliderCommand(Simulator& sim, const Args& a);
std::string Drag(Simulator& sim, const Args& a);
std::string Net(Simulator& sim, const Args& a);
std::string App(Simulator& sim, const Args& a);
std::string TimeScale(Simulator& sim, const Args& a);
std::string Restart(Simulator& sim, const Args& a);
std::string DumpCommand(Simulator& sim, const Args& a);
std::string Screenshot(Simulator& sim, const Args& a);

// What the handlers start from and allow, which their help states.
constexpr double kUntilDefault = 60;
constexpr double kDragSeconds = 0.3, kLongestDrag = 60;
constexpr float kMostTimeScale = 100;
constexpr int kShotWidth = 540, kShotHeight = 960;

std::string Seconds(double s) { return KAVNumber::FormatGeneral(s); }
// "1080x1920", the portrait screen that script points are pixels of.
const std::string kScreenSize = Seconds(kScreenWidth) + "x" + Seconds(kScreenHeight);
// A help text built from those, kept for the run.
const char* Kept(std::string text) {
  // A deque, because adding at its end never moves the strings already there. A vector would move
  // them when it grows, and the pointers handed out for earlier rows would dangle.
  static std::deque<std::string> kept;
  return kept.emplace_back(std::move(text)).c_str();
}

// Each row holds name, arguments, fewest and most arguments, help and handler; the help lists them
// in this order. The rows are filled in at start-up and some use kScreenSize, which must therefore
// stay above the table. `remote` allows 64 words because a JSON value with spaces arrives as
// several.
const Command kCommands[] = {
    {"wait", "S", 1, 1,
     "run frames until S more seconds of game time have passed; S may not pass ten years, nor may the frames it "
     "takes at the current time scale",
     Wait},
    {"frames", "N", 1, 1,
     "run N frames; they may not pass ten years of frame time, nor of game time at the current time scale", Frames},
    {"tap", "[X Y]", 0, 2,
     Kept("one frame in which the pointer goes down and up at X,Y (pixels of the " + kScreenSize +
          " portrait screen, origin top-left); default: the centre of the play area, the middle of the longest "
          "stretch of the screen's vertical centre line that no element tagged \"UI\" covers"),
     TapCommand},
    {"press", "NAME [N]", 1, 2,
     "a real pointer down and up at the centre of the N-th (from 0, hierarchy order) active button named NAME, "
     "through the UI hit test (a power row's buy button is `press btn_Power N`); a centre that another element "
     "covers, or that a mask clips away (a row scrolled out of its list), is an error that names it",
     Press},
    {"until", "screen NAME [S] | shown OBJ [S]", 2, 3,
     Kept("run frames until NAME is the topmost screen (the last of the dump's `screens`), or until an object named "
          "OBJ is shown: active, and for a button pressable as `press OBJ` would press it (neither covered nor "
          "clipped away); at most S seconds of game time (default " +
          Seconds(kUntilDefault) +
          "), after which it is an error that names what never came and what shows instead; no frames run when it is "
          "there already"),
     Until},
    {"buttons", "", 0, 0,
     "print one line of JSON to standard output, `{\"buttons\":[...]}`: the buttons that `press` would press now, "
     "in hierarchy order, each as `press` takes it (NAME, or NAME N where several active buttons share the name)",
     Buttons},
    {"slider", "NAME V", 2, 2, "set the active slider NAME to V", SliderCommand},
    {"drag", "X1 Y1 X2 Y2 [S]", 4, 5,
     Kept("the pointer goes down at X1,Y1, moves in a straight line to X2,Y2 over S seconds (default " +
          Seconds(kDragSeconds) +
          ") and is released there, one position per frame, as a finger scrolls a list or moves a slider"),
     Drag},
    {"net", "on|off", 1, 1, "the network is reachable or not", Net},
    {"app", "pause|resume", 1, 1,
     // The world's bound on one frame, stated as the fraction of a second it is.
     Kept("the application goes to the background (focus lost, paused) or returns; while it is paused `wait S` runs "
          "no frames (the wall clock and real time move on by S) and the first frame after the resume covers at most "
          "1/" +
          std::to_string(std::lround(1 / engine::Time().maximumDeltaTime)) + " s of game time"),
     App},
    {"ads", "fill FORMAT on|off | latency S | show-for S | reward earn|skip | click banner", 2, 3, AdsHelp(),
     AdsCommand},
    {"remote", RemoteArgs(), 2, 64, RemoteHelp(), RemoteCommand},
    {"device", "emulator|phone|FILE", 1, 1,
     "the device's build fields: an emulator's, a phone's, or those of a NAME=value file as --device-props reads it",
     DeviceCommand},
    {"clock", "+S|-S", 1, 1,
     "the wall clock jumps by S seconds, as when the player changes the device's clock or comes back later; game "
     "time does not move",
     ClockCommand},
    {"timescale", "X", 1, 1, Kept("game time runs at X times real time (0 to " + Seconds(kMostTimeScale) + ")"),
     TimeScale},
    {"restart", "", 0, 0,
     "tear the scene down and start it again on the same data directory (the store is closed and reopened); game "
     "time, log time stamps and the wall clock go on counting",
     Restart},
    {"dump", "", 0, 0, "print one line of JSON to standard output", DumpCommand},
    {"screenshot", "FILE [W H]", 1, 3,
     Kept("draw the current frame with the game's own renderer, in software, into the PNG file FILE of W x H pixels "
          "(default " +
          std::to_string(kShotWidth) + "x" + std::to_string(kShotHeight) +
          "; the portrait screen is scaled to fit and centred)"),
     Screenshot},
};

// Commands without arguments have an empty string there, not null; the test keeps "dump" from
// getting a trailing space.
std::string Usage(const Command& c) { return *c.args ? std::string(c.name) + " " + c.args : std::string(c.name); }

// One JSON document as a line of standard output.
// Empty, or why the line (`what`, for the error) could not be written.
std::string PrintLine(Simulator& sim, const nlohmann::json& doc, const char* what) {
  // Stored keys and texts come from a file anyone can edit: bytes that are not UTF-8 are
  // replaced (U+FFFD) rather than letting the JSON writer throw.
  std::string line = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  FILE* out = sim.streams().out;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  // A program driving the simulator through a pipe sees each line at once; a full disk stops it.
  errno = 0;
  // fflush reports an error of the flush itself, while ferror also catches one left by the fwrite
  // or fputc before it. In that second case errno may still be 0, hence the general wording as a
  // fallback.
  if (std::fflush(out) != 0 || std::ferror(out))
    return std::string("cannot write ") + what + " to " + (out == stdout ? "standard output" : "its stream") + ": " +
           (errno ? std::strerror(errno) : "a write failed");
  return {};
}

// BadNumber("x", "seconds, 0 or more") gives: bad number "x" (seconds, 0 or more). Without the
// second argument the brackets are left out.
std::string BadNumber(const std::string& word, const char* what = nullptr) {
  return "bad number \"" + word + "\"" + (what ? std::string(" (") + what + ")" : std::string());
}

// ---------------------------------------------------------------- handlers

std::string Number(double v) { return KAVNumber::FormatGeneral(v); }

// A time scale as the script wrote it: the shortest text of the float it became.
std::string Scale(float v) {
  // The shortest form of a float fits well within 32 characters. Printing the value as a double
  // would show 0.1 as 0.10000000149011612, which no script wrote.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

const std::string kBound = "ten years (" + Number(kLongestRun) + " s)";

// Everything that could make the wait endless or push the clock too far is refused before the
// first frame, so a failed `wait` leaves the game where it was.
std::string Wait(Simulator& sim, const Args& a) {
  double s;
  if (!ParseDouble(a[0], s) || s < 0) return BadNumber(a[0], "seconds, 0 or more");
  if (s > kLongestRun) return "wait " + a[0] + " is beyond the bound of " + kBound + " of game time";
  engine::World& w = sim.world();
  float scale = w.time().timeScale;
  if (s > 0) {
    // Must precede the division below. That turns game time into frame time: 100 s at time scale
    // 0.5 take 200 s of frames, and it is this longer figure that is held against the bound.
    if (scale <= 0) return "wait cannot end while the time scale is 0";
    // Frames are 1/fps s of unscaled time; one that would take longer than the bound to
    // cover S of game time never ends in practice.
    if (s / scale > kLongestRun)
      return "wait " + a[0] + " at time scale " + Scale(scale) + " would run frames for more than the bound of " + kBound +
             " (raise the time scale or wait less)";
    double step = sim.frameTime() * scale;
    // A step smaller than the spacing between neighbouring floating-point values at the current
    // time is lost in rounding. Time would then stand still and the loop below would never reach
    // its target.
    if (w.time().time + step <= w.time().time)
      return "wait " + a[0] + " cannot end: at time scale " + Scale(scale) + " a frame adds nothing to the game time " +
             Number(w.time().time) + " (raise the time scale)";
  }
  // Paused, the wall clock moves by S at once; else by the unscaled time of the frames.
  bool paused = w.application().isPaused;
  // One frame is added because the last frame may run past the target. `wait 1` at time scale 0.5
  // and 60 fps asks for 2 s plus 1/60 s. Paused, no frames run and the move is exactly S.
  double move = paused || s == 0 ? s : s / scale + sim.frameTime();
  if (std::string error = sim.ClockMoveError(move, "wait " + a[0]); !error.empty())
    return error;
  if (paused) {
    WaitWhilePaused(sim, s);
    return {};
  }
  // For S = 0 the target equals the start, so the condition is false at once and no frame runs.
  double from = w.time().time, target = from + s;
  // The 1e-9 absorbs the rounding of many added steps; without it a sum that ends a hair below the
  // target would cost one extra frame. The second function gives the progress as a fraction and
  // avoids 0 / 0 when S is 0.
  sim.RunWhile([&] { return sim.world().time().time + 1e-9 < target; },
               [&] { return s > 0 ? (sim.world().time().time - from) / s : 1.0; }, "wait " + a[0]);
  return {};
}

// Counts frames, not time, so unlike `wait` it also works at time scale 0.
std::string Frames(Simulator& sim, const Args& a) {
  int64_t n;
  if (!ParseInt64(a[0], n) || n < 0) return BadNumber(a[0], "a frame count, 0 or more");
  // The bound holds for the frames' own time and for the game time they cover.
  double longest = kLongestRun / (sim.frameTime() * std::max(1.0, static_cast<double>(sim.world().time().timeScale)));
  // The larger of the two times decides. At 60 fps and time scale 2 a frame covers 1/30 s of game
  // time, which halves the number allowed; at time scale 0.5 the max() keeps the factor at 1, as
  // the frames' own time is then the longer one.
  if (static_cast<double>(n) > longest)
    return "frames " + a[0] + " is beyond the bound of " + kBound + ": at " + std::to_string(sim.options().fps) +
           " fps and time scale " + Scale(sim.world().time().timeScale) + " that is " + Number(std::floor(longest)) + " frames";
  // The wall clock follows the frames' own time, so the time scale plays no part here.
  if (std::string error = sim.ClockMoveError(static_cast<double>(n) * sim.frameTime(), "frames " + a[0]); !error.empty())
    return error;
  // Counted in the condition itself, which relies on RunWhile asking it once per frame: N calls
  // answer true, the next one false. With N = 0 the first answer is already false.
  int64_t done = 0;
  sim.RunWhile([&] { return done++ < n; }, [&] { return n > 0 ? static_cast<double>(done) / static_cast<double>(n) : 1.0; },
               "frames " + a[0]);
  return {};
}

// The points of the screen's vertical centre line that the default tap looks at: every 10 px
// from 5 px above the bottom edge.
constexpr float kStep = 10;
// On a screen 1920 high this gives 192 points, 5, 15 and so on up to 1915, in engine coordinates
// that grow upwards.
const std::vector<float> kColumn = [] {
  std::vector<float> ys;
  for (float y = kStep / 2; y < kScreenHeight; y += kStep) ys.push_back(y);
  return ys;
}();

}  // namespace

// The screen centre when all of the line is covered. Worked out in one pass over the graphics
// and kept until something that the hit test reads changes.
engine::Vec2 PlayAreaCentre(Simulator& sim) {
  engine::Vec2 centre{kScreenWidth / 2, kScreenHeight / 2};
  engine::EventSystem* events = engine::EventSystem::current(sim.world());
  // Without an event system nothing can be hit-tested, so the plain centre is returned and not
  // kept.
  if (!events) return centre;
  engine::World& w = sim.world();
  // Everything the result depends on: the event system itself and the version counters of event
  // systems, canvases, hierarchy and layout. State that the hit test newly comes to read must be
  // added here, or an outdated point would be returned. The last member, the centre, stays empty
  // until the scan is done.
  const Simulator::PlayArea key{events, w.eventSystems().version(), w.canvases().version(), w.hierarchyVersion(),
                                w.layoutVersion(), {}};
  if (sim.playArea() && *sim.playArea() == key) return sim.playArea()->centre;
  // The simulator owns this buffer, so repeated taps reuse its memory; CoverageAlongColumn fills
  // in one entry per point of kColumn.
  std::vector<uint8_t>& coverage = sim.coverage();
  events->CoverageAlongColumn(centre.x, kColumn, "UI", coverage);
  // -1 marks that no free stretch is open; it cannot clash with a real start, as the points of the
  // column are positive.
  float bestStart = 0, bestLength = 0, runStart = -1;
  for (size_t i = 0; i <= kColumn.size(); ++i) {
    // One step past the top closes the last run.
    const float y = i < kColumn.size() ? kColumn[i] : kColumn.back() + kStep;
    // The index is compared first, so coverage is not read one past its end in the closing step.
    const bool covered = i == kColumn.size() || coverage[i];
    if (!covered && runStart < 0) runStart = y;
    if (covered && runStart >= 0) {
      // Strictly greater, so of two equally long stretches the lower one wins, the scan going from
      // bottom to top.
      if (y - runStart > bestLength) {
        bestLength = y - runStart;
        bestStart = runStart;
      }
      runStart = -1;
    }
  }
  // A stretch is closed by the first covered point, one step beyond its last free one; half a step
  // is taken off for that. Free points from 305 to 1495 close at 1505: length 1200, and 305 + 600
  // - 5 = 900, midway between 305 and 1495. With no free point, y stays at the screen's centre.
  if (bestLength > 0) centre.y = std::round(bestStart + bestLength / 2 - kStep / 2);
  sim.playArea() = key;
  sim.playArea()->centre = centre;
  return centre;
}

namespace {

// The table allows zero to two arguments, so a lone X gets this far and has to be refused here.
std::string TapCommand(Simulator& sim, const Args& a) {
  if (a.size() == 1) return "tap takes no arguments or X Y";
  double x, y;
  if (a.empty()) {
    engine::Vec2 centre = PlayAreaCentre(sim);  // a whole column of hit tests: only when asked for
    x = centre.x;
    // Turned into script coordinates so that both branches meet in the same form; the flip in the
    // Tap call undoes it.
    y = kScreenHeight - centre.y;
  } else {
    if (!ParseDouble(a[0], x)) return BadNumber(a[0]);
    if (!ParseDouble(a[1], y)) return BadNumber(a[1]);
    // The edges belong to the screen: 0 and the full width or height are accepted.
    if (x < 0 || x > kScreenWidth || y < 0 || y > kScreenHeight)
      return "point " + a[0] + " " + a[1] + " is outside the " + kScreenSize + " screen";
  }
  sim.Tap({static_cast<float>(x), kScreenHeight - static_cast<float>(y)});
  return {};
}

// The active, enabled buttons named `name` (every name when empty), in hierarchy order.
std::vector<engine::GameObject*> ActiveButtons(Simulator& sim, const std::string& name) {
  // The position in this list is the index that `press` takes and `buttons` prints, so a change to
  // the filter or the order renumbers buttons in existing scripts.
  std::vector<engine::GameObject*> buttons;
  for (engine::GameObject* go : sim.world().AllObjects())
    if ((name.empty() || go->name == name) && go->activeInHierarchy())
      if (auto* b = go->GetComponent<engine::Button>(); b && b->enabled()) buttons.push_back(go);
  return buttons;
}

// Empty when a pointer at the centre of `target` (a button named `name`) would reach it through
// the UI hit test, with the centre in `centre`; else what stops it.
std::string Reach(Simulator& sim, engine::GameObject* target, const std::string& name, engine::Vec2& centre) {
  // Shared by Press, Until and Buttons, so they agree on what counts as pressable. It only looks:
  // no frame runs and no pointer event is sent.
  engine::RectTransform* rt = target->rectTransform();
  if (!rt) return "button \"" + name + "\" is not a UI element";
  engine::Rect r = rt->worldRect();
  centre = {r.x + r.width / 2, r.y + r.height / 2};
  engine::EventSystem* events = engine::EventSystem::current(sim.world());
  if (!events) return "the scene has no event system";
  // Asked before the hit test, so a row scrolled out of its list is reported with the mask that
  // cuts it off and the advice to drag. The search starts at the parent, since masks around the
  // button are what matter.
  if (engine::RectMask2D* mask = engine::RectMask2D::ClippingMask(rt->parent(), {centre.x, centre.y, 0}))
    return "the centre of button \"" + name + "\" is clipped away by the mask \"" + mask->gameObject()->Path() +
           "\" (drag the list to bring it into view)";
  // A buffer of the simulator, reused between calls; its contents last only until the next hit
  // test.
  std::vector<engine::GameObject*>& hits = sim.hits();
  events->RaycastAll(centre, hits);
  if (hits.empty()) return "button \"" + name + "\" has no graphic that receives the pointer";
  // The front hit is often a label or icon inside the button, so anything below the target in the
  // hierarchy counts as the button itself.
  if (!hits.front()->transform()->IsChildOf(target->transform()))
    return "the centre of button \"" + name + "\" is covered by \"" + hits.front()->Path() + "\"";
  return {};
}

// Empty when `press NAME INDEX` would press a button, whose centre goes into `centre`; else why not.
std::string Pressable(Simulator& sim, const std::string& name, int index, engine::Vec2& centre) {
  // The index must not be negative, or the cast below would turn it into a huge number: Press
  // refuses negative ones and ObjectMissing passes 0.
  std::vector<engine::GameObject*> buttons = ActiveButtons(sim, name);
  if (buttons.empty()) return "no active button named \"" + name + "\"";
  // With two such buttons the valid indices are 0 and 1, so index 2 is answered with "there are 2
  // active buttons".
  if (static_cast<size_t>(index) >= buttons.size())
    return "there " + std::string(buttons.size() == 1 ? "is 1 active button" : "are " + std::to_string(buttons.size()) + " active buttons") +
           " named \"" + name + "\"; index " + std::to_string(index) + " is past the last";
  return Reach(sim, buttons[static_cast<size_t>(index)], name, centre);
}

// Goes through the same hit test as a player's finger instead of calling the button's handler, so
// a covered button fails here as it would on a device.
std::string Press(Simulator& sim, const Args& a) {
  const std::string& name = a[0];
  int index = 0;
  if (a.size() == 2 && (!ParseInt(a[1], index) || index < 0)) return BadNumber(a[1], "an index from 0");
  engine::Vec2 centre;
  if (std::string why = Pressable(sim, name, index, centre); !why.empty()) return why;
  // No frame runs between the check and the tap, so the centre is still the one that was found
  // reachable.
  sim.Tap(centre);
  return {};
}

// What `until` waits for: empty once it is there, else what is there instead.
std::string TopScreenMissing(Simulator& sim, const std::string& name) {
  // Reads the list that the dump prints, so `until screen` and a script that reads the dump agree
  // on the topmost screen, the last entry.
  const nlohmann::json screens = ScreensField(sim);
  if (!screens.empty() && screens.back() == name) return {};
  if (screens.empty()) return "no screen is open";
  std::string list;
  for (const auto& s : screens) list += (list.empty() ? "" : ", ") + s.get<std::string>();
  return "the screens are " + list + ", bottom first";
}

std::string ObjectMissing(Simulator& sim, const std::string& name) {
  // Several objects may share the name. One active object is enough unless an enabled button is
  // among them; then the first such button must also be pressable.
  bool active = false, button = false;
  for (engine::GameObject* go : sim.world().AllObjects())
    if (go->name == name && go->activeInHierarchy()) {
      active = true;
      if (auto* b = go->GetComponent<engine::Button>(); b && b->enabled()) button = true;
    }
  if (!active) return "no active object is named \"" + name + "\"";
  if (!button) return {};
  engine::Vec2 centre;
  // Index 0 matches `press OBJ` without a number, so after a successful `until shown` that press
  // works in the same state.
  return Pressable(sim, name, 0, centre);
}

// Works like Wait with an early exit: the same bounds are checked up front, but the loop also ends
// as soon as the awaited thing is there.
std::string Until(Simulator& sim, const Args& a) {
  const std::string& what = a[0];
  const std::string& name = a[1];
  if (what != "screen" && what != "shown") return "until takes screen NAME [S] or shown OBJ [S], not \"" + what + "\"";
  const std::string command = "until " + what + " " + name;
  double s = kUntilDefault;
  if (a.size() == 3) {
    if (!ParseDouble(a[2], s) || s < 0) return BadNumber(a[2], "seconds, 0 or more");
    if (s > kLongestRun) return command + " " + a[2] + " is beyond the bound of " + kBound + " of game time";
  }
  // Evaluated afresh on each call. An empty result means that it is there; otherwise the text says
  // what shows instead and ends up in the error message.
  auto missing = [&] { return what == "screen" ? TopScreenMissing(sim, name) : ObjectMissing(sim, name); };
  // Comes before the checks for pause and time scale, so a condition that already holds succeeds
  // even while no frames could run.
  if (missing().empty()) return {};
  engine::World& w = sim.world();
  if (w.application().isPaused) return command + ": no frames run while the application is paused (app resume first)";
  const float scale = w.time().timeScale;
  // With S = 0 no time has to pass, so the time scale does not matter: the condition below fails
  // at once and the command reports what is missing.
  if (s > 0) {
    if (scale <= 0) return command + " cannot end while the time scale is 0";
    if (s / scale > kLongestRun)
      return command + " at time scale " + Scale(scale) + " would run frames for more than the bound of " + kBound;
    if (std::string error = sim.ClockMoveError(s / scale + sim.frameTime(), command); !error.empty()) return error;
  }
  const double from = w.time().time, target = from + s;
  bool came = false;
  sim.RunWhile(
      [&] {
        // Asked before the time limit, so a thing that appears in the very last frame still
        // counts.
        if (missing().empty()) came = true;
        return !came && sim.world().time().time + 1e-9 < target;
      },
      [&] { return s > 0 ? (sim.world().time().time - from) / s : 1.0; }, command);
  // Asked once more in case the loop ended without its condition having seen the thing.
  if (came || missing().empty()) return {};
  const std::string thing =
      what == "screen" ? "the screen \"" + name + "\" was not on top" : "\"" + name + "\" was not shown";
  return command + ": " + thing + " within " + Number(s) + " s of game time (" + missing() + ")";
}

std::string Buttons(Simulator& sim, const Args&) {
  const std::vector<engine::GameObject*> all = ActiveButtons(sim, "");
  nlohmann::json names = nlohmann::json::array();
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& name = all[i]->name;
    // Counts all active buttons of that name, also those that cannot be pressed now, because
    // `press` numbers them the same way. With three btn_Power of which the first is covered, the
    // output holds "btn_Power 1" and "btn_Power 2".
    size_t index = 0, count = 0;
    for (size_t j = 0; j < all.size(); ++j)
      if (all[j]->name == name) {
        if (j < i) ++index;
        ++count;
      }
    engine::Vec2 centre;
    // Skipped only after counting, so an unreachable button still takes up its index.
    if (!Reach(sim, all[i], name, centre).empty()) continue;
    names.push_back(count == 1 ? name : name + " " + std::to_string(index));
  }
  return PrintLine(sim, nlohmann::json{{"buttons", names}}, "the button list");
}

std::string SliderCommand(Simulator& sim, const Args& a) {
  double v;
  if (!ParseDouble(a[1], v)) return BadNumber(a[1]);
  // Takes the first active object of that name which has a slider; objects of the same name
  // without one are passed over.
  for (engine::GameObject* go : sim.world().AllObjects())
    if (go->name == a[0] && go->activeInHierarchy())
      if (auto* s = go->GetComponent<engine::Slider>()) {
        s->SetValue(static_cast<float>(v));
        return {};
      }
  return "no active slider named \"" + a[0] + "\"";
}

// A script point (origin top-left) as an engine point (origin bottom-left), or an error.
std::string ScreenPoint(const std::string& xs, const std::string& ys, engine::Vec2& out) {
  // `out` is written only when both numbers are good and on the screen. On a screen 1920 high,
  // script point 540 100 becomes engine point 540, 1820.
  double x, y;
  if (!ParseDouble(xs, x)) return BadNumber(xs);
  if (!ParseDouble(ys, y)) return BadNumber(ys);
  if (x < 0 || x > kScreenWidth || y < 0 || y > kScreenHeight)
    return "point " + xs + " " + ys + " is outside the " + kScreenSize + " screen";
  out = {static_cast<float>(x), kScreenHeight - static_cast<float>(y)};
  return {};
}

std::string Drag(Simulator& sim, const Args& a) {
  engine::Vec2 from, to;
  // Both ends are checked before the pointer goes down, so a bad end point cannot leave it
  // pressed.
  if (std::string e = ScreenPoint(a[0], a[1], from); !e.empty()) return e;
  if (std::string e = ScreenPoint(a[2], a[3], to); !e.empty()) return e;
  double seconds = kDragSeconds;
  if (a.size() == 5 && (!ParseDouble(a[4], seconds) || seconds < 0 || seconds > kLongestDrag))
    return BadNumber(a[4], ("seconds, 0 to " + Seconds(kLongestDrag)).c_str());
  // Down in the first frame, one step along the line per frame, up at the end point in the
  // last: at least two frames, so that the drag is never a tap.
  const int64_t steps = std::max<int64_t>(1, std::llround(seconds / sim.frameTime()));
  engine::Input& in = sim.world().input();
  in.PointerDown(from);
  sim.Frame();
  // 0.3 s at 60 fps make 18 steps: one frame for the press, 17 moves at 1/18 to 17/18 of the way,
  // and the release, 19 frames in all. With S = 0 there is one step, the loop is skipped and two
  // frames remain.
  for (int64_t i = 1; i < steps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(steps);
    sim.world().input().PointerMove(from + (to - from) * t);
    sim.Frame();
  }
  // Uses the end point itself and not the interpolation, so the release is exactly where the
  // script asked, free of rounding.
  sim.world().input().PointerUp(to);
  sim.Frame();
  return {};
}

std::string Net(Simulator& sim, const Args& a) {
  if (a[0] != "on" && a[0] != "off") return "net takes on or off";
  // Changes only the scripted flag and runs no frame; the game sees it when it next asks for
  // reachability.
  sim.reachability().reachable = a[0] == "on";
  return {};
}

std::string App(Simulator& sim, const Args& a) {
  if (a[0] != "pause" && a[0] != "resume") return "app takes pause or resume";
  // As the OS tells a phone's game; the ad SDK hears the pause from the world.
  engine::World& w = sim.world();
  // Pause and resume mirror each other: focus goes before the pause and comes back after it. Game
  // code listening to both relies on this order.
  if (a[0] == "pause") {
    w.SetApplicationFocus(false);
    w.SetApplicationPause(true);
  } else {
    w.SetApplicationPause(false);
    w.SetApplicationFocus(true);
  }
  return {};
}

std::string TimeScale(Simulator& sim, const Args& a) {
  double x;
  // 0 is allowed and freezes game time; `wait` and `until` then refuse to run for more than 0 s,
  // while `frames` still works.
  if (!ParseDouble(a[0], x) || x < 0 || x > kMostTimeScale)
    return BadNumber(a[0], ("0 to " + Seconds(kMostTimeScale)).c_str());
  sim.SetTimeScale(static_cast<float>(x));
  return {};
}

std::string Restart(Simulator& sim, const Args&) {
  // The old world must be gone before the new one starts, since both use the same data directory.
  sim.Stop();
  std::vector<std::string> errors;
  // Only the first error is passed on, with a fallback text should Start fail without giving one.
  if (!sim.Start(&errors)) return "the game did not start again: " + (errors.empty() ? std::string("unknown error") : errors.front());
  return {};
}

std::string DumpCommand(Simulator& sim, const Args&) {
  if (std::string failed = PrintLine(sim, Dump(sim), "the dump"); !failed.empty()) return failed;
  return {};
}

std::string Screenshot(Simulator& sim, const Args& a) {
  // A width without a height is refused rather than guessed.
  if (a.size() == 2) return "screenshot takes a file and, optionally, a width and a height";
  // Half the size of the 1080x1920 portrait screen, so by default the picture fills the file
  // without borders.
  int w = kShotWidth, h = kShotHeight;
  if (a.size() == 3) {
    if (!ParseInt(a[1], w) || w < 1 || w > 16384) return BadNumber(a[1], "a width in pixels, 1 to 16384");
    if (!ParseInt(a[2], h) || h < 1 || h > 16384) return BadNumber(a[2], "a height in pixels, 1 to 16384");
  }
  std::string error;
  // Looked up before drawing; an empty path means that no font was found, and the reason is in
  // `error`.
  std::filesystem::path font = platform::FindFont({}, &error);
  if (font.empty()) return "screenshot: " + error;
  if (!platform::SaveScreenshot(sim.world(), a[0], w, h, font, &error)) return "screenshot: " + error;
  return {};
}

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const Command> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
  for (const Command& c : kCommands)
    if (name == c.name) return &c;
  return nullptr;
}

// Needs at least one word, as words[0] is read without a check; blank lines have to be dropped by
// the caller. The argument count is checked here for all commands, so handlers deal only with what
// the words mean.
std::string Simulator::Execute(const std::vector<std::string>& words) {
  const Command* c = FindCommand(words[0]);
  if (!c) return "unknown command \"" + words[0] + "\" (tapfield sim --help lists the commands)";
  Args args(words.begin() + 1, words.end());
  if (args.size() < c->minArgs || args.size() > c->maxArgs) return "usage: " + Usage(*c);
  return c->run(*this, args);
}

std::string CommandsHelp() {
  // Help texts start in column 24 and lines are wrapped at 100.
  constexpr size_t kIndent = 24, kWidth = 100;
  std::string out;
  for (const Command& c : kCommands) {
    std::string line = "  " + Usage(c);
    // "  wait S" has 8 characters and is padded to 24. At 24 or more no gap would be left before
    // the text, so the usage gets lines of its own and the help starts below it, after a blank
    // margin.
    if (line.size() >= kIndent) {  // too long for the column: the text starts on the next line
      out += apps::Wrap(Usage(c), "  ", 4, kWidth);
      line.clear();
    }
    // Only ever pads: the line is shorter than kIndent here, either by itself or because it was
    // just cleared.
    line.resize(kIndent, ' ');
    std::string help = c.help;
    std::erase(help, '`');  // code marks, for the README
    out += apps::Wrap(help, line, kIndent, kWidth);
  }
  return out;
}

// The same table as CommandsHelp, for a README. The code marks stay in, and the help goes in
// unescaped, so a row's help text must not contain a "|".
std::string CommandsMarkdown() {
  std::string out = "| command | effect |\n|---|---|\n";
  for (const Command& c : kCommands) {
    std::string usage = Usage(c);
    // A "|" inside a table cell must be escaped.
    std::string escaped;
    // "on|off" becomes "on\|off"; an unescaped bar would start a new cell even inside code marks.
    for (char ch : usage) escaped += ch == '|' ? std::string("\\|") : std::string(1, ch);
    out += "| `" + escaped + "` | " + c.help + " |\n";
  }
  return out;
}

// The whole word must be a number: "5s" fails because the end is not reached, "inf" and "nan"
// because of isfinite. Blanks and a leading plus are refused too, and the decimal mark is a point
// in every locale. `out` may have been overwritten even when the result is false.
bool ParseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// A value too large for 64 bits is reported as out of range and refused, not wrapped; "3.5" fails
// because ".5" is left over.
bool ParseInt64(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// As ParseInt64, with the range of int: 3000000000 is refused where int has 32 bits. Negative
// numbers pass, so callers check the sign themselves.
bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace sim
