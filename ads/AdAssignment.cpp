// Ad orchestration and pacing.
#include "ads/AdAssignment.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "ads/AdMediation.h"
#include "ads/AdServices.h"
#include "ads/DeviceChecker.h"
#include "ads/FirebaseInit.h"
#include "ads/KAVAdaptiveBanner.h"
#include "ads/KAVGoogleMobileAds.h"
#include "ads/KAVInterstitialImage.h"
#include "ads/SceneOverlay.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"

namespace {

// Decides when a full-screen ad may open and reports the outcome to the caller's callbacks. Awake
// finds the shared holds and settings, Start reads the stored time and initialises mediation, and
// the callback of that initialisation subscribes to foreground events. Paced requests compare
// lastTimeShowInter with adInterval(), and a counted ad that closes moves that time forward in
// memory and in the preferences. The holds tie the rest together: taking or releasing one drives
// the overlay and tells each request whether another ad is open. Callbacks given to the ad
// packages reach the component through a Ref, since it may be gone when they run.
constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

std::string AdAssignment::FormatLocalTime(double localSeconds) {
  using namespace std::chrono;
  int64_t whole = static_cast<int64_t>(std::floor(localSeconds));
  // Division rounds toward minus infinity so that rest stays within 0 to 86399 for times before
  // 1970. For -1 second, days is -(86400 / 86400) = -1 and rest is 86399, giving
  // 1969-12-31T23:59:59; plain division would give day 0 and a negative time of day.
  int64_t days = whole >= 0 ? whole / kSecondsPerDay : -((-whole + kSecondsPerDay - 1) / kSecondsPerDay);
  int64_t rest = whole - days * kSecondsPerDay;
  year_month_day ymd{sys_days{std::chrono::days{days}}};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()), static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return buf;
}

bool AdAssignment::ParseLocalTime(const std::string& text, double& localSeconds) {
  using namespace std::chrono;
  int y, mo, d, h, mi, s, n = 0;
  // %n stores how many characters were read and does not count among the six conversions. It stays
  // 0 if the scan stops early, so n == 19 means the whole text was used.
  if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6 || n != 19)
    return false;
  // sscanf skips blanks before a number and accepts one digit where two are allowed. Two leading
  // blanks with a one-digit month and day also make 19 characters, and only these fixed positions
  // reject that.
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // Checked before the conversion to days, so a date such as February 30 is refused. Every failure
  // leaves localSeconds untouched, which callers rely on for their own default.
  if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return false;
  int64_t days = sys_days{ymd}.time_since_epoch().count();
  localSeconds = static_cast<double>(days * kSecondsPerDay + h * 3600 + mi * 60 + s);
  return true;
}

std::span<const engine::StoredKey> AdAssignment::StoredKeys() {
  // Static storage, because the returned span points at this object.
  static constexpr engine::StoredKey kStored =
      engine::StoredKey::Text(kLastTimeShowInterKey, [](std::string_view text) {
        double seconds = 0;
        // An empty Refusal accepts the text; one with a message rejects it.
        if (ParseLocalTime(std::string(text), seconds)) return engine::StoredKey::Refusal{};
        return engine::StoredKey::Refusal{"which is not a local time of the form 2026-12-23T12:04:41"};
      });
  return {&kStored, 1};
}

// Gives -62135596800. With a clock past 1970, the time elapsed since then exceeds any 32-bit
// interval, so IsDue() holds.
double AdAssignment::EarliestLocalTime() {
  double t = 0;
  ParseLocalTime("0001-01-01T00:00:00", t);
  return t;
}

double AdAssignment::NowLocal() const {
  // Keeps fractions of a second, which FormatLocalTime drops: the time read back after a restart
  // can be up to one second earlier than the one held in memory.
  auto local = engine::Clock::Current().NowLocal().time_since_epoch();
  return std::chrono::duration<double>(local).count();
}

void AdAssignment::Awake() {
  ads::PlaceOverlay(*this, obj_LoadingAds);
  holds_ = &ads::IdleHolds::Of(world());
  settings_ = &ads::RemoteSettings::Of(world());
  // From here on, a change to the holds is enough to update the overlay, so the code that shows
  // ads never touches the object itself.
  Listen(holds_->Changed, engine::Bind(this, &AdAssignment::RefreshOverlay));
}

void AdAssignment::Start() {
  ads::AdServices& services = ads::AdServices::Of(world());
  // Set before Initialize, because OnMediationInitialized subscribes through this pointer.
  network_ = &services.network();
  engine::Ref<AdAssignment> self(this);
  services.mediation().Initialize([self] {
    if (AdAssignment* a = self.get()) a->OnMediationInitialized();
  });
  // Without a stored time the current one is used, so a first launch waits a full interval before
  // its first paced ad.
  std::string text = world().prefs().GetString(kLastTimeShowInterKey, FormatLocalTime(NowLocal()));
  if (!ParseLocalTime(text, lastTimeShowInter)) {
    engine::Log::Error(std::string("AdAssignment: the stored \"") + kLastTimeShowInterKey + "\" \"" + text +
                       "\" is not a local date and time (YYYY-MM-DDTHH:MM:SS); counting the last full-screen ad as never shown");
    lastTimeShowInter = EarliestLocalTime();
  }
}

void AdAssignment::OnMediationInitialized() {
  if (KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world())) holder->Init();
  engine::Log::Info("Init");
  // The subscription is made once; a second handler would ask for two app-open ads on each return
  // to the foreground.
  if (!subscribed_) {
    Listen(network_->AppStateChanged, engine::Bind(this, &AdAssignment::OnAppStateChanged));
    subscribed_ = true;
  }
}

bool AdAssignment::MediationReady() const { return ads::AdServices::Of(world()).mediation().IsInitialized(); }

bool AdAssignment::IsEmulator() const { return deviceChecker && deviceChecker->IsEmulator(); }

bool AdAssignment::FullScreenAdOpen() const { return holds_ && holds_->Held(ads::kHoldFullScreenAd); }

std::shared_ptr<ads::IdleHold> AdAssignment::FullScreenHold() {
  // std::function needs a copyable callable, so the hold is shared: all copies of a closed
  // callback refer to the same one, and releasing it through any of them ends it.
  return std::make_shared<ads::IdleHold>(holds_ ? holds_->Take(ads::kHoldFullScreenAd) : ads::IdleHold());
}

void AdAssignment::RefreshOverlay() {
  // Nothing to do before Awake has found the holds, or when no overlay object is assigned.
  if (!obj_LoadingAds || !holds_) return;
  const bool shown = holds_->Held(ads::kHoldLoadingOverlay) && !FullScreenAdOpen();
  if (obj_LoadingAds->activeSelf() != shown) obj_LoadingAds->SetActive(shown);
}

int AdAssignment::adInterval() const {
  return settings_ ? settings_->PacingInterval() : ads::RemoteSettings::kAdIntervalUntilReady;
}

// The limit is inclusive: with an interval of 30 and a last ad at 1000, 1029.5 is too early and
// 1030 is due.
bool AdAssignment::IsDue() const { return NowLocal() - lastTimeShowInter >= static_cast<double>(adInterval()); }

void AdAssignment::ShowInterstitial(const std::string& where, Callback onComplete) {
  // A request that is not due still completes, at once and before this method returns, so callers
  // can continue their flow from onComplete alone.
  if (!IsDue()) {
    if (onComplete) onComplete();
    return;
  }
  engine::Log::Info("Show interstitial: " + where);
  ads::AdMediation& mediation = ads::AdServices::Of(world()).mediation();
  // Never over another full-screen ad: the request ends as if none were available.
  if (!FullScreenAdOpen() && mediation.IsInitialized() && mediation.IsInterstitialAvailable()) {
    engine::Ref<AdAssignment> self(this);
    // The hold is taken while the callback is built, before the ad is asked to open, so no other
    // request can slip in between.
    mediation.ShowInterstitial([self, onComplete, hold = FullScreenHold()] {
      // Released before onComplete, which may itself request another full-screen ad. The pacing
      // time is taken at closing, not opening, and onComplete runs even if the component is gone.
      hold->Release();
      if (AdAssignment* a = self.get()) a->SaveLastTimeShowInter();
      if (onComplete) onComplete();
    });
    return;
  }
  // No ad was shown, so the pacing time stays as it was and the next request may try again
  // immediately.
  if (onComplete) onComplete();
}

void AdAssignment::ShowInterstitialImage(Callback onComplete) {
  // ReviewMode() is also true until Awake has found the settings, so no image ad opens before
  // then.
  if (ReviewMode() || IsEmulator() || !IsDue() || FullScreenAdOpen()) {
    if (onComplete) onComplete();
    return;
  }
  KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world());
  if (!holder || !holder->adsInterImage) {
    if (onComplete) onComplete();
    return;
  }
  holder->adsInterImage->ShowInterstitialAd([onComplete] {
    if (onComplete) onComplete();
  });
}

void AdAssignment::ShowRewardedVideo(Callback onComplete, Callback onFail, const std::string& where) {
  ads::AdMediation& mediation = ads::AdServices::Of(world()).mediation();
  // Until mediation is initialised the request counts as completed, not failed. There is no
  // IsDue() test in this method: rewarded videos are not paced, though a completed one delays the
  // next paced ad.
  if (!mediation.IsInitialized()) {
    if (onComplete) onComplete();
    return;
  }
  engine::Log::Info("Show rewardedVideo - " + where);
  engine::Ref<AdAssignment> self(this);
  if (FullScreenAdOpen()) {
    // Not over another full-screen ad; the player may ask again once it has closed.
    if (onFail) onFail();
  } else if (mediation.IsRewardedVideoAvailable()) {
    mediation.ShowRewardedVideo([self, onComplete, onFail, hold = FullScreenHold()](bool success) {
      hold->Release();
      // A skipped video reports failure and leaves the pacing time alone.
      if (success) {
        if (onComplete) onComplete();
        if (AdAssignment* a = self.get()) a->SaveLastTimeShowInter();
        engine::Log::Info("Show rewardedVideo success");
      } else {
        if (onFail) onFail();
        engine::Log::Info("Show rewardedVideo failed");
      }
    });
  } else if (mediation.IsInterstitialAvailable()) {
    mediation.ShowInterstitial([self, onComplete, hold = FullScreenHold()] {
      hold->Release();
      if (onComplete) onComplete();
      if (AdAssignment* a = self.get()) a->SaveLastTimeShowInter();
    });
  } else {
    if (onFail) onFail();
  }
}

void AdAssignment::SaveLastTimeShowInter() {
  engine::Log::Info("Save last time show inter");
  lastTimeShowInter = NowLocal();
  world().prefs().SetString(kLastTimeShowInterKey, FormatLocalTime(lastTimeShowInter));
}

bool AdAssignment::IsInterstitialAdReady() const { return ads::AdServices::Of(world()).mediation().IsInterstitialAvailable(); }

bool AdAssignment::IsRewardedAdReady() const { return ads::AdServices::Of(world()).mediation().IsRewardedVideoAvailable(); }

// The new routine's hold is taken before the old one's goes, so the overlay stays up between.
void AdAssignment::ShowLoadingInterstitialAds(Callback onComplete) {
  ads::IdleHold overlay = holds_ ? holds_->Take(ads::kHoldLoadingOverlay) : ads::IdleHold();
  StopRoutine(loadingRoutine_);
  loadingRoutine_ = StartRoutine(IEnumShowLoadingAds(std::move(overlay), std::move(onComplete)));
}

void AdAssignment::ShowLoadingInterstitialImageAds(Callback onComplete) {
  ads::IdleHold overlay = holds_ ? holds_->Take(ads::kHoldLoadingOverlay) : ads::IdleHold();
  // Separate handle from loadingRoutine_, so a request of one kind does not cancel a pending one
  // of the other.
  StopRoutine(loadingImageRoutine_);
  loadingImageRoutine_ = StartRoutine(IEnumShowLoadingImageAds(std::move(overlay), std::move(onComplete)));
}

engine::Routine AdAssignment::IEnumShowLoadingAds(ads::IdleHold overlay, Callback onComplete) {
  co_await engine::WaitSeconds(2);
  // Released first because ShowInterstitial may call onComplete synchronously, and the overlay
  // must be down by then. Whether an ad is due is tested only after the wait.
  overlay.Release();
  ShowInterstitial("", onComplete);
}

engine::Routine AdAssignment::IEnumShowLoadingImageAds(ads::IdleHold overlay, Callback onComplete) {
  co_await engine::WaitSeconds(2);
  overlay.Release();
  ShowInterstitialImage(onComplete);
}

void AdAssignment::ShowBanner() {
  // Stopping the old loop keeps a single one running and restarts its timing.
  StopRoutine(bannerLoop_);
  bannerLoop_ = StartRoutine(LoopShowBanner());
}

engine::Routine AdAssignment::LoopShowBanner() {
  // Looked up again after each wait instead of being kept, as the banner may be missing or
  // replaced by then.
  auto banner = [this] {
    KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world());
    return holder ? holder->adaptiveBanner.get() : nullptr;
  };
  co_await engine::WaitSeconds(3);
  if (KAVAdaptiveBanner* b = banner()) b->ActiveBannerAdaptive(true);
  engine::Log::Info("ShowBanner");
  // timeShowBanner is read once, so a new value takes effect at the next ShowBanner().
  const engine::WaitSeconds period(timeShowBanner), settle(0.5f);
  for (;;) {
    co_await period;
    // A collapse banner still showing delays the refresh until it has gone. With none and a period
    // of 60, the banner is activated at about 3 s, 63.5 s and 124 s.
    co_await engine::WaitUntil(engine::Bind(this, &AdAssignment::CollapseBannerGone));
    co_await settle;
    if (KAVAdaptiveBanner* b = banner()) b->ActiveBannerAdaptive(true);
  }
}

void AdAssignment::OnAppStateChanged(ads::AppState state) {
  if (state != ads::AppState::Foreground) return;
  if (ReviewMode()) return;
  if (IsEmulator()) return;
  ads::AdMediation& mediation = ads::AdServices::Of(world()).mediation();
  if (!mediation.IsInitialized()) return;
  KAVGoogleMobileAds* holder = KAVGoogleMobileAds::Instance(world());
  if (holder && holder->adsInterImage && holder->adsInterImage->isInterOpen) return;
  // Not over another full-screen ad, nor in front of the interstitial the overlay announces.
  if (FullScreenAdOpen() || (holds_ && holds_->Held(ads::kHoldLoadingOverlay))) return;
  // The callback only releases the hold: an app-open ad neither checks nor moves the pacing time.
  mediation.ShowAppOpenAd([hold = FullScreenHold()] { hold->Release(); });
}

void AdAssignment::Fields(engine::FieldVisitor& v) {
  v("deviceChecker", deviceChecker);
  v("IsTesting", IsTesting);
  v("obj_LoadingAds", obj_LoadingAds);
}
