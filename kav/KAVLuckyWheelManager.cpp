// The lucky wheel's cooldown: stamped when a spin is done, resumed from the stamp on launch.
#include "kav/KAVLuckyWheelManager.h"

#include <charconv>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Saturating.h"
#include "engine/World.h"
#include "kav/KAVDate.h"

namespace {
// Runs a cooldown from a persisted time stamp and publishes the seconds left. A notified DONE
// status stamps the current time, the stamp's own notification calls CheckAndCountDown, and that
// restarts the routine which lowers countDown. On launch the same check runs from the stored
// stamp, because binding an observer calls it at once.
constexpr const char* kNeverSpun = "86400";  // 1970-01-02 00:00:00 UTC
}

KAVLuckyWheelManager::KAVLuckyWheelManager()
    : countDown("CountDown"),
      SpiningStatus("SpiningStatus", nullptr, [](KAVLiveData<SpinStatus>&) { return SpinStatus::IDLE; }),
      TimeUseLuckyWheel(
          "TimeUseLuckyWheel",
          [this](KAVLiveData<int64_t>& v) { world().prefs().SetString(v.name, std::to_string(v.Get())); },
          [this](KAVLiveData<int64_t>& v) {
            const std::string text = world().prefs().GetString(v.name, kNeverSpun);
            int64_t parsed = 0;
            const char* end = text.data() + text.size();
            auto [at, ec] = std::from_chars(text.data(), end, parsed);
            if (ec == std::errc() && at == end && !text.empty()) return parsed;
            engine::Log::Error("Stored \"" + v.name + "\" holds \"" + text +
                               "\", which is not a decimal integer; the wheel counts as never spun (" +
                               kNeverSpun + ") and the stored text is kept until the next spin");
            // The numeric twin of kNeverSpun, which is text; the two must change together.
            return int64_t{86400};
          }) {}

void KAVLuckyWheelManager::Awake() {
  if (Instance(world()) != this) return;  // a later copy: the world destroys its object
  world().DontDestroyOnLoad(gameObject());
}

void KAVLuckyWheelManager::Start() {
  // A duplicate waiting for its destruction must not start a countdown of its own.
  if (Instance(world()) == this) RegisterLiveData();
}

void KAVLuckyWheelManager::RegisterLiveData() {
  if (bound_) return;
  bound_ = true;
  Listen(TimeUseLuckyWheel.Binding(engine::Bind(this, &KAVLuckyWheelManager::BindingTimeUseLuckyWheel)));
  Listen(SpiningStatus.Binding(engine::Bind(this, &KAVLuckyWheelManager::BindingSpiningStatus)));
}

void KAVLuckyWheelManager::BindingTimeUseLuckyWheel(int64_t) { CheckAndCountDown(); }

void KAVLuckyWheelManager::BindingSpiningStatus(SpinStatus status) {
  // Notifying is what starts the cooldown; a plain Set would only save the stamp.
  if (status == SpinStatus::DONE) TimeUseLuckyWheel.Set(KAVDate::NowTimeInterval(), true);
}

void KAVLuckyWheelManager::OnApplicationFocus(bool) { Recount(); }

void KAVLuckyWheelManager::OnApplicationPause(bool) { Recount(); }

void KAVLuckyWheelManager::Recount() {
  // The countdown routine runs on frames, and there are none in the background.
  if (bound_) CheckAndCountDown();
}

void KAVLuckyWheelManager::CheckAndCountDown() {
  const int64_t now = KAVDate::NowTimeInterval();
  int64_t stamp = TimeUseLuckyWheel.Get();
  if (stamp > now) {
    // No spin is done in the future: the clock moved back since (or the stored time is not one
    // this wheel wrote). The spin counts as done now, so the wait is one cooldown at most and
    // a later launch measures from here.
    engine::Log::Warning("The lucky wheel's last spin is stamped " + std::to_string(stamp) +
                         ", later than the clock's " + std::to_string(now) + "; the cooldown counts from now");
    stamp = now;
    TimeUseLuckyWheel.Set(stamp);
  }
  const int64_t remaining = engine::SaturatingSub(timeIntervalCountDown, engine::SaturatingSub(now, stamp));
  if (remaining < 0) {
    // Run out, perhaps while the game was away: a countdown still under way ends at once.
    if (countDownEnumator) StopRoutine(countDownEnumator);
    countDownEnumator = {};
    if (countDown.Get() != 0) countDown.Set(0, true);
    return;
  }
  countDown.Set(remaining, true);
  if (countDownEnumator) StopRoutine(countDownEnumator);
  countDownEnumator = StartRoutine(CountDownEnumator());
}

engine::Routine KAVLuckyWheelManager::CountDownEnumator() {
  for (;;) {
    if (countDown.Get() <= 0) {
      countDown.Set(0, true);
      co_return;
    }
    // The first decrement comes before any wait, so a start value of 3 is published as 2, 1 and 0
    // a second apart; one more second later the loop sees 0, publishes it again and ends.
    countDown.Set(countDown.Get() - 1, true);
    co_await engine::WaitSeconds(1);
  }
}
