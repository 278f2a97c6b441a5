// Tap scoring, the speed meter and its multiplier, music by multiplier, and the per-second tick.
#include "game/ZPTGameController.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "ads/FirebaseInit.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "game/ZPTAds.h"
#include "game/ZPTCanvasWindow.h"
#include "game/ZPTDataConfig.h"
#include "game/ZPTEffectManagement.h"
#include "game/ZPTInputManagement.h"
#include "game/ZPTPlayerManagement.h"
#include "game/ZPTRequire.h"
#include "game/ZPTSounds.h"
#include "kav/KAVNumber.h"
#include "kav/KAVPoolingGameManager.h"
#include "kav/KAVSoundManagement.h"

namespace {

// A fixed buffer for building log lines and labels without touching the heap.
class Line {
 public:
  // Text beyond the 160 bytes is cut off, so a long line is shortened and the buffer is never
  // overrun.
  Line& operator<<(std::string_view s) {
    size_t n = std::min(s.size(), sizeof buf_ - len_);
    std::memcpy(buf_ + len_, s.data(), n);
    len_ += n;
    return *this;
  }
  Line& operator<<(int v) { return Put(v); }
  Line& operator<<(int64_t v) { return Put(v); }
  // Doubles in their general decimal text, as the store holds the score.
  Line& operator<<(double v) {
    auto [end, ec] = KAVNumber::FormatGeneralTo(buf_ + len_, buf_ + sizeof buf_, v);
    // A number that does not fit is left out whole: the length stays as it was, and no partial
    // digits show.
    if (ec == std::errc()) len_ = static_cast<size_t>(end - buf_);
    return *this;
  }
  // Points into this object's buffer, so it must be used before the Line goes out of scope or is
  // extended.
  std::string_view view() const { return {buf_, len_}; }

 private:
  template <class T>
  Line& Put(T v) {
    auto [end, ec] = std::to_chars(buf_ + len_, buf_ + sizeof buf_, v);
    if (ec == std::errc()) len_ = static_cast<size_t>(end - buf_);
    return *this;
  }
  char buf_[160];
  size_t len_ = 0;
};

}  // namespace

void ZPTGameController::Fields(engine::FieldVisitor& v) {
  v("isFirebaseReady", isFirebaseReady);
  v("speed", speed);
  v("window", window);
  v("playerManagement", playerManagement);
  v("obj_TextAddScore", obj_TextAddScore);
  v("parent_TextAddScore", parent_TextAddScore);
  v("isAutoClick", isAutoClick);
}

void ZPTGameController::Awake() {
  auto& app = world().application();
  app.targetFrameRate = 60;
  app.multiTouchEnabled = true;
  app.orientation = engine::ScreenOrientation::Portrait;
  // Awake fetches the idle holds and the remote settings because Start already subscribes through
  // remote_.
  CountDownFreeTime.holds_ = &ads::IdleHolds::Of(world());
  remote_ = &ads::RemoteSettings::Of(world());
}

void ZPTGameController::Start() {
  currentSpeed = MinSpeed;
  if (auto* input = game::RequireInstance<ZPTInputManagement>(this, "taps are not detected"))
    Listen(input->callback_Click, engine::Bind(this, &ZPTGameController::SetSpeedOnClick));
  if (game::RequireInstance<FirebaseInit>(this, "the idle interval stays at its default"))
    Listen(remote_->OnFirebaseReady, engine::Bind(this, &ZPTGameController::FirebaseInitCallback));
  if (auto* data = game::RequireInstance<ZPTDataConfig>(this, "the score is counted but neither loaded nor saved")) {
    Listen(data->ZPTScore.Binding(engine::Bind(this, &ZPTGameController::BindingScore)));
    Listen(data->ZPTSPC.Binding(engine::Bind(this, &ZPTGameController::BindingSPC)));
    Listen(data->ZPTSPS.Binding(engine::Bind(this, &ZPTGameController::BindingSPS)));
  }
  if (window) window->Init();
  StartRoutine(UpdateScoreRuntime());
  XClaim(MinXClaim);
}

void ZPTGameController::FirebaseInitCallback() {
  isFirebaseReady = true;
  // Until this runs, the idle interval keeps its default.
  freeTimeInterval = static_cast<float>(remote_->interRuntimeInterval);
}

int ZPTGameController::MultiplierFor(float meter) const {
  // In single precision, truncated toward zero; a product outside the int range (infinite
  // included) counts as the smallest int, which the clamp lifts to the minimum.
  float product = meter * static_cast<float>(MaxXClaim) + 1.0f;
  int value = std::numeric_limits<int>::min();
  // Converting a float outside the int range is undefined, so the range is tested first. NaN fails
  // both comparisons and also ends at the minimum.
  if (product > -2147483648.0f && product < 2147483648.0f) value = static_cast<int>(product);
  return std::clamp(value, MinXClaim, MaxXClaim);
}

void ZPTGameController::XClaim(int value) {
  // Update calls this every frame; the early return keeps subscribers and music from being
  // triggered unless the multiplier has changed.
  if (value == xClaim) return;
  xClaim = value;
  callback_XClaim.Invoke(xClaim);
  int now = xClaim;  // a subscriber may have changed it
  KAVSoundManagement* sound = KAVSoundManagement::Instance(world());
  if (!sound) return;
  // The tracks swap only at 4. Subscribers were told before this point, so they hear of the change
  // even where no sound component exists.
  if (now == 4) {
    sound->Stop(ZPTSounds::kIdleMusic);
    sound->Play(ZPTSounds::kBattleMusic);
  } else if (now <= 3) {
    sound->Stop(ZPTSounds::kBattleMusic);
    // Dropping from 3 to 2 comes through here too, and the check lets the idle track play on
    // instead of restarting.
    if (!sound->IsSoundPlaying(ZPTSounds::kIdleMusic)) sound->Play(ZPTSounds::kIdleMusic);
  }
}

engine::Vec2 ZPTGameController::PointerPosition() const {
  // One position for the UI test, the effect and the floating text: a touch counts as the
  // primary pointer, so the mouse's last resting place never decides where a finger tapped.
  return world().input().PointerPosition();
}

void ZPTGameController::SetSpeedOnClick() {
  // A tap adds one frame's time multiplied by speed: at 60 frames per second and a speed of 6,
  // about 0.1. The meter may pass MaxSpeed here; the next Update clamps it.
  currentSpeed += world().time().deltaTime * speed;
  // Raised before the score is counted, so the tap that reaches a new multiplier already earns it.
  XClaim(MultiplierFor(currentSpeed));
  engine::Vec2 pointer = PointerPosition();
  if (engine::Camera* cam = engine::Camera::main(world())) {
    // The camera's distance from the plane z = 0: a camera at z = -10 gives 10, which puts the
    // converted point on the plane where the effect is shown.
    float depth = std::fabs(cam->transform()->position().z);
    engine::Vec3 w = cam->ScreenToWorldPoint({pointer.x, pointer.y, depth});
    if (ZPTEffectManagement* effects = ZPTEffectManagement::Instance(world())) effects->ShowEffect("CFXR3", {w.x, w.y, 0});
  }
  UpdateScoreOnClick();
  // A tap ends the idle state and restarts the idle count from 0.
  isAutoClick10Seconds = false;
  freeTime = 0;
}

void ZPTGameController::Update() {
  int multiplier;
  if (currentSpeed > MinSpeed) {
    // The meter drains by frame time divided by speed, so at a speed of 6 it loses about 0.17 a
    // second whatever the frame rate. The clamp stops it at MinSpeed when a long frame would
    // overshoot.
    currentSpeed = std::clamp(currentSpeed - world().time().deltaTime / speed, MinSpeed, MaxSpeed);
    multiplier = MultiplierFor(currentSpeed);
  } else {
    multiplier = MinXClaim;
    currentSpeed = MinSpeed;
  }
  // Runs every frame, so the multiplier falls back by itself once the taps stop.
  XClaim(multiplier);
  CountFreeTime();
}

double ZPTGameController::OwnersScore() {
  ZPTDataConfig* data = ZPTDataConfig::Instance(world());
  return data ? data->ZPTScore.Get() : score;
}

void ZPTGameController::UpdateScoreOnClick() {
  score = OwnersScore() + static_cast<double>(xClaim) * std::max(spc, 1);
  Line line;
  line << "UpdateScoreOnClick: " << score << " spc: " << spc << " xClaim: " << xClaim;
  engine::Log::Info(line.view());
  TextAddScore();
  if (ZPTDataConfig* data = ZPTDataConfig::Instance(world())) data->ZPTScore.Set(score, true);
}

void ZPTGameController::TextAddScore() {
  KAVPoolingGameManager* pool = KAVPoolingGameManager::Instance(world());
  // The floating text is optional: if any part is missing the tap still scores, as the caller has
  // already added the points.
  if (!pool || !obj_TextAddScore || !parent_TextAddScore) return;
  engine::GameObject* item = pool->GenerateObject(obj_TextAddScore->gameObject(), parent_TextAddScore->transform());
  if (!item) return;
  if (auto* text = item->GetComponent<engine::Text>()) {
    Line label;
    // In 64 bits, as the score is added: SPC near the int limit times 4 must not wrap.
    label << "+" << static_cast<int64_t>(spc) * xClaim;
    text->SetText(label.view());
  }
  engine::RectTransform* parentRect = parent_TextAddScore->rectTransform();
  engine::RectTransform* itemRect = item->rectTransform();
  if (parentRect && itemRect) {
    engine::Canvas* canvas = engine::Canvas::FindRootCanvas(parentRect);
    // The conversion needs the canvas's camera in ScreenSpaceCamera mode; in other modes, or
    // without a canvas, it is given null.
    engine::Camera* cam = canvas && canvas->renderMode == engine::Canvas::RenderMode::ScreenSpaceCamera ? canvas->worldCamera.get() : nullptr;
    engine::Vec2 local;
    // If the conversion fails, the item keeps the position it came with.
    if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(parentRect, PointerPosition(), cam, local))
      itemRect->SetAnchoredPosition(local);
  }
  // Returned after a second, so quick tapping reuses items.
  pool->DestroyObject(item, 1.0f);
}

engine::Routine ZPTGameController::UpdateScoreRuntime() {
  co_await _waitForSeconds1;
  for (;;) {
    co_await _waitForSeconds1;
    score = OwnersScore() + sps;
    if (ZPTDataConfig* data = ZPTDataConfig::Instance(world())) data->ZPTScore.Set(score, true);
  }
}

// Tells whether the pointer is over a UI object with the given tag. Without an event system the
// answer is no.
bool ZPTGameController::IsPointerOverUI(const char* tag) {
  engine::EventSystem* events = engine::EventSystem::current(world());
  if (!events) return false;
  // A press is judged by what lay under it before its click ran: a button that closes a screen
  // must not also tap the play area the screen uncovers.
  if (world().input().GetMouseButtonDown(0)) {
    // An entry can be null by now, for instance when the click destroyed its object, so each is
    // tested before its tag is read.
    for (const auto& hit : events->PressHits())
      if (hit && hit->CompareTag(tag)) return true;
    // The press did land on UI, only not on the tag, and that settles it; raycasting now could
    // find what the click uncovered. An empty list falls through to the live test.
    if (!events->PressHits().empty()) return false;
  }
  // The list is a member reused between calls, so objects from the last call must go before the
  // new test.
  hits_.clear();
  events->RaycastAll(PointerPosition(), hits_);
  for (engine::GameObject* go : hits_)
    if (go->CompareTag(tag)) return true;
  return false;
}
