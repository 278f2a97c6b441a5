// The simulated ad network: house ads with scripted fill, latency and outcomes.
#include "ads/SimulatedAdNetwork.h"

#include <algorithm>

#include "ads/Deliveries.h"

namespace ads {

namespace {
// Plays the part of the ad SDK and the mediation package. Each load is counted and recorded, its
// fill is decided at once from the script, and the answer is queued on Deliveries for
// script.latency seconds later. Queued answers hold a weak copy of alive_ and do nothing once the
// network is gone. Full-screen ads of all formats share open_, where a timer or the player closes
// them through Close. The mediation formats need Initialize first; banners, image interstitials
// and native ads do not.
const char* const kFormatNames[kAdFormatCount] = {"banner", "collapse", "interstitial", "rewarded", "appopen", "native", "image"};
const AdError kNoFill{"No fill."};
}  // namespace

// The enum value is the index, so the table must keep the order of AdFormat: Rewarded is 3 and
// gives "rewarded".
const char* AdFormatName(AdFormat format) { return kFormatNames[static_cast<size_t>(format)]; }

// The match is exact and case-sensitive; on false, format keeps the value the caller gave it.
bool ParseAdFormat(const std::string& name, AdFormat& format) {
  for (size_t i = 0; i < kAdFormatCount; ++i)
    if (name == kFormatNames[i]) {
      format = static_cast<AdFormat>(i);
      return true;
    }
  return false;
}

// Integer arithmetic: a width of 360 gives 54, 320 gives 48 and is raised to 50, 700 gives 105 and
// is cut to 90.
AdSize AdSize::AnchoredAdaptive(int width) {
  AdSize s;
  s.kind = Kind::AnchoredAdaptive;
  s.width = width;
  // Portrait phones get a banner of about 15% of the width, between 50 and 90 high.
  s.height = std::clamp(width * 15 / 100, 50, 90);
  return s;
}

// ---------------------------------------------------------------- banners

class SimulatedAdNetwork::SimBanner : public BannerView, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(SimulatedAdNetwork& net, std::string unit) : net_(net), alive_(net.alive_), unit_(std::move(unit)) {}
  void LoadAd(const AdRequest& request) override {
    if (destroyed_) return;
    // The presence of the key alone makes this a collapsing banner; its value is not read.
    auto it = request.extras.find("collapsible");
    format_ = it != request.extras.end() ? AdFormat::Collapse : AdFormat::Banner;
    net_.Request(format_, unit_);
    // Decided now, so a script changed while the request is under way affects the next load and
    // not this one.
    bool fills = net_.Fills(format_);
    std::weak_ptr<SimBanner> self = shared_from_this();
    std::weak_ptr<bool> alive = alive_;
    // The banner is held weakly: if its owner drops it before the answer, the answer is discarded.
    net_.deliveries_.After(net_.script.latency, [self, alive, fills] {
      auto b = self.lock();
      if (!b || alive.expired() || b->destroyed_) return;
      if (fills) {
        b->loaded_ = true;
        b->OnBannerAdLoaded.Invoke();
        // A visible banner counts its display as soon as it loads. The state is tested after the
        // event because a handler may have hidden or destroyed the banner.
        if (b->visible_ && !b->destroyed_) b->net_.Display(b->format_, b->unit_);
      } else {
        b->OnBannerAdLoadFailed.Invoke(kNoFill);
      }
    });
  }
  // A new banner is already visible, so Show does nothing until Hide has been called. Showing a
  // loaded banner again records another display: load, Hide, Show makes 2.
  void Show() override {
    if (destroyed_ || visible_) return;
    visible_ = true;
    if (loaded_) net_.Display(format_, unit_);
  }
  void Hide() override { visible_ = false; }
  // Final: later calls to LoadAd and Show return early, and answers already queued raise no event.
  void Destroy() override {
    destroyed_ = true;
    visible_ = false;
  }
  bool Shown() const { return !destroyed_ && visible_ && loaded_; }
  bool Click() {
    if (!Shown()) return false;
    net_.Click(format_, unit_);
    OnAdFullScreenContentOpened.Invoke();
    // The advertiser's page stays open for a while, then the player comes back.
    std::weak_ptr<SimBanner> self = shared_from_this();
    std::weak_ptr<bool> alive = alive_;
    // A negative showFor means "until closed" for full-screen ads, but nobody closes this page, so
    // it becomes a delay of 0 here.
    net_.deliveries_.After(std::max(0.0, net_.script.showFor), [self, alive] {
      auto b = self.lock();
      if (b && !alive.expired() && !b->destroyed_) b->OnAdFullScreenContentClosed.Invoke();
    });
    return true;
  }
  AdFormat format() const { return format_; }
  bool visible() const { return visible_ && !destroyed_; }

 private:
  SimulatedAdNetwork& net_;
  // Expires with the network; queued work tests it before touching net_.
  std::weak_ptr<bool> alive_;
  std::string unit_;
  AdFormat format_ = AdFormat::Banner;
  bool loaded_ = false, visible_ = true, destroyed_ = false;
};

// The caller owns the banner, and banners_ only observes it. Size and position are ignored.
std::shared_ptr<BannerView> SimulatedAdNetwork::CreateBannerView(const std::string& adUnitId, AdSize, AdPosition) {
  auto b = std::make_shared<SimBanner>(*this, adUnitId);
  // Drops entries of banners that no longer exist, so the list does not grow with each banner
  // created.
  std::erase_if(banners_, [](const std::weak_ptr<SimBanner>& w) { return w.expired(); });
  banners_.push_back(b);
  return b;
}

// Searches from the newest banner back and skips collapsing ones, so one tap reaches a single
// adaptive banner.
bool SimulatedAdNetwork::ClickBanner() {
  for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
    if (auto b = it->lock(); b && b->format() == AdFormat::Banner && b->Shown()) return b->Click();
  return false;
}

// ---------------------------------------------------------------- image interstitials

class SimulatedAdNetwork::SimInterstitial : public InterstitialAd, public std::enable_shared_from_this<SimInterstitial> {
 public:
  SimInterstitial(SimulatedAdNetwork& net, std::string unit) : net_(net), alive_(net.alive_), unit_(std::move(unit)) {}
  // An ad can be shown once; a second Show raises the failed event and records no display.
  bool CanShowAd() const override { return !destroyed_ && !shown_; }
  void Show() override {
    if (!CanShowAd()) {
      OnAdFullScreenContentFailed.Invoke(AdError{destroyed_ ? "The ad was destroyed." : "The ad has already been shown."});
      return;
    }
    shown_ = true;
    net_.Display(AdFormat::Image, unit_);
    // open_ must not keep the ad alive: if the owner drops or destroys it while it is open,
    // closing and clicking raise nothing on it.
    std::weak_ptr<SimInterstitial> self = shared_from_this();
    net_.Open(
        AdFormat::Image, unit_,
        [self](bool) {
          if (auto ad = self.lock(); ad && !ad->destroyed_) ad->OnAdFullScreenContentClosed.Invoke();
        },
        [self] {
          if (auto ad = self.lock(); ad && !ad->destroyed_) ad->OnAdClicked.Invoke();
        });
  }
  void Destroy() override { destroyed_ = true; }

 private:
  SimulatedAdNetwork& net_;
  std::weak_ptr<bool> alive_;
  std::string unit_;
  bool shown_ = false, destroyed_ = false;
};

// Exactly one argument of done is non-null: the ad on a fill, otherwise a pointer to the shared
// kNoFill. The request counts even when done is empty.
void SimulatedAdNetwork::LoadInterstitial(const std::string& adUnitId, const AdRequest&, InterstitialLoaded done) {
  Request(AdFormat::Image, adUnitId);
  bool fills = Fills(AdFormat::Image);
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.latency, [this, alive, fills, adUnitId, done = std::move(done)] {
    if (alive.expired() || !done) return;
    if (fills)
      done(std::make_shared<SimInterstitial>(*this, adUnitId), nullptr);
    else
      done(nullptr, &kNoFill);
  });
}

// ---------------------------------------------------------------- native ads

class SimulatedAdNetwork::SimNative : public NativeAd {
 public:
  SimNative(SimulatedAdNetwork& net, std::string unit, int serial)
      : net_(net), alive_(net.alive_), unit_(std::move(unit)), serial_(serial) {
    static const std::vector<HouseCreative> kNone;
    // Without art the empty static list stands in, so both cases meet the same empty test and no
    // list is copied.
    const auto& apps = net.art_ ? net.art_->creatives : kNone;
    if (apps.empty()) {
      app_.name = "Tapfield Plus #" + std::to_string(serial);
      app_.advertiser = "Tapfield House Ads";
      app_.callToAction = "Install";
    } else {
      // Serials start at 1, hence the -1: with 3 apps, serials 1, 2, 3 and 4 take entries 0, 1, 2
      // and 0. The entry is copied, so the ad's texts do not depend on the list afterwards.
      app_ = apps[static_cast<size_t>(serial - 1) % apps.size()];
    }
  }
  std::string GetHeadlineText() const override { return app_.name; }
  std::string GetCallToActionText() const override { return app_.callToAction; }
  std::string GetAdvertiserText() const override { return app_.advertiser; }
  const engine::Sprite* GetIconTexture() const override {
    // net_ may be dangling once the token has expired, so this test must come first.
    if (alive_.expired()) return nullptr;
    // The app's own icon wins, then the shared one; the result is null when there is neither.
    return app_.icon ? app_.icon : net_.art_ ? net_.art_->icon : nullptr;
  }
  const engine::Sprite* GetAdChoicesLogoTexture() const override {
    return alive_.expired() || !net_.art_ ? nullptr : net_.art_->adChoices;
  }
  bool RegisterHeadlineTextGameObject(engine::GameObject* o, std::string* e) override { return Register(o, e); }
  bool RegisterCallToActionTextGameObject(engine::GameObject* o, std::string* e) override { return Register(o, e); }
  bool RegisterAdvertiserTextGameObject(engine::GameObject* o, std::string* e) override { return Register(o, e); }
  bool RegisterIconImageGameObject(engine::GameObject* o, std::string* e) override { return Register(o, e); }
  bool RegisterAdChoicesLogoGameObject(engine::GameObject* o, std::string* e) override { return Register(o, e); }
  void Destroy() override { destroyed_ = true; }
  bool IsDestroyed() const override { return destroyed_; }

 private:
  // The five public registrations all end here. On false the reason is written to error, if the
  // caller passed one; a destroyed ad is reported ahead of a null object, and that ahead of the
  // scripted failure.
  bool Register(engine::GameObject* object, std::string* error) {
    // With the network gone there is nothing to record, so registration reports success without
    // reading net_.
    if (alive_.expired()) return true;
    if (destroyed_ || !object || net_.script.failRegistration) {
      if (error) *error = destroyed_ ? "the native ad was destroyed" : !object ? "no game object to register" : "the ad view could not be registered";
      return false;
    }
    // Registering all five assets of an ad therefore adds one display, not five.
    if (!impression_) {
      impression_ = true;  // the first registered asset makes the impression
      net_.Display(AdFormat::Native, unit_);
    }
    return true;
  }
  SimulatedAdNetwork& net_;
  std::weak_ptr<bool> alive_;
  std::string unit_;
  int serial_;
  HouseCreative app_;
  bool destroyed_ = false, impression_ = false;
};

class SimulatedAdNetwork::SimLoader : public AdLoader, public std::enable_shared_from_this<SimLoader> {
 public:
  SimLoader(SimulatedAdNetwork& net, std::string unit) : net_(net), unit_(std::move(unit)) {}
  void LoadAd(const AdRequest&) override {
    net_.Request(AdFormat::Native, unit_);
    bool fills = net_.Fills(AdFormat::Native);
    // Read after Request has counted this load, so the first serial is 1. Taking it now gives two
    // loads started back to back the serials 1 and 2, whenever they are answered.
    int serial = net_.Requests(AdFormat::Native);
    // The loader stays alive until it has answered, as a real SDK keeps it.
    auto self = shared_from_this();
    std::weak_ptr<bool> alive = net_.alive_;
    net_.deliveries_.After(net_.script.latency, [self, alive, fills, serial] {
      if (alive.expired()) return;
      if (fills)
        self->OnNativeAdLoaded.Invoke(std::make_shared<SimNative>(self->net_, self->unit_, serial));
      else
        self->OnAdFailedToLoad.Invoke(kNoFill);
    });
  }

 private:
  SimulatedAdNetwork& net_;
  std::string unit_;
};

std::shared_ptr<AdLoader> SimulatedAdNetwork::CreateNativeAdLoader(const std::string& adUnitId) {
  return std::make_shared<SimLoader>(*this, adUnitId);
}

// ---------------------------------------------------------------- mediation

SimulatedAdNetwork::SimulatedAdNetwork(Deliveries& deliveries, Script& s)
    : script(s), deliveries_(deliveries), alive_(std::make_shared<bool>(true)) {}

// Releases the one strong reference to alive_, which turns the answers still queued into no-ops.
SimulatedAdNetwork::~SimulatedAdNetwork() = default;

// Takes two rounds of latency to have ads: with a latency of 1, onInitialized runs after about 1
// second, before any mediation ad is available, and the first ads are ready after about 2.
void SimulatedAdNetwork::Initialize(std::function<void()> onInitialized) {
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.latency, [this, alive, onInitialized = std::move(onInitialized)] {
    if (alive.expired()) return;
    initialized_ = true;
    LoadMediation(AdFormat::Interstitial);
    LoadMediation(AdFormat::Rewarded);
    LoadMediation(AdFormat::AppOpen);
    if (onInitialized) onInitialized();
  });
}

// Serves the three mediation formats; for another format the request is recorded but no ready flag
// is set.
void SimulatedAdNetwork::LoadMediation(AdFormat f) {
  Request(f, "mediation");
  bool fills = Fills(f);
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.latency, [this, alive, f, fills] {
    if (alive.expired()) return;
    if (!fills) return;  // a real package retries on its own schedule; here the next show asks again
    if (f == AdFormat::Interstitial) interstitialReady_ = true;
    if (f == AdFormat::Rewarded) rewardedReady_ = true;
    if (f == AdFormat::AppOpen) appOpenReady_ = true;
  });
}

void SimulatedAdNetwork::ShowInterstitial(std::function<void()> onClosed) {
  // With no ad to show, onClosed runs before this method returns, so a caller waiting on it still
  // continues. A load is started for the next attempt, but not before initialization.
  if (!IsInterstitialAvailable()) {
    if (initialized_) LoadMediation(AdFormat::Interstitial);
    if (onClosed) onClosed();
    return;
  }
  // The loaded ad is used up; the flag stays false until a new load fills.
  interstitialReady_ = false;
  Display(AdFormat::Interstitial, "mediation");
  // Capturing this is enough: the callback lives in open_, which belongs to the network, and Close
  // runs it. The next ad is requested before onClosed, so the reload does not depend on what the
  // caller does.
  Open(AdFormat::Interstitial, "mediation", [this, onClosed = std::move(onClosed)](bool) {
    LoadMediation(AdFormat::Interstitial);
    if (onClosed) onClosed();
  });
}

// Follows the path of ShowInterstitial, with the outcome passed on: false when no video is
// available, otherwise the value given to Close.
void SimulatedAdNetwork::ShowRewardedVideo(std::function<void(bool)> onComplete) {
  if (!IsRewardedVideoAvailable()) {
    if (initialized_) LoadMediation(AdFormat::Rewarded);
    if (onComplete) onComplete(false);
    return;
  }
  rewardedReady_ = false;
  Display(AdFormat::Rewarded, "mediation");
  Open(AdFormat::Rewarded, "mediation", [this, onComplete = std::move(onComplete)](bool earned) {
    LoadMediation(AdFormat::Rewarded);
    if (onComplete) onComplete(earned);
  });
}

void SimulatedAdNetwork::ShowAppOpenAd(std::function<void()> onClosed) {
  // App-open ads have no availability query, so both flags are tested here.
  if (!initialized_ || !appOpenReady_) {
    if (initialized_) LoadMediation(AdFormat::AppOpen);
    if (onClosed) onClosed();
    return;
  }
  appOpenReady_ = false;
  Display(AdFormat::AppOpen, "mediation");
  Open(AdFormat::AppOpen, "mediation", [this, onClosed = std::move(onClosed)](bool) {
    LoadMediation(AdFormat::AppOpen);
    if (onClosed) onClosed();
  });
}

// ---------------------------------------------------------------- full screen, records

void SimulatedAdNetwork::Open(AdFormat f, std::string unit, std::function<void(bool)> close,
                              std::function<void()> click) {
  // Ads are found by id and not by position, because positions in open_ shift when an ad is
  // removed.
  uint64_t id = nextOpen_++;
  open_.push_back({id, f, std::move(close), deliveries_.Now(), std::move(click), std::move(unit)});
  // No timer is set for a negative showFor; the ad stays until CloseFullScreen.
  if (script.showFor < 0) return;
  // The outcome of a rewarded video is the one scripted when it was shown.
  bool earned = f != AdFormat::Rewarded || script.rewardEarned;
  std::weak_ptr<bool> alive = alive_;
  deliveries_.After(script.showFor, [this, alive, id, earned] {
    if (!alive.expired()) Close(id, earned);
  });
}

void SimulatedAdNetwork::Close(uint64_t id, bool earned) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenAd& o) { return o.id == id; });
  // The timer and the player can both close the same ad; whichever comes second finds no entry, so
  // the callback runs once.
  if (it == open_.end()) return;
  // Moved out and erased before it runs, because the callback may open another ad, and growing
  // open_ would invalidate the iterator.
  auto close = std::move(it->close);
  open_.erase(it);
  if (close) close(earned);
}

// Closes the ad opened last. Its own timer may still fire later and then finds nothing to close.
bool SimulatedAdNetwork::CloseFullScreen(bool earned) {
  if (open_.empty()) return false;
  Close(open_.back().id, earned);
  return true;
}

bool SimulatedAdNetwork::ClickFullScreen() {
  if (open_.empty()) return false;
  const OpenAd& ad = open_.back();
  // Recorded before the handler runs, while the entry is certain to exist.
  Click(ad.format, ad.unit);
  // Copied: a clicked handler may close the ad.
  if (std::function<void()> click = open_.back().click) click();
  return true;
}

void SimulatedAdNetwork::SetAppState(AppState state) { AppStateChanged.Invoke(state); }

bool SimulatedAdNetwork::BannerShown(AdFormat format) const {
  for (const auto& w : banners_)
    if (auto b = w.lock(); b && b->Shown() && b->format() == format) return true;
  return false;
}

// Both pointers must be valid when an ad is open; on false they are not written.
bool SimulatedAdNetwork::TopFullScreen(AdFormat* format, double* openedAt) const {
  if (open_.empty()) return false;
  *format = open_.back().format;
  *openedAt = open_.back().opened;
  return true;
}

double SimulatedAdNetwork::Now() const { return deliveries_.Now(); }

// Raises the counter and appends the record together, as Display and Click do, so Requests agrees
// with the records of that format.
void SimulatedAdNetwork::Request(AdFormat f, const std::string& unit) {
  ++requests_[static_cast<size_t>(f)];
  records_.push_back({f, Event::Request, unit, deliveries_.Now()});
}

void SimulatedAdNetwork::Display(AdFormat f, const std::string& unit) {
  ++displays_[static_cast<size_t>(f)];
  records_.push_back({f, Event::Display, unit, deliveries_.Now()});
}

void SimulatedAdNetwork::Click(AdFormat f, const std::string& unit) {
  ++clicks_[static_cast<size_t>(f)];
  records_.push_back({f, Event::Click, unit, deliveries_.Now()});
}

}  // namespace ads
