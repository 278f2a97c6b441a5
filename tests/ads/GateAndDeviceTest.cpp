// The connectivity gate, emulator detection, the image interstitial's open flag, the collapsible
// banner and the loading overlay view.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AdsFixture.h"
#include "ads/JsonDepth.h"
#include "platform/DevicePropertiesFile.h"

namespace {

using ads::AdFormat;

// The gate reports a lost network in two ways, and this test separates them: the panel, the log
// line and the idle hold follow the current state and may come and go, while the event waits for
// the first connection and then stays silent. The single handler counts calls, so a repeat would
// show as 2.
TEST(InternetChecker, LaunchingOfflineShowsThePanelUntilTheNetworkReturns) {
  AdsWorldOptions o;
  o.online = false;
  AdsWorld w(o);
  int raised = 0;
  w.gate->OnHasInternet += [&] { ++raised; };
  w.Run(0.04);  // the first fixed step follows the start
  EXPECT_TRUE(w.panel->activeSelf());
  EXPECT_EQ(w.log.Count("No Internet"), 1);
  EXPECT_EQ(w.holds().Count(ads::kHoldNoNetwork), 1);
  // The run now totals 3.6 s, so the waiting message falls at about 1.5, 2.5 and 3.5 s. A fourth
  // would come at about 4.5 s, well clear of the edge.
  w.Run(3.56);
  EXPECT_EQ(w.log.Count("No Internet"), 1) << "only changes are logged";
  EXPECT_EQ(w.log.Count("Waiting for internet connection"), 3) << "every second after the first test at 0.5 s";
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(w.holds().Count(ads::kHoldNoNetwork), 1) << "one hold however many offline steps";

  w.net.reachable = true;
  // One frame is enough for the panel, the log and the hold, because they do not wait for the
  // one-second polling that raises the event.
  w.Frame();
  EXPECT_FALSE(w.panel->activeSelf());
  EXPECT_EQ(w.log.Count("Has Internet"), 1);
  EXPECT_FALSE(w.holds().Held()) << "the idle countdown resumes";
  w.Run(1.0);
  EXPECT_EQ(raised, 1) << "within a second";

  w.net.reachable = false;
  w.Run(2);
  EXPECT_TRUE(w.panel->activeSelf());
  EXPECT_EQ(w.log.Count("No Internet"), 2);
  w.net.reachable = true;
  // Three seconds cover several polling periods, so an event raised again after the second outage
  // would be counted.
  w.Run(3);
  EXPECT_EQ(w.log.Count("Has Internet"), 2);
  EXPECT_EQ(raised, 1) << "the event is one-shot";
}

TEST(InternetChecker, LaunchingOnlineReportsAtTheFirstStepAndRaisesAfterHalfASecond) {
  AdsWorld w;
  int raised = 0;
  w.gate->OnHasInternet += [&] { ++raised; };
  w.Run(0.04);
  EXPECT_EQ(w.log.Count("Has Internet"), 1);
  EXPECT_FALSE(w.panel->activeSelf());
  EXPECT_FALSE(w.holds().Held());
  // This brings the time to 0.45 s, just before the first connectivity test at 0.5 s; the next 0.1
  // s crosses it.
  w.Run(0.41);
  EXPECT_EQ(raised, 0);
  w.Run(0.1);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(w.log.Count("Waiting for internet connection"), 0);

  // The callback stores the negated result, so true proves both that it ran and that it reported
  // no network. No frame runs in between, so the answer and the panel must come from within the
  // call itself.
  bool answer = false;
  w.net.reachable = false;
  w.gate->CheckInternet([&](bool has) { answer = !has; });
  EXPECT_TRUE(answer);
  EXPECT_TRUE(w.panel->activeSelf());
}

// A gate that replaces another must not leave the old one's idle hold behind, since with its owner
// destroyed nothing would end it and the idle countdown would stay stopped.
TEST(InternetChecker, ALaterGateReplacesTheFirst) {
  AdsWorldOptions o;
  o.online = false;
  AdsWorld w(o);
  w.Run(0.04);
  ASSERT_EQ(w.holds().Count(ads::kHoldNoNetwork), 1);
  InternetChecker* first = w.gate;
  // The reference is taken while the first gate is alive and tests false once the component is
  // destroyed. The raw pointer must not be dereferenced after the frame below.
  engine::Ref<InternetChecker> firstRef(first);
  engine::GameObject* other = w.world->CreateGameObject("Gate2");
  InternetChecker* second = other->AddComponent<InternetChecker>();
  // The instance changes as soon as the component is added; the older component is only expected
  // to be gone after the next frame.
  EXPECT_EQ(InternetChecker::Instance(*w.world), second);
  w.Frame();
  EXPECT_FALSE(firstRef) << "the older component is destroyed";
  EXPECT_NE(w.world->Find("InternetChecker"), nullptr) << "its object stays";
  w.Run(0.05);
  // The second gate is offline too and takes a hold of its own, so a leftover from the first would
  // make this 2.
  EXPECT_EQ(w.holds().Count(ads::kHoldNoNetwork), 1) << "the older gate's hold went with it";
  w.net.reachable = true;
  w.Run(0.05);
  EXPECT_FALSE(w.holds().Held());
}

// Real-looking build properties and what the test of them says.
struct Device {
  // Becomes the suffix of the generated test name, so it has to be unique among the rows and
  // contain only letters, digits or underscores, as GoogleTest requires.
  const char* name;
  const char* model;
  const char* product;
  const char* hardware;
  const char* fingerprint;
  const char* manufacturer;
  const char* brand;
  const char* device;
  // The verdict expected from both queries of the checker.
  bool emulator;
};

class Emulator : public ::testing::TestWithParam<Device> {};

TEST_P(Emulator, IsDetectedFromTheBuildFields) {
  const Device& d = GetParam();
  // Declared before the world because the options carry only its address: locals are destroyed in
  // reverse order, so the properties outlive the world that reads them.
  engine::ScriptedDeviceProperties props;
  props.values = {{"MODEL", d.model}, {"PRODUCT", d.product}, {"HARDWARE", d.hardware}, {"FINGERPRINT", d.fingerprint},
                  {"MANUFACTURER", d.manufacturer}, {"BRAND", d.brand}, {"DEVICE", d.device}};
  AdsWorldOptions o;
  o.withRemote = false;
  o.device = &props;
  AdsWorld w(o);
  EXPECT_EQ(w.checker->IsEmulator(), d.emulator);
  EXPECT_EQ(w.checker->CheckAndroidEmulator(), d.emulator);
}

// The first three rows are phones that must not match. Many of the others change a single property
// to pin one rule: goldfish differs only in its hardware, sdkInTheProduct only in a product
// containing sdk. The two generic-brand rows belong together: a generic brand counts only when the
// device name is generic as well. The upperCaseGeneric row shows that the fingerprint is compared
// without regard to case.
INSTANTIATE_TEST_SUITE_P(
    Devices, Emulator,
    ::testing::Values(
        Device{"pixel7", "Pixel 7", "panther", "panther", "google/panther/panther:14/UQ1A.240205.004/11269751:user/release-keys", "Google", "google", "panther", false},
        Device{"galaxyS23", "SM-S911B", "dm1qxxx", "qcom", "samsung/dm1qxxx/dm1q:14/UP1A.231005.007/S911BXXU3BWK5:user/release-keys", "samsung", "samsung", "dm1q", false},
        Device{"redmiNote12", "23021RAAEG", "tapas_global", "qcom", "Redmi/tapas_global/tapas:13/TKQ1.221114.001/V14.0.5.0.TMGMIXM:user/release-keys", "Xiaomi", "Redmi", "tapas", false},
        Device{"studioEmulator", "sdk_gphone64_x86_64", "sdk_gphone64_x86_64", "ranchu", "google/sdk_gphone64_x86_64/emu64xa:14/UE1A.230829.036/10774183:userdebug/dev-keys", "Google", "google", "emu64xa", true},
        Device{"oldGenericFingerprint", "Nexus 5", "hammerhead", "hammerhead", "Generic/sdk/generic:4.4/KK/1:eng/test-keys", "LGE", "google", "hammerhead", true},
        Device{"unknownFingerprint", "Pixel", "sailfish", "sailfish", "unknown", "Google", "google", "sailfish", true},
        Device{"googleSdkModel", "google_sdk", "hammerhead", "hammerhead", "google/hammerhead/hammerhead:6.0/M/1:user/release-keys", "LGE", "google", "hammerhead", true},
        Device{"x86Emulator", "Android SDK built for x86", "hammerhead", "hammerhead", "google/x/x:8/O/1:user/release-keys", "unknown", "google", "generic_x86", true},
        Device{"genymotion", "Custom Phone", "vbox86p", "vbox86", "Android/vbox86p/vbox86p:9/PI/1:userdebug/test-keys", "Genymotion", "Android", "vbox86p", true},
        Device{"genericBrandAndDevice", "Phone", "phone", "phone", "acme/phone/phone:12/S/1:user/release-keys", "Acme", "generic", "generic_arm64", true},
        Device{"genericBrandOnly", "Phone", "phone", "phone", "acme/phone/phone:12/S/1:user/release-keys", "Acme", "generic", "phone", false},
        Device{"goldfish", "Phone", "phone", "goldfish", "acme/phone/phone:12/S/1:user/release-keys", "Acme", "acme", "phone", true},
        Device{"sdkInTheProduct", "Phone", "mysdkbuild", "phone", "acme/phone/phone:12/S/1:user/release-keys", "Acme", "acme", "phone", true},
        Device{"upperCaseGeneric", "Phone", "phone", "phone", "GENERIC/phone/phone:12/S/1:user/release-keys", "Acme", "acme", "phone", true},
        Device{"bluestacksSimulator", "Phone", "phone_simulator", "phone", "acme/phone/phone:12/S/1:user/release-keys", "Acme", "acme", "phone", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceChecker, WithoutPropertiesTheDeviceIsNoEmulator) {
  AdsWorldOptions o;
  o.withRemote = false;
  AdsWorld w(o);
  EXPECT_FALSE(w.checker->IsEmulator());
  // Covers a source that exists but cannot be read, as opposed to no source at all above. The
  // reader reports this through its return value, which callers have to check before using the
  // fields.
  engine::ScriptedDeviceProperties unreadable;
  unreadable.readable = false;
  DeviceChecker::BuildFields fields;
  EXPECT_FALSE(DeviceChecker::ReadBuildFields(unreadable, fields));
}

TEST(DevicePropertiesFile, ReadsTheSevenFieldsAndRejectsWhatItCannotRead) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time from writing into, or deleting,
  // each other's directory.
  fs::path dir = fs::temp_directory_path() / ("tapfield-device-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The stream is a temporary that is destroyed at the end of its statement, so the file is
  // flushed and closed before its path goes to the loader.
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  std::string error;
  // The sample mixes in a comment, a blank line, an unknown key and blanks around the DEVICE pair.
  // The checks below show that outer blanks are trimmed while the one inside "Pixel 7" is kept.
  auto props = platform::DevicePropertiesFile::Load(
      write("ok.props", "# a Pixel 7\nMODEL=Pixel 7\nPRODUCT=panther\nHARDWARE=panther\n\nFINGERPRINT=google/panther:14/user\n"
                        "MANUFACTURER=Google\nBRAND=google\nDEVICE = panther \nro.extra=ignored\n"),
      &error);
  ASSERT_TRUE(props) << error;
  std::string v;
  ASSERT_TRUE(props->Read("DEVICE", v));
  EXPECT_EQ(v, "panther");
  ASSERT_TRUE(props->Read("MODEL", v));
  EXPECT_EQ(v, "Pixel 7");

  // The faulty text is on the second line, and the message counts lines from 1, hence bad.props:2.
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(write("bad.props", "MODEL=Pixel\nthis line has no equals sign\n"), &error));
  EXPECT_NE(error.find("bad.props:2: expected NAME=value"), std::string::npos) << error;
  // Two of the seven fields are given, and the message has to name the other five together instead
  // of stopping at the first.
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(write("short.props", "MODEL=Pixel\nBRAND=google\n"), &error));
  EXPECT_NE(error.find("PRODUCT, HARDWARE, FINGERPRINT, MANUFACTURER, DEVICE are missing"), std::string::npos) << error;
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(dir / "absent.props", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(dir, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);

  // A device or a FIFO is not opened (one that never ends, or one that blocks the open); a file
  // is read up to a bound: of a line, and of the whole file.
  EXPECT_FALSE(platform::DevicePropertiesFile::Load("/dev/zero", &error));
  EXPECT_EQ(error, "cannot read the device properties file \"/dev/zero\": it is a device, not a file; name a file of "
                   "NAME=value lines");
  // The text is 5000 bytes with no newline at all, so the line bound must stop the read without
  // waiting for a line end.
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(write("endless.props", std::string(5000, 'x')), &error));
  EXPECT_NE(error.find("endless.props:1: a line longer than 4096 bytes; a device properties file holds short "
                       "NAME=value lines"),
            std::string::npos)
      << error;
  // One byte over the limit: 1048576 + 1 newlines. Each line is empty, so the line bound cannot
  // trigger and only the bound on the whole file can refuse it.
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(write("blank.props", std::string((1 << 20) + 1, '\n')), &error));
  EXPECT_NE(error.find("blank.props: larger than 1048576 bytes (1 MiB)"), std::string::npos) << error;
  // MODEL= takes 6 bytes and the value 4090, together 4096. The line bound is inclusive, so
  // loading gets past this line and fails only for the absent fields.
  std::string long_value = "MODEL=" + std::string(4090, 'x') + "\n";  // exactly 4096 bytes before its newline
  EXPECT_FALSE(platform::DevicePropertiesFile::Load(write("long.props", long_value), &error));
  EXPECT_NE(error.find("are missing"), std::string::npos) << error;
  fs::remove_all(dir);
}

// A world without remote configuration, for tests that need ads running at a known time. The
// options come from a static function because the base class is constructed before this object's
// own members exist.
struct ImageWorld : AdsWorld {
  static AdsWorldOptions Options() {
    AdsWorldOptions o;
    o.withRemote = false;
    return o;
  }
  ImageWorld() : AdsWorld(Options()) {
    firebase = world->CreateGameObject("FirebaseInit")->AddComponent<FirebaseInit>();
    // Review mode holds ads back, so it is switched off before a test runs its first frame.
    settings().isReviewApp = false;
  }
};

TEST(KAVInterstitialImage, TheOpenFlagOutlastsTheAdByOneSecond) {
  ImageWorld w;
  w.Run(2.5);  // loaded
  int done = 0;
  EXPECT_TRUE(w.image->ShowInterstitialAd([&] { ++done; }));
  EXPECT_TRUE(w.image->isInterOpen);
  w.Run(3.05);  // closed by the player after 3 s
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(w.image->isInterOpen);
  w.Run(0.9);
  EXPECT_TRUE(w.image->isInterOpen);
  w.Run(0.15);
  EXPECT_FALSE(w.image->isInterOpen);
  EXPECT_EQ(w.Requests(AdFormat::Image), 2) << "the next ad is loaded after the close";
}

TEST(KAVInterstitialImage, ASecondCloseWithinTheSecondRestartsTheWait) {
  ImageWorld w;
  w.network().script.latency = 0.1;
  w.Run(2.5);
  w.network().script.showFor = 0.5;
  ASSERT_TRUE(w.image->ShowInterstitialAd({}));
  w.Run(0.55);  // closed; the next ad loads in 0.1 s
  // Enough for the replacement ad, requested after the close, to arrive with the 0.1 s latency set
  // above; otherwise the second show would have nothing to open.
  w.Run(0.15);
  ASSERT_TRUE(w.image->ShowInterstitialAd({}));
  w.Run(0.55);  // second close, 0.7 s after the first
  w.Run(0.6);
  // Counted from the first opening, the closes fall at 0.5 s and 1.2 s and this check at 1.85 s. A
  // wait left over from the first close would have cleared the flag at 1.5 s; the restarted one
  // ends at 2.2 s, before the last check at 2.35 s.
  EXPECT_TRUE(w.image->isInterOpen) << "1 s counts from the second close";
  w.Run(0.5);
  EXPECT_FALSE(w.image->isInterOpen);
}

TEST(KAVInterstitialImage, WithoutAnAdOrOnAnEmulatorTheCallbackRunsAtOnce) {
  engine::ScriptedDeviceProperties emulator;
  emulator.values = {{"HARDWARE", "ranchu"}};
  for (bool onEmulator : {false, true}) {
    AdsWorldOptions o;
    o.withRemote = false;
    // On the emulator the network does have an ad to give, so a refusal there can only come from
    // the emulator check and not from an empty stock.
    o.network.fill[static_cast<size_t>(AdFormat::Image)] = onEmulator;  // no fill off the emulator
    if (onEmulator) o.device = &emulator;
    AdsWorld w(o);
    w.firebase = w.world->CreateGameObject("FirebaseInit")->AddComponent<FirebaseInit>();
    w.settings().isReviewApp = false;
    w.Run(2.5);
    // Raised by hand so the two refusals can be told apart: a missing ad clears the flag, while
    // the emulator path returns without touching it.
    w.image->isInterOpen = true;
    int done = 0;
    EXPECT_FALSE(w.image->ShowInterstitialAd([&] { ++done; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.image->isInterOpen, onEmulator) << "an emulator leaves the flag as it was";
    EXPECT_EQ(w.Displays(AdFormat::Image), 0);
  }
}

// Called directly (as the loading view does) while another full-screen ad is open, the image ad
// stays closed and the caller goes on at once; once that ad has gone, it shows.
TEST(KAVInterstitialImage, NeverOpensOverAnotherFullScreenAd) {
  ImageWorld w;
  w.Run(2.5);
  int done = 0;
  {
    // Stands in for another open ad by taking the same kind of hold; leaving the block releases
    // it.
    ads::IdleHold other = w.holds().Take(ads::kHoldFullScreenAd);
    EXPECT_FALSE(w.image->ShowInterstitialAd([&] { ++done; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(w.Displays(AdFormat::Image), 0);
  }
  // No time passes after the refusal, so this shows the ad loaded earlier: the refused call has
  // not used it up.
  EXPECT_TRUE(w.image->ShowInterstitialAd({}));
  EXPECT_EQ(w.Displays(AdFormat::Image), 1);
}

TEST(KAVInterstitialImage, InitTwiceLoadsEverythingOnce) {
  ImageWorld w;
  w.Run(2.5);
  int banner = w.Requests(AdFormat::Banner), image = w.Requests(AdFormat::Image), native = w.Requests(AdFormat::Native);
  w.holder->Init();
  EXPECT_EQ(w.Requests(AdFormat::Banner), banner);
  EXPECT_EQ(w.Requests(AdFormat::Image), image);
  EXPECT_EQ(w.Requests(AdFormat::Native), native);
  // Without this, the comparisons above would also pass if nothing had ever been requested.
  EXPECT_EQ(image, 1);
}

// Each round takes 31 s: a 30 s wait and 1 s until the network answers. The first failure comes at
// about 1 s, so the retry is due at 31 s, and the loop looks at 30.9 and 31.1 s. The final
// one-second run lets that request fail, which keeps every round at the same offset.
TEST(KAVCollapseBanner, FailedLoadsAreRetriedEveryThirtySecondsWithAFreshView) {
  ImageWorld w;
  w.network().script.fill[static_cast<size_t>(AdFormat::Collapse)] = false;
  w.collapse->Init();
  auto firstView = w.collapse->collapseBanner;
  w.Run(1.1);
  EXPECT_EQ(w.log.Count(engine::LogLevel::Warning, "Collapse banner failed to load: No fill."), 1);
  for (int retry = 1; retry <= 3; ++retry) {
    w.Run(29.8);
    EXPECT_EQ(w.Requests(AdFormat::Collapse), retry);
    w.Run(0.2);
    EXPECT_EQ(w.Requests(AdFormat::Collapse), retry + 1);
    w.Run(1);
  }
  EXPECT_NE(w.collapse->collapseBanner, firstView);
  // The first load and three retries, each logged once.
  EXPECT_EQ(w.log.Count(engine::LogLevel::Warning, "Collapse banner failed to load: No fill."), 4);
  w.network().script.fill[static_cast<size_t>(AdFormat::Collapse)] = true;
  // Long enough for the 30 s wait and the 1 s answer, with about 0.1 s to spare.
  w.Run(31);
  EXPECT_EQ(w.log.Count("Collapse banner loaded"), 1);
  EXPECT_STREQ(w.collapse->State(), "shown") << "not hidden: it shows as soon as its ad arrives";
  EXPECT_EQ(w.Displays(AdFormat::Collapse), 1);
}

TEST(KAVCollapseBanner, TheFlagFollowsTheLastRequestExceptInReviewModeOrOnAnEmulator) {
  ImageWorld w;
  w.collapse->ActiveCollapseBannerView(true);
  EXPECT_TRUE(w.assignment->isShowCollapseBanner) << "set before Init, with nothing on screen";
  EXPECT_STREQ(w.collapse->State(), "none");
  w.collapse->ActiveCollapseBannerView(false);
  EXPECT_FALSE(w.assignment->isShowCollapseBanner);
  w.collapse->Init();
  w.settings().isReviewApp = true;
  w.collapse->ActiveCollapseBannerView(true);
  // The flag was already false from the request before, so review mode ignores the new request
  // instead of recording it.
  EXPECT_FALSE(w.assignment->isShowCollapseBanner);
  EXPECT_STREQ(w.collapse->State(), "hidden");
}

TEST(KAVLoadingAdsView, LogsWhetherTheNetworkIsThere) {
  for (bool online : {true, false}) {
    AdsWorldOptions o;
    o.online = online;
    AdsWorld w(o);
    w.settings().isReviewApp = false;
    engine::GameObject* viewObject = w.world->CreateGameObject("LoadingAdsView");
    engine::GameObject* overlay = w.world->CreateGameObject("obj_LoadingAds", viewObject->transform());
    auto* view = viewObject->AddComponent<KAVLoadingAdsView>();
    // Assigned before the first frame, because the view hides its overlay when it starts and needs
    // the reference by then.
    view->obj_LoadingAds = overlay;
    w.Frame();
    EXPECT_FALSE(overlay->activeSelf()) << "hidden before the first frame";
    int done = 0;
    view->ShowLoadingViewAds([&] { ++done; }, false);
    // The log count compares whole messages: online, "Nointer netTrue" does not count as "Nointer
    // net". Offline, the bare message is written in addition to the one ending in False.
    if (online) {
      EXPECT_EQ(w.log.Count("Nointer netTrue"), 1);
      EXPECT_EQ(w.log.Count("Nointer net"), 0);
    } else {
      EXPECT_EQ(w.log.Count("Nointer netFalse"), 1);
      EXPECT_EQ(w.log.Count("Nointer net"), 1);
    }
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(overlay->activeSelf());
  }
}

// The callback belongs to the end of the whole flow, not to the view's own overlay. That overlay
// has gone by 1.05 s, the interstitial has been displayed by 3.1 s, and the callback has come by
// 6.2 s.
TEST(KAVLoadingAdsView, ShowWithTheDefaultInterstitialCallsBackOnceWhenTheFlowEnds) {
  AdsWorld w;
  w.Run(3);  // configured: review mode off
  ASSERT_FALSE(w.settings().isReviewApp);
  engine::GameObject* viewObject = w.world->CreateGameObject("LoadingAdsView");
  auto* view = viewObject->AddComponent<KAVLoadingAdsView>();
  view->obj_LoadingAds = w.world->CreateGameObject("overlay", viewObject->transform());
  w.Frame();
  w.Pace(0);
  int done = 0;
  view->Show([&] { ++done; }, true);
  EXPECT_TRUE(view->Shown());
  w.Run(1.05);
  EXPECT_FALSE(view->Shown());
  EXPECT_EQ(done, 0);
  w.Run(2.05);  // the orchestration's overlay, then the interstitial
  EXPECT_EQ(w.Displays(AdFormat::Interstitial), 1);
  EXPECT_EQ(done, 0);
  w.Run(3.1);
  EXPECT_EQ(done, 1);
  // Extra time in which a second callback would be caught.
  w.Run(5);
  EXPECT_EQ(done, 1);
}

}  // namespace

namespace {

TEST(AdContent, MalformedUnitsAndDocumentsAreContentErrors) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tapfield-adcontent-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Data");
  // Six faults in one document, to show that the check collects them all instead of stopping at
  // the first. The unit of KAVCollapseBanner is well formed and must add no message.
  std::ofstream(dir / "Data" / "AdSettings.json") << R"({"remoteConfigUrl": "../secrets.json", "colour": 1,
    "units": {"KAVAdaptiveBanner": "ca-app-pub-123/456", "KAVCollapseBanner": "ca-app-pub-7203961958341662/8190374512",
              "KAVInterstitialImage": 42, "KAVBanner": "ca-app-pub-7203961958341662/8190374512"}})";
  // Valid JSON of the wrong shape, so the complaint is about the document's form and not its
  // syntax.
  std::ofstream(dir / "Data" / "RemoteConfig.json") << "[1, 2]";
  std::vector<std::string> errors = ads::CheckAdContent(dir);
  auto has = [&](const std::string& part) {
    for (auto& e : errors)
      if (e.find(part) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("content/Data/AdSettings.json: $.units.KAVAdaptiveBanner: \"ca-app-pub-123/456\" is not an ad unit identifier; write ca-app-pub-<16 digits>/<10 digits>"));
  EXPECT_TRUE(has("content/Data/AdSettings.json: $.units.KAVInterstitialImage: 42 is not an ad unit identifier"));
  EXPECT_TRUE(has("content/Data/AdSettings.json: $.units.KAVBanner: no component by that name takes an ad unit"));
  EXPECT_TRUE(has("content/Data/AdSettings.json: $.units: the unit of KAVNativeAdManager is missing"));
  EXPECT_TRUE(has("content/Data/AdSettings.json: $.remoteConfigUrl: \"../secrets.json\" must name a file inside content/"));
  EXPECT_TRUE(has("content/Data/AdSettings.json: $.colour: unknown setting"));
  EXPECT_TRUE(has("content/Data/RemoteConfig.json: $: the document is one JSON object of keys and values"));
  // Together with the seven searches above this proves that there are no further messages, such as
  // one for the valid unit.
  EXPECT_EQ(errors.size(), 7u);
  // The all-zero identifier passes because only the form is checked, not whether such a unit
  // exists.
  for (const char* good : {"ca-app-pub-3940256099942544/6300978111", "ca-app-pub-0000000000000000/0000000000"})
    EXPECT_TRUE(ads::IsAdUnitId(good)) << good;
  // Each breaks the form in one place: 15 digits in the first group, 11 in the second, a hyphen in
  // place of the slash, a letter among the digits.
  for (const char* bad : {"ca-app-pub-394025609994254/6300978111", "ca-app-pub-3940256099942544/63009781111",
                          "ca-app-pub-3940256099942544-6300978111", "ca-app-pub-39402560999425x4/6300978111", ""})
    EXPECT_FALSE(ads::IsAdUnitId(bad)) << bad;
  fs::remove_all(dir);
}

}  // namespace

namespace {

TEST(AdContent, DeepNestingIsRefusedBeforeAnythingWalksIt) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ads::JsonNesting(deep), 100000u);
  // The object, the array and the inner object make 3. The escaped quote must not end its string,
  // or the brace after it would be counted as a fourth level.
  EXPECT_EQ(ads::JsonNesting(R"({"a": "[[[[", "b": [1, {"c": "\"{"}]})"), 3u) << "brackets inside strings do not count";
  nlohmann::json out;
  std::string error;
  EXPECT_FALSE(ads::HttpAppServices::ParseDocument(R"({"bop_tapper_ad_interval": )" + deep + "}", "http://x/", out, &error));
  EXPECT_NE(error.find("nests deeper than 32 levels"), std::string::npos) << error;

  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tapfield-addeep-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Starts from the real content and replaces one file, so the single error expected below can
  // only be about the replaced settings.
  fs::copy(TAPFIELD_CONTENT_DIR "/Data", dir / "Data", fs::copy_options::recursive);
  std::ofstream(dir / "Data" / "AdSettings.json") << R"({"units": {"KAVAdaptiveBanner": )" + deep + "}}";
  std::vector<std::string> errors = ads::CheckAdContent(dir);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("content/Data/AdSettings.json: nested deeper than 32 levels"), std::string::npos) << errors[0];
  fs::remove_all(dir);
}

// A number beyond the double range is an error of the document, not an exception that ends the
// program (the content check aborted on it, and so would a remote answer holding one).
TEST(AdContent, NumbersBeyondTheDoubleRangeAreRefusedAsNotJson) {
  nlohmann::json out;
  std::string error;
  // The largest double is about 1.8e308, so 1e400 does not fit. The JSON library reports this as a
  // range error, a different exception type from its syntax errors, so handling syntax errors
  // alone would let it through.
  EXPECT_FALSE(ads::HttpAppServices::ParseDocument(R"({"bop_tapper_ad_interval": 1e400})", "http://x/", out, &error));
  EXPECT_NE(error.find("from http://x/ is not JSON"), std::string::npos) << error;

  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tapfield-adrange-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy(TAPFIELD_CONTENT_DIR "/Data", dir / "Data", fs::copy_options::recursive);
  // The number is the whole document here, and negative. It has to be refused while parsing,
  // before any check that the settings are an object.
  std::ofstream(dir / "Data" / "AdSettings.json") << "-1e400";
  std::vector<std::string> errors = ads::CheckAdContent(dir);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("content/Data/AdSettings.json: not JSON: "), std::string::npos) << errors[0];
  fs::remove_all(dir);
}

}  // namespace
