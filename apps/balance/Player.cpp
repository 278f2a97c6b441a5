// The scripted player's loop: one press on every beat of its rhythm, chosen from what the game
// shows (a screen to close, the power screen to buy in, the HUD to tap), plain frames between.
#include "apps/balance/Player.h"

#include <chrono>
#include <cmath>

#include "ads/AdAssignment.h"
#include "apps/sim/Commands.h"
#include "apps/sim/Simulator.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTClickPowerView.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTGameController.h"
#include "game/ZPTInGameView.h"
#include "game/ZPTLoadingView.h"
#include "game/ZPTNativeAdsView.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTPowerManagement.h"

namespace balance {
namespace {

class Run {
 public:
  Run(sim::Simulator& sim, const PlayerConfig& config, Timeline& out) : sim_(sim), c_(config), out_(out) {}

  std::string Play(const std::function<void(double)>& progress) {
    data_ = sim_.Instance<ZPTDataConfig>();
    game_ = sim_.Instance<ZPTGameController>();
    powers_ = sim_.Instance<ZPTPowerManagement>();
    if (!data_ || !game_ || !powers_ || !game_->playerManagement || !game_->window)
      return "the game scene lacks the data, the controller, the power list, the skins or the canvas window";
    for (const ZPTPlayerSkin& s : game_->playerManagement->skins)
      out_.events.push_back({Event::Kind::Skin, s.skinName, s.scoreUnlock, -1, {}});
    for (const ZPTPower& p : powers_->ZPTPowers) {
      out_.events.push_back({Event::Kind::Power, p.powerName, p.powerPrice, -1, {}});
      offers_.push_back({p.powerName, p.powerType, p.powerValue, p.powerPrice, 0});
      counts_.push_back(data_->PowerCount(p.powerName));
    }

    const auto wallStart = std::chrono::steady_clock::now();
    const double fps = static_cast<double>(sim_.options().fps);
    const int64_t first = sim_.frames();
    const int64_t total = static_cast<int64_t>(std::llround(c_.hours * 3600 * fps));
    const double beatFrames = fps / c_.tapsPerSecond;
    double nextBeat = 0;
    start_ = Now();
    lastVisitEnd_ = start_ - c_.shopEvery;
    double nextSample = 0;
    int nextHour = 1;
    Observe();
    for (int64_t n = 0; n < total; n = sim_.frames() - first) {
      if (static_cast<double>(n) + 1e-9 >= nextBeat) {
        nextBeat += beatFrames;
        if (std::string error = Beat(); !error.empty()) return error;
      } else {
        sim_.Frame();
      }
      Observe();
      // Counted in frames: game time summed frame by frame drifts off the whole hour.
      double t = static_cast<double>(sim_.frames() - first) / fps;
      if (t + 1e-9 >= nextSample) {
        out_.curve.push_back(State());
        nextSample += c_.sampleEvery;
      }
      if (t + 1e-9 >= nextHour * 3600.0) {
        out_.hours.push_back(State());
        out_.hours.back().t = nextHour * 3600.0;
        ++nextHour;
      }
      if (progress && (n & 8191) == 0) progress(static_cast<double>(n) / static_cast<double>(total));
    }
    out_.curve.push_back(State());
    out_.frames = sim_.frames() - first;
    out_.gameSeconds = Now() - start_;
    out_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (progress) progress(1);
    return {};
  }

 private:
  double Now() { return sim_.world().time().time; }

  Sample State() {
    Sample s;
    s.t = Now() - start_;
    s.score = data_->ZPTScore.Get();
    s.spc = data_->ZPTSPC.Get();
    s.sps = data_->ZPTSPS.Get();
    s.perSecond = s.sps + static_cast<double>(std::max(s.spc, 1)) * out_.multiplier * c_.tapsPerSecond;
    return s;
  }

  // Skin thresholds are checked after every frame: the score they compare with is what the
  // player holds, which buying lowers again.
  void Observe() {
    double score = data_->ZPTScore.Get();
    for (Event& e : out_.events)
      if (e.kind == Event::Kind::Skin && e.t < 0 && score >= e.amount) {
        e.at = State();
        e.t = e.at.t;
      }
  }

  // What the strategy buys now with the current counts and score, or -1.
  int Pick() {
    for (size_t i = 0; i < offers_.size(); ++i) {
      offers_[i].count = counts_[i] ? counts_[i]->Get() : 0;
      offers_[i].raises = !powers_ || powers_->WouldRaise(*data_, offers_[i].name);
    }
    return balance::Pick(c_.strategy, offers_, data_->ZPTScore.Get(), c_.tapsPerSecond, out_.multiplier);
  }

  std::string Press(const char* button) {
    std::string error = sim_.Execute({"press", button});
    return error.empty() ? error : "the player could not press " + std::string(button) + ": " + error;
  }

  // One beat: at most one press, then its frame.
  std::string Beat() {
    AdAssignment* ads = sim_.Instance<AdAssignment>();
    bool overlay = ads && ads->obj_LoadingAds && ads->obj_LoadingAds->activeSelf();
    if ((ads && ads->FullScreenAdOpen()) || overlay || game_->window->_history.empty()) {
      sim_.Frame();  // the simulated network closes its ads by itself; the overlay goes by itself
      return {};
    }
    engine::GameObject* top = game_->window->_history.back()->gameObject();
    if (top->GetComponent<ZPTInGameView>()) return OnHud(ads);
    if (auto* shop = top->GetComponent<ZPTClickPowerView>()) return InShop(*shop);
    if (auto* interlude = top->GetComponent<ZPTNativeAdsView>()) {
      // Its close button shows after the countdown; until then the player waits.
      if (interlude->btn_Close && interlude->btn_Close->gameObject()->activeInHierarchy()) return Press("btn_Close");
      sim_.Frame();
      return {};
    }
    if (top->GetComponent<ZPTLoadingView>()) {
      sim_.Frame();
      return {};
    }
    return Press("btn_Back");  // any other screen (the new-skin offer): closed again
  }

  std::string OnHud(AdAssignment* ads) {
    if (c_.boosts && !game_->isAutoClick && ads && ads->IsRewardedAdReady()) return Press("btn_AutoClick");
    if (Now() - lastVisitEnd_ + 1e-9 >= c_.shopEvery && Pick() >= 0) {
      ++out_.visits;
      visitBuys_ = 0;
      return Press("btn_ClickPower");
    }
    if (!havePoint_) {
      point_ = sim::PlayAreaCentre(sim_);  // once: the HUD is alone over the play area now
      havePoint_ = true;
    }
    sim_.Tap(point_);
    out_.multiplier = game_->XClaim();
    ++out_.taps;
    return {};
  }

  std::string InShop(ZPTClickPowerView& shop) {
    int pick = Pick();
    if (visitBuys_ < c_.buysPerVisit && pick >= 0) {
      const Offer& offer = offers_[static_cast<size_t>(pick)];
      for (const engine::Ref<ZPTPowerButton>& row : shop.clickPowers) {
        if (!row || row->powerName != offer.name) continue;
        if (!row->btn_Power || !row->btn_Power->IsInteractable())
          return "the buy button of " + offer.name + " is not interactable with " +
                 std::to_string(data_->ZPTScore.Get()) + " points held and a price of " + std::to_string(offer.price);
        Sample before = State();
        int had = offer.count;
        // The row's own buy action, as its button runs it on a click (the list is not scrolled).
        row->btn_Power->onClick.Invoke();
        sim_.Frame();
        ++out_.buys;
        ++visitBuys_;
        if (had == 0)
          for (Event& e : out_.events)
            if (e.kind == Event::Kind::Power && e.name == offer.name && e.t < 0) {
              e.at = before;
              e.t = before.t;
            }
        return {};
      }
      return "the power screen has no row for " + offer.name;
    }
    lastVisitEnd_ = Now();
    return Press("btn_Back");
  }

  sim::Simulator& sim_;
  const PlayerConfig& c_;
  Timeline& out_;
  ZPTDataConfig* data_ = nullptr;
  ZPTGameController* game_ = nullptr;
  ZPTPowerManagement* powers_ = nullptr;
  std::vector<Offer> offers_;
  std::vector<KAVLiveData<int>*> counts_;
  double start_ = 0, lastVisitEnd_ = 0;
  int visitBuys_ = 0;
  bool havePoint_ = false;
  engine::Vec2 point_{};
};

}  // namespace

std::string Play(sim::Simulator& sim, const PlayerConfig& config, Timeline& out,
                 const std::function<void(double)>& progress) {
  out = Timeline{};
  out.config = config;
  return Run(sim, config, out).Play(progress);
}

}  // namespace balance
