// Script commands and dump fields of the ad layer.
#include "apps/sim/AdCommands.h"

#include <cmath>

#include "ads/AdAssignment.h"
#include "ads/AdServices.h"
#include "ads/DeviceChecker.h"
#include "ads/FirebaseInit.h"
#include "ads/HttpAppServices.h"
#include "ads/JsonDepth.h"
#include "ads/KAVAdaptiveBanner.h"
#include "ads/KAVCollapseBanner.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/KAVNativeAdManager.h"
#include "ads/SimulatedAdNetwork.h"
#include "apps/sim/Dump.h"
#include "apps/sim/Simulator.h"
#include "engine/GameObject.h"
#include "engine/Reachability.h"
#include "engine/World.h"
#include "kav/KAVNumber.h"

namespace sim {
namespace {

using ads::AdFormat;
using nlohmann::json;

// The running world's simulated network, or null.
ads::SimulatedAdNetwork* Network(Simulator& sim) {
  // Nothing below may touch sim.world() unless the simulator is running, so this test comes first
  // and a stopped simulator looks the same to callers as one without a simulated network.
  if (!sim.running()) return nullptr;
  ads::AdServices::Of(sim.world());  // which joins the network to the world's services
  return sim.world().services().Get<ads::SimulatedAdNetwork>();
}
// The same lookup for the dump, which sees the simulator through DumpSource; AdsField uses it for
// the request and display counts.
ads::SimulatedAdNetwork* Network(const DumpSource& sim) {
  if (!sim.running()) return nullptr;
  ads::AdServices::Of(sim.world());
  return sim.world().services().Get<ads::SimulatedAdNetwork>();
}

// A number of seconds, 0 or more, within the simulator's bound.
bool Seconds(const std::string& word, double& s) { return ParseDouble(word, s) && s >= 0 && s <= kLongestRun; }

// The formats `ads fill` takes, space-separated: every ad format, then "all".
const std::string& Formats() {
  // Built on first use and shared by the help, the usage line and the error text, so the three
  // list the same names.
  static const std::string text = [] {
    std::string t;
    // Walks the enum by index up to kAdFormatCount; each name brings its own trailing space, which
    // is why "all" can follow without one.
    for (size_t i = 0; i < ads::kAdFormatCount; ++i)
      t += std::string(ads::AdFormatName(static_cast<AdFormat>(i))) + " ";
    return t + "all";
  }();
  return text;
}

// The failures a script may name, joined by `separator`, the last by `last`.
std::string Failures(const char* separator, const char* last) {
  // Collected before joining, because the join has to know which scripted name is the last one.
  std::vector<const char*> names;
  for (const auto& f : ads::HttpAppServices::kFailNames)
    if (f.scripted) names.push_back(f.name);
  std::string t;
  // With names a, b and c, Failures(", ", " or ") gives "a, b or c"; two names give "a or b", and
  // a single name stands without any separator. Passing "|" twice gives the argument form "a|b|c".
  for (size_t i = 0; i < names.size(); ++i)
    t += (i == 0 ? "" : i + 1 == names.size() ? last : separator) + std::string(names[i]);
  return t;
}

// Build fields of a phone and of an emulator, as their devices report them.
const std::map<std::string, std::string, std::less<>> kPhone = {
    {"MODEL", "Pixel 7"}, {"PRODUCT", "panther"}, {"HARDWARE", "panther"},
    {"FINGERPRINT", "google/panther/panther:14/UQ1A.240205.004/11269751:user/release-keys"},
    {"MANUFACTURER", "Google"}, {"BRAND", "google"}, {"DEVICE", "panther"}};
const std::map<std::string, std::string, std::less<>> kEmulator = {
    {"MODEL", "sdk_gphone64_x86_64"}, {"PRODUCT", "sdk_gphone64_x86_64"}, {"HARDWARE", "ranchu"},
    {"FINGERPRINT", "google/sdk_gphone64_x86_64/emu64xa:14/UE1A.230829.036/10774183:userdebug/dev-keys"},
    {"MANUFACTURER", "Google"}, {"BRAND", "google"}, {"DEVICE", "emu64xa"}};

}  // namespace

// The command table in another source file calls this while it is being initialised. A
// function-local static is built on that first call, whereas the order of namespace-scope objects
// across files is not fixed. It also owns the characters, so the returned pointer stays good for
// the run.
const char* AdsHelp() {
  static const std::string text = [] {
    // A default-constructed script supplies the numbers, so the help follows a changed default by
    // itself.
    const ads::SimulatedAdNetwork::Script defaults;
    return "the simulated ad network: whether FORMAT (" + Formats() +
           ") fills, the real seconds a load takes (default " + KAVNumber::FormatGeneral(defaults.latency) +
           "), how long a full-screen ad stays open (default " + KAVNumber::FormatGeneral(defaults.showFor) +
           "), whether a rewarded video is earned or skipped (default " + (defaults.rewardEarned ? "earn" : "skip") +
           "), or the player taps the adaptive banner on screen";
  }();
  return text.c_str();
}

const char* RemoteArgs() {
  static const std::string text = "set KEY VALUE | fail " + Failures("|", "|") + " | latency S";
  return text.c_str();
}

// Like AdsHelp, keeps its text in a local static, because the command table stores only the
// pointer.
const char* RemoteHelp() {
  static const std::string text =
      "remote configuration: KEY takes the JSON VALUE in every document fetched from then on (the bundled one unless "
      "--remote-config), the named step fails, or each step answers after S real seconds (default " +
      KAVNumber::FormatGeneral(ads::HttpAppServices::Script().latency.load()) + ")";
  return text.c_str();
}

// Returns empty on success, else the error text. The table lets two or three arguments through, so
// a[0] and a[1] exist, but each subcommand still checks its own count. Only `click` needs the live
// network; the others write to the script object that the simulator holds.
std::string AdsCommand(Simulator& sim, const Args& a) {
  ads::SimulatedAdNetwork::Script& script = sim.networkScript();
  const std::string& what = a[0];
  if (what == "fill") {
    if (a.size() != 3 || (a[2] != "on" && a[2] != "off"))
      return "usage: ads fill FORMAT on|off (FORMAT: " + Formats() + ")";
    bool on = a[2] == "on";
    AdFormat f;
    // "all" is an extra word of this command and no format name, so it is matched before
    // ParseAdFormat sees it.
    if (a[1] == "all") {
      script.fill.fill(on);
    } else if (ads::ParseAdFormat(a[1], f)) {
      script.fill[static_cast<size_t>(f)] = on;
    } else {
      return "unknown ad format \"" + a[1] + "\" (one of " + Formats() + ")";
    }
    return {};
  }
  if (what == "latency" || what == "show-for") {
    double s;
    if (a.size() != 2) return "usage: ads " + what + " S";
    // Parsed into a local first, so a bad number leaves the script's previous value in place.
    if (!Seconds(a[1], s)) return "bad number \"" + a[1] + "\" (seconds, 0 or more)";
    (what == "latency" ? script.latency : script.showFor) = s;
    return {};
  }
  if (what == "reward") {
    if (a.size() != 2 || (a[1] != "earn" && a[1] != "skip")) return "usage: ads reward earn|skip";
    script.rewardEarned = a[1] == "earn";
    return {};
  }
  if (what == "click") {
    if (a.size() != 2 || a[1] != "banner") return "usage: ads click banner";
    // Null when no world runs or when the world's services hold no simulated network; both cases
    // get the same error.
    ads::SimulatedAdNetwork* live = Network(sim);
    if (!live) return "the ads run on another network than the simulated one";
    // A click that hits nothing is an error, so a script that expects a banner stops here instead
    // of going on as if it had been tapped.
    if (!live->ClickBanner()) return "no adaptive banner with an ad is on screen to click";
    return {};
  }
  return "unknown ads command \"" + what + "\" (fill, latency, show-for, reward, click)";
}

// Handles `set` first, since its value may span many words; what is left takes exactly one
// argument. As in AdsCommand, nothing in the script changes until the argument has been accepted.
std::string RemoteCommand(Simulator& sim, const Args& a) {
  ads::HttpAppServices::Script& script = sim.remoteScript();
  const std::string& what = a[0];
  if (what == "set") {
    if (a.size() < 3) return "usage: remote set KEY VALUE (VALUE is JSON: 30, false, \"text\")";
    // The value arrived split into words and is put together again with single spaces: `remote set
    // K [1, 2]` comes as "[1," and "2]" and becomes "[1, 2]".
    std::string text;
    for (size_t i = 2; i < a.size(); ++i) text += (i > 2 ? " " : "") + a[i];
    // Measured on the raw text, so a value nested too deep is turned away before any JSON tree is
    // built from it.
    if (ads::JsonNesting(text) > ads::kMaxJsonNesting) return "the value of " + a[1] + " nests too deep to be a configuration value";
    // With exceptions off, malformed text yields a discarded value, which the next line turns into
    // an error message.
    json value = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return "the value " + text + " of " + a[1] + " is not JSON (write 30, false or \"text\")";
    // A second `set` of the same key replaces the first.
    script.overrides[a[1]] = value;
    return {};
  }
  if (a.size() != 2) return "usage: remote " + what + (what == "latency" ? " S" : " " + Failures("|", "|"));
  if (what == "fail") {
    // Only names marked as scripted match, the same ones that Failures() lists, so the error never
    // offers a name that this loop would refuse.
    for (const auto& f : ads::HttpAppServices::kFailNames)
      if (f.scripted && a[1] == f.name) {
        // One failure is held at a time; naming another replaces it.
        script.fail.store(f.fail);
        return {};
      }
    return "unknown failure \"" + a[1] + "\" (" + Failures(", ", " or ") + ")";
  }
  if (what == "latency") {
    double s;
    if (!Seconds(a[1], s)) return "bad number \"" + a[1] + "\" (seconds, 0 or more)";
    script.latency.store(s);
    return {};
  }
  return "unknown remote command \"" + what + "\" (set, fail, latency)";
}

// The two built-in names win over files, so a file that is itself called "phone" has to be given
// with a path, such as ./phone.
std::string DeviceCommand(Simulator& sim, const Args& a) {
  engine::ScriptedDeviceProperties& d = sim.device();
  if (a[0] == "emulator" || a[0] == "phone") {
    // The whole map is replaced, so no field of a device file loaded earlier is left among the
    // built-in ones.
    d.values = a[0] == "emulator" ? kEmulator : kPhone;
    d.readable = true;
    return {};
  }
  std::string error;
  if (!sim.LoadDeviceFile(a[0], &error)) return error;
  return {};
}

// Validates the text, then the size of the jump, then asks the simulator whether the clock may
// move there; the clock is touched last, so a refused command has no effect.
std::string ClockCommand(Simulator& sim, const Args& a) {
  const std::string& w = a[0];
  // The sign is tested with signbit and not with s < 0, because "+-0" parses as -0.0, which is not
  // less than 0. "++5" already fails in ParseDouble, since from_chars takes no plus sign.
  double s;
  // One sign only: "+-5" is no jump (the number after the sign is read without one).
  if (w.size() < 2 || (w[0] != '+' && w[0] != '-') || !ParseDouble(std::string_view(w).substr(1), s) || std::signbit(s))
    return "bad clock jump \"" + w + "\" (+S or -S, seconds)";
  if (s > kLongestRun) return "clock " + w + " is beyond the bound of ten years (" + KAVNumber::FormatGeneral(kLongestRun) + " s)";
  double jump = w[0] == '+' ? s : -s;
  if (std::string error = sim.ClockMoveError(jump, "clock " + w); !error.empty()) return error;
  sim.clock().Advance(jump);
  return {};
}

// Checks nothing itself: Wait has validated the seconds and asked ClockMoveError before calling.
// Both amounts must be equal, or wall clock and real time would drift apart.
void WaitWhilePaused(Simulator& sim, double seconds) {
  sim.clock().Advance(seconds);
  sim.AddPausedTime(seconds);
}

// The world's reachability: the simulator's scripted one, or the browser's.
json NetField(const DumpSource& sim) { return !sim.running() || sim.world().reachability().IsReachable(); }

// False also when the scene has no AdAssignment, so the field is a boolean in either case.
json EmulatorField(const DumpSource& sim) {
  AdAssignment* a = sim.Instance<AdAssignment>();
  return a && a->IsEmulator();
}

// Without a FirebaseInit the result is an empty object, so a reader of the dump has to expect that
// "ready" and the others are absent.
json RemoteField(const DumpSource& sim) {
  FirebaseInit* f = sim.Instance<FirebaseInit>();
  if (!f) return json::object();
  const ads::RemoteSettings& s = f->settings();
  return {{"ready", s.IsFirebaseReady()}, {"review", s.isReviewApp}, {"adInterval", s.adInterval},
          {"interRuntimeInterval", s.interRuntimeInterval}};
}

// The keys are the same in every dump: a missing object shows as false, 0, "none" or an empty text
// instead of dropping its key.
json AdsField(const DumpSource& sim) {
  json d = json::object();
  AdAssignment* a = sim.Instance<AdAssignment>();
  KAVGoogleMobileAds* holder = sim.Instance<KAVGoogleMobileAds>();
  d["mediationReady"] = a && a->MediationReady();
  d["adInterval"] = a ? a->adInterval() : 0;
  d["banner"] = holder && holder->adaptiveBanner ? holder->adaptiveBanner->State() : "none";
  KAVCollapseBanner* collapse = sim.running() ? sim.world().FindObjectOfType<KAVCollapseBanner>(true) : nullptr;
  d["collapse"] = collapse ? collapse->State() : "none";
  d["loadingOverlay"] = a && a->obj_LoadingAds && a->obj_LoadingAds->activeSelf();
  d["interOpen"] = holder && holder->adsInterImage && holder->adsInterImage->isInterOpen;
  KAVNativeAdManager* native = sim.Instance<KAVNativeAdManager>();
  d["nativePool"] = native ? native->GetAvailableAdCount() : 0;
  d["lastTimeShowInter"] = a ? AdAssignment::FormatLocalTime(a->lastTimeShowInter) : "";
  // Keyed by format name. Both stay empty objects when there is no simulated network to count for,
  // which differs from a network that counted 0.
  json requests = json::object(), displays = json::object();
  if (ads::SimulatedAdNetwork* n = Network(sim))
    for (size_t i = 0; i < ads::kAdFormatCount; ++i) {
      auto f = static_cast<AdFormat>(i);
      requests[ads::AdFormatName(f)] = n->Requests(f);
      displays[ads::AdFormatName(f)] = n->Displays(f);
    }
  d["requests"] = requests;
  d["displays"] = displays;
  return d;
}

}  // namespace sim
