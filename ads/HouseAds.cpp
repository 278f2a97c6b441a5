// House ads: built in code under this component's canvas, shown from the network's state.
#include "ads/HouseAds.h"

#include <charconv>
#include <algorithm>
#include <cmath>

#include "ads/AdServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace ads {
namespace {

void Place(engine::GameObject* go, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot, engine::Vec2 size,
           engine::Vec2 position) {
  engine::RectTransform* rt = go->rectTransform();
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
}

constexpr engine::Color kStrip{0.96f, 0.96f, 0.93f, 1}, kStripText{0.15f, 0.17f, 0.25f, 1};
constexpr engine::Color kShade{0.02f, 0.03f, 0.07f, 0.97f}, kGold{1, 0.83f, 0.35f, 1}, kWhite{1, 1, 1, 1};
constexpr engine::Color kButton{0.24f, 0.44f, 0.94f, 1};

}  // namespace

engine::GameObject* HouseAds::Panel(const char* name, engine::GameObject* parent, engine::Color color) {
  engine::GameObject* go = world().CreateGameObject(name, parent->transform(), true);
  go->tag = "UI";  // taps on an ad are not taps on the play area
  go->AddComponent<engine::Image>()->color = color;
  return go;
}

engine::Text* HouseAds::Label(const char* name, engine::GameObject* parent, int size, engine::Color color) {
  engine::GameObject* go = world().CreateGameObject(name, parent->transform(), true);
  auto* t = go->AddComponent<engine::Text>();
  t->fontSize = size;
  t->color = color;
  t->SetRaycastTarget(false);
  t->text.reserve(48);
  return t;
}

void HouseAds::Awake() {
  if (SimulatedAdNetwork* network = AdServices::Of(world()).simulated()) {
    if (!network->script.icon) network->script.icon = icon;
    if (!network->script.adChoices) network->script.adChoices = adChoices;
  }
  engine::GameObject* root = gameObject();
  // Adaptive banner: the full width, about 15% of it high, anchored at the bottom.
  banner_ = Panel("HouseBanner", root, kStrip);
  Place(banner_, {0, 0}, {1, 0}, {0.5f, 0}, {0, 162}, {0, 0});
  banner_->AddComponent<engine::Button>()->onClick += engine::Bind(this, &HouseAds::OnBannerClick);
  engine::Text* t = Label("text", banner_, 40, kStripText);
  Place(t->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  t->SetText("Ad  ·  Tapfield Pro: tap faster, score more");
  // The collapsible banner sits right above it, taller.
  collapse_ = Panel("HouseCollapseBanner", root, {0.93f, 0.95f, 1, 1});
  Place(collapse_, {0, 0}, {1, 0}, {0.5f, 0}, {0, 250}, {0, 162});
  t = Label("text", collapse_, 44, kStripText);
  Place(t->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  t->SetText("Ad  ·  Skins for every mood: new every week");

  fullScreen_ = Panel("HouseFullScreen", root, kShade);
  Place(fullScreen_, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  title_ = Label("title", fullScreen_, 64, kGold);
  Place(title_->gameObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, 160}, {0, -200});
  engine::Text* body = Label("body", fullScreen_, 96, kWhite);
  Place(body->gameObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-120, 500}, {0, 120});
  body->SetText("Tapfield\nHouse ad");
  countdown_ = Label("countdown", fullScreen_, 56, kGold);
  Place(countdown_->gameObject(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 520});
  close_ = Panel("btn_Close", fullScreen_, kButton);
  Place(close_, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {420, 150}, {0, 300});
  close_->AddComponent<engine::Button>()->onClick += engine::Bind(this, &HouseAds::OnClose);
  closeLabel_ = Label("caption", close_, 52, kWhite);
  Place(closeLabel_->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

  banner_->SetActive(false);
  collapse_->SetActive(false);
  fullScreen_->SetActive(false);
}

void HouseAds::Update() {
  SimulatedAdNetwork* network = AdServices::Of(world()).simulated();
  const bool banner = network && network->BannerShown(AdFormat::Banner);
  const bool collapse = network && network->BannerShown(AdFormat::Collapse);
  if (banner_->activeSelf() != banner) banner_->SetActive(banner);
  if (collapse_->activeSelf() != collapse) collapse_->SetActive(collapse);

  AdFormat format = AdFormat::Interstitial;
  double opened = 0;
  const bool open = network && network->TopFullScreen(&format, &opened);
  if (fullScreen_->activeSelf() != open) {
    fullScreen_->SetActive(open);
    shownSeconds_ = -1;
  }
  if (!open) return;
  // Drawn over whatever opened since: the game's own screens are children of other canvases.
  rewarded_ = format == AdFormat::Rewarded;
  const double elapsed = network->Now() - opened;
  // Content sets the lengths; anything but a sane number of seconds reads as no wait at all.
  float length = rewarded_ ? rewardedSeconds : interstitialSeconds;
  if (!std::isfinite(length) || length < 0) length = 0;
  length = std::min(length, 3600.0f);
  watched_ = elapsed >= length;
  const int left = watched_ ? 0 : static_cast<int>(std::ceil(length - elapsed));
  if (left == shownSeconds_) return;  // the labels change once a second
  shownSeconds_ = left;
  title_->SetText(rewarded_ ? "Rewarded video" : format == AdFormat::AppOpen ? "Welcome back" : "Advertisement");
  char buf[48];
  const char* prefix = rewarded_ ? "Reward in " : "Close in ";
  std::string_view p(prefix);
  std::copy(p.begin(), p.end(), buf);
  char* end = std::to_chars(buf + p.size(), buf + sizeof buf, left).ptr;
  countdown_->SetText(watched_ ? std::string_view(rewarded_ ? "Reward earned" : "") : std::string_view(buf, static_cast<size_t>(end - buf)));
  // A rewarded video can be skipped at any time; the others close once their time is up.
  const bool closable = rewarded_ || watched_;
  if (close_->activeSelf() != closable) close_->SetActive(closable);
  closeLabel_->SetText(rewarded_ && !watched_ ? "Skip" : "Close");
}

void HouseAds::OnClose() {
  if (SimulatedAdNetwork* network = AdServices::Of(world()).simulated()) network->CloseFullScreen(!rewarded_ || watched_);
}

void HouseAds::OnBannerClick() {
  if (SimulatedAdNetwork* network = AdServices::Of(world()).simulated()) network->ClickBanner();
}

}  // namespace ads
