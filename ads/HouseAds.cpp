// House ads: the layout's parts, placed from their templates under this component's canvas
// (1080x1920 reference units), shown from the network's state.
#include "ads/HouseAds.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ads/AdServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace ads {
namespace {

constexpr engine::Color kUntinted{1, 1, 1, 1};
// Room for every text the house ads write, so that writing one allocates nothing.
constexpr size_t kLabelCapacity = 64;

// Replaces a part's template by its instance under `parent`; false when the part is not set.
template <class T>
bool PlacePart(engine::World& world, engine::Ref<T>& part, engine::Transform* parent) {
  if (part && part->gameObject()->isTemplate()) part = world.Instantiate(part.get(), parent);
  return part != nullptr;
}

}  // namespace

void HouseAds::Awake() {
  AdServices::Of(world());  // which joins the simulated network to the world's services, when it runs
  network_ = world().services().Get<SimulatedAdNetwork>();
  if (network_ && !network_->houseArt()) network_->SetHouseArt(&art);
  engine::World& w = world();
  if (!(PlacePart(w, banner, transform()) && PlacePart(w, collapse, transform()) &&
        PlacePart(w, fullScreen, transform()) && PlacePart(w, toast, transform()))) {
    engine::Log::Error("HouseAds on " + gameObject()->Path() +
                       ": a part of its layout is not set (banner, collapse, fullScreen, toast); no house ads show");
    SetEnabled(false);
    return;
  }
  auto plain = [](const HouseApp& part) {
    return Plain{part.name->text, part.pitch->text, part.ctaLabel->text, part.cta->color};
  };
  banner_ = {banner, plain(*banner)};
  collapse_ = {collapse, plain(*collapse)};
  HouseFullScreen& f = *fullScreen;
  plainFullScreen_ = plain(f);
  plainPicture_ = f.picture->color;
  if (banner->button) banner->button->onClick += engine::Bind(this, &HouseAds::OnBannerClick);
  f.ctaButton->onClick += engine::Bind(this, &HouseAds::OnCallToAction);
  f.close->onClick += engine::Bind(this, &HouseAds::OnClose);
  for (engine::Text* t :
       {banner->name.get(), banner->pitch.get(), banner->ctaLabel.get(), collapse->name.get(), collapse->pitch.get(),
        collapse->ctaLabel.get(), f.name.get(), f.pitch.get(), f.ctaLabel.get(), f.title.get(), f.countdown.get(),
        f.reward.get(), f.closeLabel.get(), toast->label.get()})
    t->text.reserve(kLabelCapacity);
}

const HouseCreative* HouseAds::Next(int& counter) const {
  if (art.creatives.empty()) return nullptr;
  return &art.creatives[static_cast<size_t>(counter++) % art.creatives.size()];
}

void HouseAds::ShowApp(HouseApp& part, const Plain& plain, const HouseCreative* app) {
  part.icon->sprite = app ? app->icon : art.icon;
  part.icon->SetEnabled(part.icon->sprite != nullptr);
  part.name->SetText(app ? app->name : plain.name);
  part.pitch->SetText(app ? app->pitch : plain.pitch);
  part.cta->color = app ? app->accent : plain.accent;
  part.ctaLabel->SetText(app ? app->callToAction : plain.callToAction);
}

void HouseAds::ShowCreative(const HouseCreative* app) {
  app_ = app;
  HouseFullScreen& f = *fullScreen;
  f.picture->sprite = app ? app->picture : nullptr;
  f.picture->color = app && app->picture ? kUntinted : plainPicture_;
  ShowApp(f, plainFullScreen_, app);
}

void HouseAds::OnDestroy() {
  if (network_ && network_->houseArt() == &art) network_->SetHouseArt(nullptr);
}

void HouseAds::Toast(const std::string& text) {
  if (!network_) return;
  toast->label->SetText(text);
  toastUntil_ = network_->Now() + kToastSeconds;
  toast->fade->alpha = 1;
  toast->gameObject()->SetActive(true);
  toast->transform()->SetAsLastSibling();
}

void HouseAds::Update() {
  if (engine::GameObject* t = toast->gameObject(); t->activeSelf()) {
    // Real time, as the ads': the toast also fades while the game's time is scaled.
    const double left = network_ ? toastUntil_ - network_->Now() : 0;
    if (left <= 0)
      t->SetActive(false);
    else
      toast->fade->alpha = static_cast<float>(std::min(1.0, left / 0.3));
  }
  for (Strip* s : {&banner_, &collapse_}) {
    const bool shown = network_ && network_->BannerShown(s == &banner_ ? AdFormat::Banner : AdFormat::Collapse);
    engine::GameObject* strip = s->part->gameObject();
    if (strip->activeSelf() == shown) continue;
    if (shown) {
      const HouseCreative* app = Next(s->shown);
      ShowApp(*s->part, s->plain, app);
      if (s == &banner_) bannerApp_ = app;
    }
    strip->SetActive(shown);
  }

  AdFormat format = AdFormat::Interstitial;
  double opened = 0;
  const bool open = network_ && network_->TopFullScreen(&format, &opened);
  HouseFullScreen& f = *fullScreen;
  if (f.gameObject()->activeSelf() != open) {
    if (open) ShowCreative(Next(fullScreens_));
    f.gameObject()->SetActive(open);
    shownSeconds_ = -1;
  }
  if (!open) return;
  // Drawn over whatever opened since: the game's own screens are children of other canvases.
  rewarded_ = format == AdFormat::Rewarded;
  const double elapsed = network_->Now() - opened;
  // Content sets the lengths; anything but a sane number of seconds reads as no wait at all.
  float length = rewarded_ ? rewardedSeconds : interstitialSeconds;
  if (!std::isfinite(length) || length < 0) length = 0;
  length = std::min(length, 3600.0f);
  watched_ = elapsed >= length;
  if (rewarded_) f.progressFill->fillAmount = length > 0 ? static_cast<float>(std::min(1.0, elapsed / length)) : 1.0f;
  const int left = watched_ ? 0 : static_cast<int>(std::ceil(length - elapsed));
  if (left == shownSeconds_) return;  // the labels change once a second
  shownSeconds_ = left;
  f.title->SetText(rewarded_ ? "Rewarded video" : format == AdFormat::AppOpen ? "Welcome back" : "Advertisement");
  char buf[48];
  const char* prefix = rewarded_ ? "Reward in " : "Close in ";
  std::string_view p(prefix);
  std::copy(p.begin(), p.end(), buf);
  char* end = std::to_chars(buf + p.size(), buf + sizeof buf, left).ptr;
  const std::string_view count(buf, static_cast<size_t>(end - buf));
  f.countdown->SetText(rewarded_ || watched_ ? std::string_view() : count);
  f.reward->SetText(!rewarded_ ? std::string_view() : watched_ ? std::string_view("Reward earned") : count);
  if (engine::GameObject* bar = f.progress->gameObject(); bar->activeSelf() != rewarded_) bar->SetActive(rewarded_);
  // A rewarded video can be skipped at any time; the others close once their time is up.
  const bool closable = rewarded_ || watched_;
  if (engine::GameObject* close = f.close->gameObject(); close->activeSelf() != closable) close->SetActive(closable);
  f.closeLabel->SetText(rewarded_ && !watched_ ? "Skip" : "Close");
}

void HouseAds::OnClose() {
  if (!network_) return;
  const bool earned = !rewarded_ || watched_;
  network_->CloseFullScreen(earned);
  if (!earned) Toast("Video skipped: no reward");
}

void HouseAds::OnBannerClick() {
  if (network_ && network_->ClickBanner())
    Toast("Ad clicked: the store would open " + (bannerApp_ ? bannerApp_->name : banner_.plain.name));
}

void HouseAds::OnCallToAction() {
  if (network_ && network_->ClickFullScreen())
    Toast("Ad clicked: the store would open " + (app_ ? app_->name : plainFullScreen_.name));
}

}  // namespace ads
