// The dump's fields: one row each, in the order they appear in the JSON line.
#include "apps/sim/Dump.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <variant>

#include "ads/IdleHolds.h"
#include "apps/sim/AdCommands.h"
#include "apps/sim/GalleryDump.h"
#include "apps/sim/Simulator.h"
#include "engine/GameObject.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "engine/ui/Text.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVSoundManagement.h"

namespace sim {

// Simulator::world() dereferences the host, so it is asked for only while a game runs; otherwise
// the source holds a null world. Rows that go through Instance then fall back to a default, but
// `t`, `pool`, `texts` and `idleHolds` dereference the world, so a full Dump needs a running game.
DumpSource::DumpSource(Simulator& sim) : DumpSource(sim.running() ? &sim.world() : nullptr, sim.prefs(), sim.frames()) {}

namespace {

using nlohmann::json;

// Looked up afresh on every call, so no pointer is kept across a restart; the result can be null,
// and each caller tests it before reading.
ZPTDataConfig* Data(const DumpSource& sim) { return sim.Instance<ZPTDataConfig>(); }
ZPTGameController* Controller(const DumpSource& sim) { return sim.Instance<ZPTGameController>(); }

// One entry per playing row, in the order of the manager's rows, so a name that plays on two rows
// is listed twice. With no manager the array is empty, not null.
json Sounds(const DumpSource& sim) {
  json sounds = json::array();
  if (KAVSoundManagement* s = sim.Instance<KAVSoundManagement>())
    for (auto& row : s->sounds)
      if (row.source && row.source->isPlaying()) sounds.push_back(row.name);
  return sounds;
}

json Prefs(const DumpSource& sim) {
  json prefs = json::object();
  // The visitor assigns whichever alternative the variant holds, so a stored number stays a JSON
  // number and a stored string a JSON string.
  for (auto& e : sim.prefs().Entries()) std::visit([&](auto& v) { prefs[e.key] = v; }, e.value);
  return prefs;
}

// Walks every object of the world and looks only at those that carry the pooling component.
json Pool(const DumpSource& sim) {
  int created = 0, parked = 0;
  for (engine::GameObject* go : sim.world().AllObjects())
    if (auto* item = go->GetComponent<KAVPoolingGameItem>()) {
      ++created;
      // The negated flag adds 1 for an item not in use and 0 otherwise: five items with two in use
      // give created 5 and parked 3.
      parked += !item->isUsing;
    }
  return {{"created", created}, {"parked", parked}};
}

// Only labels that are enabled on an object active in the hierarchy are listed, so text on a
// hidden screen is absent, while a visible label with an empty text still gets its key.
json Texts(const DumpSource& sim) {
  json texts = json::object();
  // Per path, the next "#n" to try: every smaller one is taken already, so each label costs one
  // or two probes however many share its path.
  std::unordered_map<std::string, int> next;
  for (engine::GameObject* go : sim.world().AllObjects())
    if (go->activeInHierarchy())
      if (auto* t = go->GetComponent<engine::Text>(); t && t->enabled()) {
        // Pooled labels share a path; later ones get "#2", "#3", ... in hierarchy order.
        const std::string path = go->Path();
        std::string key = path;
        if (texts.contains(key)) {
          // try_emplace starts the counter at 2 for the first repeat of a path and leaves an
          // existing one alone. The reference makes the increment below persist: of three labels
          // at "A/B", the second takes "A/B#2" and leaves 3, so the third goes straight to
          // "A/B#3".
          int& n = next.try_emplace(path, 2).first->second;
          // The probe repeats because an object's own name may already end in "#2"; without it
          // that label's text would be overwritten.
          do key = path + "#" + std::to_string(n++);
          while (texts.contains(key));
        }
        texts[key] = t->text;
      }
  return texts;
}

// The reasons that hold the idle countdown off now, with their counts.
json IdleHoldsField(const DumpSource& sim) {
  json holds = json::object();
  // An entry can stay in the set with a count of zero, which holds nothing and is skipped. A world
  // without this service gives an empty object.
  if (auto* set = sim.world().services().Get<ads::IdleHolds>())
    for (const ads::IdleHolds::Entry& e : set->Entries())
      if (e.count > 0) holds[e.reason] = e.count;
  return holds;
}

}  // namespace

// Outside the unnamed namespace because Dump.h declares it for other callers too. Empty slots in
// the history are skipped, so the array can be shorter than the history itself.
json ScreensField(const DumpSource& sim) {
  json screens = json::array();
  if (ZPTGameController* c = Controller(sim); c && c->window)
    for (auto& v : c->window->_history)
      if (v) screens.push_back(v->gameObject()->name);
  return screens;
}

namespace {

// Dump and DumpFieldsText both walk this table, so a new row reaches the JSON and the help text
// together. Lambdas must stay captureless to convert to the plain function pointer. Rows without
// the last flag return a default such as 0 when their manager is absent, which keeps their key in
// every dump. Times and speed are rounded to keep the numbers short: 12.34567 seconds becomes
// 12.346.
const DumpField kFields[] = {
    {"t", "game seconds", [](const DumpSource& s) -> json { return std::round(s.world().time().time * 1000) / 1000; }},
    {"frame", "", [](const DumpSource& s) -> json { return s.frames(); }},
    {"score", "", [](const DumpSource& s) -> json { return Data(s) ? Data(s)->ZPTScore.Get() : 0.0; }},
    {"spc", "", [](const DumpSource& s) -> json { return Data(s) ? Data(s)->ZPTSPC.Get() : 0; }},
    {"sps", "", [](const DumpSource& s) -> json { return Data(s) ? Data(s)->ZPTSPS.Get() : 0; }},
    {"xclaim", "multiplier", [](const DumpSource& s) -> json { return Controller(s) ? Controller(s)->XClaim() : 0; }},
    {"speed", "the meter", [](const DumpSource& s) -> json { return Controller(s) ? std::round(Controller(s)->currentSpeed * 1e6) / 1e6 : 0.0; }},
    {"skin", "selected index", [](const DumpSource& s) -> json { return Data(s) ? Data(s)->ZPTSelectedSkin.Get() : 0; }},
    {"sounds", "names playing now", Sounds},
    {"prefs", "every stored key and value", Prefs},
    {"pool", "`created`: clones made so far, `parked`: objects on shelves", Pool},
    {"texts", "object path to text of every active text label", Texts},
    {"screens", "names of the views in the canvas window's history, bottom first", ScreensField},
    {"countDownFreeTime",
     "the idle switch: on while nothing in `idleHolds` holds idle counting off; idle seconds then count once remote "
     "configuration is ready, with review mode off and no boost or idle sequence running",
     [](const DumpSource& s) -> json { return Controller(s) && Controller(s)->CountDownFreeTime; }},
    {"idleHolds",
     "what holds idle counting off now, reason to count: a screen over the HUD by its view name, "
     "`startUpInterlude`, `rewardedBoost`, `freeBoost`, `noNetwork`, `fullScreenAd`, `loadingOverlay`",
     IdleHoldsField},
    {"freeTime", "idle seconds counted", [](const DumpSource& s) -> json { return Controller(s) ? std::round(Controller(s)->FreeTime() * 1e3) / 1e3 : 0.0; }},
    {"isAutoClick", "the rewarded boost runs", [](const DumpSource& s) -> json { return Controller(s) && Controller(s)->isAutoClick; }},
    {"isAutoClick10Seconds", "the idle sequence or the free boost runs",
     [](const DumpSource& s) -> json { return Controller(s) && Controller(s)->IsAutoClick10Seconds(); }},
    {"net", "the network is reachable", NetField},
    {"emulator", "the emulator test of the ad layer", EmulatorField},
    {"remote", "remote configuration: `ready`, `review`, `adInterval`, `interRuntimeInterval`", RemoteField},
    {"ads", "`mediationReady`, `adInterval`, `banner` and `collapse` (none, hidden or shown), `loadingOverlay`, "
            "`interOpen`, `nativePool`, `lastTimeShowInter`, and per format the counts of `requests` and `displays`",
     AdsField},
    // The toolkit's pieces that only the gallery scene places; the game's dump has none of them.
    {"diamonds", "the shared diamond balance; this field and the ones after it are there when the scene places their pieces, as the gallery does", DiamondsField, true},
    {"hearts", "", HeartsField, true},
    {"lucky", "the lucky counter", LuckyField, true},
    {"wheel", "the lucky wheel: `status` (0 idle, 1 spinning, 2 done), `countDown` (seconds to the next free spin), "
              "`rotation` (the wheel's degrees, 0 to 360; null before the wheel popup is made)",
     WheelField, true},
    {"daily", "the daily reward: `open` and `claimed` (the counters, -1 before the first), `cells` (each \"claimed\", "
              "\"claimable\" or \"locked\" as it shows)",
     DailyField, true},
    {"toast", "`shown`, `stage` (0 in progress, 1 succeeded, 2 failed, -1 none) and `message`", ToastField, true},
    {"tab", "the tab bar's selected index", TabField, true},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const DumpField> DumpFields() { return kFields; }

json Dump(const DumpSource& sim) {
  json d = json::object();
  for (const DumpField& f : kFields) {
    json v = f.value(sim);
    // Only a null from a row marked whenPlaced is dropped; a null from another row would be
    // written as null. The test sees the top value alone, so `wheel` stays even while its
    // `rotation` inside is null.
    if (!v.is_null() || !f.whenPlaced) d[f.name] = std::move(v);
  }
  return d;
}

// HelpText strips the backticks from this text, so a meaning may use them freely.
std::string DumpFieldsText() {
  std::string out;
  constexpr size_t n = std::size(kFields);
  for (size_t i = 0; i < n; ++i) {
    // The last name is joined by "and" without a comma: three fields read "a, b and c".
    if (i > 0) out += i + 1 == n ? " and " : ", ";
    out += std::string("`") + kFields[i].name + "`";
    // Tests the first character, so a row without a meaning needs an empty string, never a null
    // pointer.
    if (*kFields[i].meaning) out += std::string(" (") + kFields[i].meaning + ")";
  }
  return out;
}

}  // namespace sim
