// House ads: built in code under this component's canvas (1080x1920 reference units), shown from
// the network's state.
#include "ads/HouseAds.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "ads/AdServices.h"
#include "ads/SimulatedAdNetwork.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace ads {
namespace {

using Align = engine::Text::Alignment;

void Place(engine::GameObject* go, engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
           engine::Vec2 size, engine::Vec2 position) {
  engine::RectTransform* rt = go->rectTransform();
  rt->SetAnchorMin(anchorMin);
  rt->SetAnchorMax(anchorMax);
  rt->SetPivot(pivot);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(position);
}

// Centred on a point of the parent given by its anchor.
void At(engine::GameObject* go, engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 position) {
  Place(go, anchor, anchor, {0.5f, 0.5f}, size, position);
}

constexpr engine::Color kStrip{0.97f, 0.96f, 0.93f, 1}, kStripText{0.13f, 0.15f, 0.22f, 1},
    kStripSoft{0.33f, 0.36f, 0.45f, 1};
constexpr engine::Color kShade{0.03f, 0.04f, 0.09f, 1}, kBar{0, 0, 0, 0.45f}, kGold{1, 0.83f, 0.35f, 1};
constexpr engine::Color kWhite{1, 1, 1, 1}, kSoft{0.86f, 0.89f, 0.96f, 1}, kBadgeInk{0.24f, 0.13f, 0, 1};
constexpr engine::Color kButton{0.24f, 0.44f, 0.94f, 1}, kToast{0.06f, 0.07f, 0.12f, 0.94f};
constexpr engine::Color kTrack{0.1f, 0.1f, 0.16f, 0.85f}, kFill{1, 0.83f, 0.35f, 1};

}  // namespace

engine::GameObject* HouseAds::Panel(const char* name, engine::GameObject* parent, engine::Color color,
                                    const engine::Sprite* sprite) {
  engine::GameObject* go = world().CreateGameObject(name, parent->transform(), true);
  go->tag = "UI";  // taps on an ad are not taps on the play area
  auto* image = go->AddComponent<engine::Image>();
  image->color = color;
  image->sprite = sprite;
  return go;
}

engine::Text* HouseAds::Label(const char* name, engine::GameObject* parent, int size, engine::Color color) {
  engine::GameObject* go = world().CreateGameObject(name, parent->transform(), true);
  auto* t = go->AddComponent<engine::Text>();
  t->fontSize = size;
  t->color = color;
  t->SetRaycastTarget(false);
  t->text.reserve(64);
  Place(go, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  return t;
}

// The "Ad" badge: a gold chip with "Ad" on it, `height` units high, at `position` from the
// parent's `anchor` corner (its own matching corner).
void HouseAds::Badge(engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 position, float height) {
  engine::GameObject* chip = world().CreateGameObject("AdBadge", parent->transform(), true);
  auto* image = chip->AddComponent<engine::Image>();
  image->sprite = badge;
  image->color = badge ? kWhite : kGold;
  image->SetRaycastTarget(false);
  Place(chip, anchor, anchor, anchor, {height * 12 / 7, height}, position);
  engine::Text* t = Label("text", chip, static_cast<int>(height * 0.62f), kBadgeInk);
  t->SetText("Ad");
}

HouseAds::Strip HouseAds::MakeStrip(const char* name, float height, float y, float iconSize, int nameSize,
                                    int pitchSize) {
  Strip s;
  s.root = Panel(name, gameObject(), kStrip);
  Place(s.root, {0, 0}, {1, 0}, {0.5f, 0}, {0, height}, {0, y});
  const float pad = (height - iconSize) / 2;
  engine::GameObject* icon = world().CreateGameObject("icon", s.root->transform(), true);
  s.icon = icon->AddComponent<engine::Image>();
  s.icon->color = kWhite;
  s.icon->preserveAspect = true;
  s.icon->SetRaycastTarget(false);
  Place(icon, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {iconSize, iconSize}, {pad + 14, 0});
  Badge(s.root, {0, 1}, {8, -8}, std::max(40.0f, height * 0.28f));
  // The call to action at the right; the texts fill what lies between.
  const float ctaWidth = height * 1.45f, ctaHeight = height * 0.6f;
  engine::GameObject* cta = world().CreateGameObject("cta", s.root->transform(), true);
  s.cta = cta->AddComponent<engine::Image>();
  s.cta->sprite = button;
  s.cta->SetRaycastTarget(false);
  Place(cta, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {ctaWidth, ctaHeight}, {-30, 0});
  s.ctaLabel = Label("caption", cta, static_cast<int>(ctaHeight * 0.4f), kWhite);
  const float left = pad + 14 + iconSize + 24, right = ctaWidth + 30 + 24;
  engine::GameObject* texts = world().CreateGameObject("texts", s.root->transform(), true);
  Place(texts, {0, 0}, {1, 1}, {0.5f, 0.5f}, {-(left + right), -pad}, {(left - right) / 2, 0});
  s.name = Label("name", texts, nameSize, kStripText);
  Place(s.name->gameObject(), {0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  s.name->alignment = Align::MiddleLeft;
  s.pitch = Label("pitch", texts, pitchSize, kStripSoft);
  Place(s.pitch->gameObject(), {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  s.pitch->alignment = Align::MiddleLeft;
  s.root->SetActive(false);
  return s;
}

void HouseAds::Awake() {
  AdServices::Of(world());  // which joins the simulated network to the world's services, when it runs
  network_ = world().services().Get<SimulatedAdNetwork>();
  if (network_ && !network_->houseArt()) network_->SetHouseArt(&art);
  engine::GameObject* root = gameObject();
  // Adaptive banner: the full width, about 15% of it high, anchored at the bottom; the whole
  // strip is the ad's button. The collapsible banner sits right above it, taller.
  banner_ = MakeStrip("HouseBanner", 162, 0, 122, 40, 30);
  banner_.root->AddComponent<engine::Button>()->onClick += engine::Bind(this, &HouseAds::OnBannerClick);
  collapse_ = MakeStrip("HouseCollapseBanner", 250, 162, 196, 50, 34);

  fullScreen_ = Panel("HouseFullScreen", root, kShade);
  picture_ = fullScreen_->GetComponent<engine::Image>();
  Place(fullScreen_, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The bar across the top: the badge and what kind of ad this is.
  engine::GameObject* bar = Panel("TopBar", fullScreen_, kBar);
  bar->GetComponent<engine::Image>()->SetRaycastTarget(false);
  Place(bar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 160}, {0, 0});
  Badge(bar, {0, 0.5f}, {40, 0}, 70);
  title_ = Label("title", bar, 44, kWhite);
  Place(title_->gameObject(), {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}, {520, 0}, {0, 0});

  // The app, on the plain lower half of its picture.
  engine::GameObject* iconGo = world().CreateGameObject("icon", fullScreen_->transform(), true);
  appIcon_ = iconGo->AddComponent<engine::Image>();
  appIcon_->color = kWhite;
  appIcon_->preserveAspect = true;
  appIcon_->SetRaycastTarget(false);
  At(iconGo, {0.5f, 0}, {240, 240}, {0, 940});
  appName_ = Label("name", fullScreen_, 92, kWhite);
  At(appName_->gameObject(), {0.5f, 0}, {1000, 130}, {0, 740});
  appPitch_ = Label("pitch", fullScreen_, 46, kSoft);
  At(appPitch_->gameObject(), {0.5f, 0}, {1000, 80}, {0, 640});
  engine::GameObject* cta = Panel("btn_CallToAction", fullScreen_, kButton, button);
  cta_ = cta->GetComponent<engine::Image>();
  At(cta, {0.5f, 0}, {680, 170}, {0, 480});
  cta->AddComponent<engine::Button>()->onClick += engine::Bind(this, &HouseAds::OnCallToAction);
  ctaLabel_ = Label("caption", cta, 64, kWhite);
  // A rewarded video's progress under it.
  progress_ = Panel("progress", fullScreen_, kTrack);
  progress_->GetComponent<engine::Image>()->SetRaycastTarget(false);
  At(progress_, {0.5f, 0}, {860, 30}, {0, 270});
  engine::GameObject* fill = world().CreateGameObject("fill", progress_->transform(), true);
  progressFill_ = fill->AddComponent<engine::Image>();
  progressFill_->color = kFill;
  progressFill_->type = engine::Image::Type::Filled;
  progressFill_->SetRaycastTarget(false);
  Place(fill, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  rewardLabel_ = Label("reward", fullScreen_, 46, kGold);
  At(rewardLabel_->gameObject(), {0.5f, 0}, {860, 80}, {0, 340});
  // Close and Skip at the bottom, within thumb reach, where the countdown runs until Close comes.
  countdown_ = Label("countdown", fullScreen_, 44, kSoft);
  At(countdown_->gameObject(), {0.5f, 0}, {420, 120}, {0, 140});
  close_ = Panel("btn_Close", fullScreen_, kButton, button);
  At(close_, {0.5f, 0}, {320, 120}, {0, 140});
  close_->AddComponent<engine::Button>()->onClick += engine::Bind(this, &HouseAds::OnClose);
  closeLabel_ = Label("caption", close_, 50, kWhite);

  // The toast, over everything, in the upper middle; it lets taps through.
  toast_ = world().CreateGameObject("HouseToast", root->transform(), true);
  auto* toastImage = toast_->AddComponent<engine::Image>();
  toastImage->sprite = button;
  toastImage->color = kToast;
  toastImage->SetRaycastTarget(false);
  toastFade_ = toast_->AddComponent<engine::CanvasGroup>();
  toastFade_->SetBlocksRaycasts(false);
  At(toast_, {0.5f, 0.5f}, {960, 170}, {0, 220});
  toastLabel_ = Label("text", toast_, 40, kWhite);
  Place(toastLabel_->gameObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {-70, -20}, {0, 0});

  fullScreen_->SetActive(false);
  toast_->SetActive(false);
}

const HouseCreative* HouseAds::Next(int& counter) const {
  if (art.creatives.empty()) return nullptr;
  return &art.creatives[static_cast<size_t>(counter++) % art.creatives.size()];
}

void HouseAds::Fill(Strip& s, const HouseCreative* app) {
  s.icon->sprite = app ? app->icon : art.icon;
  s.icon->SetEnabled(s.icon->sprite != nullptr);
  s.name->SetText(app ? std::string_view(app->name) : "Tapfield Pro");
  s.pitch->SetText(app ? std::string_view(app->pitch) : "Tap faster, score more");
  s.cta->color = app ? app->accent : kButton;
  s.ctaLabel->SetText(app ? std::string_view(app->callToAction) : "Install");
}

void HouseAds::ShowCreative(const HouseCreative* app) {
  app_ = app;
  picture_->sprite = app ? app->picture : nullptr;
  picture_->color = app && app->picture ? kWhite : kShade;
  appIcon_->sprite = app ? app->icon : art.icon;
  appIcon_->SetEnabled(appIcon_->sprite != nullptr);
  appName_->SetText(app ? std::string_view(app->name) : "Tapfield");
  appPitch_->SetText(app ? std::string_view(app->pitch) : "House ad");
  cta_->color = app ? app->accent : kButton;
  ctaLabel_->SetText(app ? std::string_view(app->callToAction) : "Learn more");
}

void HouseAds::OnDestroy() {
  if (network_ && network_->houseArt() == &art) network_->SetHouseArt(nullptr);
}

void HouseAds::Toast(const std::string& text) {
  if (!network_) return;
  toastLabel_->SetText(text);
  toastUntil_ = network_->Now() + kToastSeconds;
  toastFade_->alpha = 1;
  toast_->SetActive(true);
  toast_->transform()->SetAsLastSibling();
}

void HouseAds::Update() {
  if (toast_->activeSelf()) {
    // Real time, as the ads': the toast also fades while the game's time is scaled.
    const double left = network_ ? toastUntil_ - network_->Now() : 0;
    if (left <= 0)
      toast_->SetActive(false);
    else
      toastFade_->alpha = static_cast<float>(std::min(1.0, left / 0.3));
  }
  for (Strip* s : {&banner_, &collapse_}) {
    const bool shown = network_ && network_->BannerShown(s == &banner_ ? AdFormat::Banner : AdFormat::Collapse);
    if (s->root->activeSelf() == shown) continue;
    if (shown) {
      const HouseCreative* app = Next(s->shown);
      Fill(*s, app);
      if (s == &banner_) bannerApp_ = app;
    }
    s->root->SetActive(shown);
  }

  AdFormat format = AdFormat::Interstitial;
  double opened = 0;
  const bool open = network_ && network_->TopFullScreen(&format, &opened);
  if (fullScreen_->activeSelf() != open) {
    if (open) ShowCreative(Next(fullScreens_));
    fullScreen_->SetActive(open);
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
  if (rewarded_) progressFill_->fillAmount = length > 0 ? static_cast<float>(std::min(1.0, elapsed / length)) : 1.0f;
  const int left = watched_ ? 0 : static_cast<int>(std::ceil(length - elapsed));
  if (left == shownSeconds_) return;  // the labels change once a second
  shownSeconds_ = left;
  title_->SetText(rewarded_ ? "Rewarded video" : format == AdFormat::AppOpen ? "Welcome back" : "Advertisement");
  char buf[48];
  const char* prefix = rewarded_ ? "Reward in " : "Close in ";
  std::string_view p(prefix);
  std::copy(p.begin(), p.end(), buf);
  char* end = std::to_chars(buf + p.size(), buf + sizeof buf, left).ptr;
  const std::string_view count(buf, static_cast<size_t>(end - buf));
  countdown_->SetText(rewarded_ || watched_ ? std::string_view() : count);
  rewardLabel_->SetText(!rewarded_ ? std::string_view() : watched_ ? std::string_view("Reward earned") : count);
  if (progress_->activeSelf() != rewarded_) progress_->SetActive(rewarded_);
  // A rewarded video can be skipped at any time; the others close once their time is up.
  const bool closable = rewarded_ || watched_;
  if (close_->activeSelf() != closable) close_->SetActive(closable);
  closeLabel_->SetText(rewarded_ && !watched_ ? "Skip" : "Close");
}

void HouseAds::OnClose() {
  if (!network_) return;
  const bool earned = !rewarded_ || watched_;
  network_->CloseFullScreen(earned);
  if (!earned) Toast("Video skipped: no reward");
}

void HouseAds::OnBannerClick() {
  if (network_ && network_->ClickBanner())
    Toast("Ad clicked: the store would open " + (bannerApp_ ? bannerApp_->name : std::string("Tapfield Pro")));
}

void HouseAds::OnCallToAction() {
  if (network_ && network_->ClickFullScreen())
    Toast("Ad clicked: the store would open " + (app_ ? app_->name : std::string("Tapfield")));
}

}  // namespace ads
