// The heart of play: taps raise a speed meter that sets a 1-4 multiplier, every tap earns
// multiplier x score-per-click points, the meter drains every frame, and a routine adds the
// score-per-second once a second.
#pragma once

#include <vector>

#include "ads/IdleHolds.h"
#include "ads/RemoteSettings.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace engine {
class Text;
}
class ZPTPlayerManagement;
class ZPTCanvasWindow;

class ZPTGameController : public engine::Component {
  ENGINE_COMPONENT(ZPTGameController, engine::Component)
  ENGINE_INSTANCE(FirstWins)

 public:

  // Reads as the idle-countdown switch: true while no reason holds idle counting off (a screen
  // shown over the HUD, a boost, a full-screen ad, the loading overlay, a lost network; see
  // ads::IdleHolds). It cannot be thrown: whoever covers the game takes a hold instead, so the
  // last one to finish never restarts counting under another.
  class IdleSwitch {
   public:
    operator bool() const { return holds_ && !holds_->Held(); }

   private:
    friend class ZPTGameController;
    const ads::IdleHolds* holds_ = nullptr;
  };

  // The reasons the controller itself holds for.
  static constexpr const char kHoldRewardedBoost[] = "rewardedBoost";
  static constexpr const char kHoldFreeBoost[] = "freeBoost";

  bool isFirebaseReady = false;
  IdleSwitch CountDownFreeTime;
  float speed = 30;        // gain and drain factor of the meter
  float currentSpeed = 0;  // the meter, 0..1 after each drain
  engine::Event<int> callback_XClaim;
  engine::Event<> callback_AutoClick;
  engine::Event<float> callback_AutoClick10Seconds;
  engine::Ref<ZPTCanvasWindow> window;  // the game's root window
  engine::Ref<ZPTPlayerManagement> playerManagement;
  engine::Ref<engine::Text> obj_TextAddScore;        // template of the floating "+N"
  engine::Ref<engine::GameObject> parent_TextAddScore;
  bool isAutoClick = false;

  int XClaim() const { return xClaim; }
  void XClaim(int value);

  // The remote configuration's ready event: idle counting may start, with the configured
  // interval.
  void FirebaseInitCallback();
  float FreeTimeInterval() const { return freeTimeInterval; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void Fields(engine::FieldVisitor& v) override;

  void SetSpeedOnClick();
  void UpdateScoreOnClick();
  void TextAddScore();
  engine::Routine UpdateScoreRuntime();
  void BindingScore(double value) { score = value; }
  void BindingSPC(int value) { spc = value; }
  void BindingSPS(int value) { sps = value; }
  // Whether an element whose object has `tag` is under the primary pointer.
  bool IsPointerOverUI(const char* tag);
  // The primary pointer: the first touch if any, else the mouse (screen pixels, origin bottom-left).
  engine::Vec2 PointerPosition() const;

  // Boosts and the idle sequence. AutoClick starts the rewarded boost (30 s of automatic taps;
  // the caller checks isAutoClick first); AutoClick10Seconds starts the free boost (10 s),
  // stopping one that still runs; SetAutoClickInterval is one automatic tap.
  void AutoClick();
  engine::Routine AutoClick30Seconds();
  void AutoClick10Seconds();
  engine::Routine IEnumAutoClick10Seconds();
  void SetAutoClickInterval();
  // Starts the idle sequence: 2 s, the image interstitial behind its overlay, then the free boost;
  // neither when another full-screen ad has come up in those 2 s (idle time then starts over).
  void ShowInterRuntime();
  engine::Routine IEnumShowInterRuntime();
  // After a completed free boost: the offer of the twelfth skin, first time always, then 3 in 10.
  void ClaimNewSkin();

  // Read-only views for tests, the simulator's dump and the HUD.
  double Score() const { return score; }
  int SPC() const { return spc; }
  int SPS() const { return sps; }
  float FreeTime() const { return freeTime; }
  bool IsAutoClick10Seconds() const { return isAutoClick10Seconds; }

 private:
  int MultiplierFor(float meter) const;
  // The idle timer, run every frame after the meter drain.
  void CountFreeTime();
  // A full-screen ad is open, or the loading overlay announces one.
  bool AdOnItsWay() const;

  float freeTime = 0;
  float freeTimeInterval = static_cast<float>(ads::RemoteSettings::kInterRuntimeInterval.defaultValue);
  ads::RemoteSettings* remote_ = nullptr;  // the world's remote configuration, from creation
  double score = 0;
  // The score as its owner (the data config) holds it now, which the additions start from: the
  // copy above may lag a set that notified no one. Without a data config the copy counts alone.
  double OwnersScore();
  int spc = 1;
  int sps = 0;
  float MinSpeed = 0;
  float MaxSpeed = 1;
  int xClaim = 0;
  int MaxXClaim = 4;
  int MinXClaim = 1;
  const engine::WaitSeconds _waitForSeconds1{1.0f};
  bool isAutoClick10Seconds = false;
  engine::RoutineHandle autoClick10SecondsRoutine;  // the running free boost, if any
  bool isClaimNewSkin = false;
  const engine::WaitSeconds waitAutoClickStep{0.15f};
  const engine::WaitSeconds waitBeforeInter{2.0f};
  std::vector<engine::GameObject*> hits_;  // reused by the per-frame UI test
};
