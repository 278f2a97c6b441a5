// The lucky wheel's cooldown: stamped when a spin is done, resumed from the stamp on launch.
#include "kav/KAVLuckyWheelManager.h"

#include <charconv>
#include <string>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "kav/KAVDate.h"

namespace {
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
  if (status == SpinStatus::DONE) TimeUseLuckyWheel.Set(KAVDate::NowTimeInterval(), true);
}

void KAVLuckyWheelManager::CheckAndCountDown() {
  const int64_t remaining = timeIntervalCountDown + TimeUseLuckyWheel.Get() - KAVDate::NowTimeInterval();
  if (remaining < 0) return;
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
    countDown.Set(countDown.Get() - 1, true);
    co_await engine::WaitSeconds(1);
  }
}
