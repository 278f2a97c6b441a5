// The lucky wheel's state: the spin status, the time of the last completed spin (persisted) and
// a live countdown, in seconds, to the next free spin.
#pragma once

#include <cstdint>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "kav/KAVLiveData.h"
#include "kav/KAVMono.h"

class KAVLuckyWheelManager : public KAVMono {
  ENGINE_COMPONENT(KAVLuckyWheelManager, KAVMono)
  // The first manager created stays; a later one's object is destroyed.
  ENGINE_INSTANCE(FirstWinsDestroyLater)

 public:
  enum class SpinStatus : int32_t { IDLE = 0, SPINGING = 1, DONE = 2 };

  KAVLuckyWheelManager();

  // Cooldown after a completed spin, in wall-clock seconds; editor-set.
  int64_t timeIntervalCountDown = 300;
  // Seconds left until the next free spin; in memory only. Counts down in game seconds, and is
  // counted again from the wall clock on every focus change and return from the background.
  KAVLiveData<int64_t> countDown;
  // Never persisted: every launch starts IDLE.
  KAVLiveData<SpinStatus> SpiningStatus;
  // Unix seconds of the last completed spin, stored as decimal text under its name; 86400 (a
  // time stamp in 1970, so the wheel is free at once) when nothing is stored. Text that is not
  // a decimal integer reads as 86400 with an error line.
  KAVLiveData<int64_t> TimeUseLuckyWheel;
  // The countdown routine now running, if any.
  engine::RoutineHandle countDownEnumator;

  // The registered manager survives scene loads.
  void Awake() override;
  // RegisterLiveData, for the registered manager only.
  void Start() override;
  // Binds the cooldown to the last spin's time and stamps that time when a spin is done, until
  // the manager is destroyed.
  void RegisterLiveData();
  // Starts the countdown when the cooldown since the last spin has not run out (a remaining of
  // 0 included); otherwise ends a countdown under way at 0. The wait is never longer than the
  // cooldown: a stamp later than the clock (the clock moved back) is moved back to now.
  void CheckAndCountDown();
  // Coming back, or any focus change: the wait is counted again from the stamp and the clock.
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationPause(bool paused) override;

  void Fields(engine::FieldVisitor& v) override { v("timeIntervalCountDown", timeIntervalCountDown); }

  // Observers.
  void BindingTimeUseLuckyWheel(int64_t value);
  void BindingSpiningStatus(SpinStatus status);

 private:
  engine::Routine CountDownEnumator();
  void Recount();
  bool bound_ = false;
};
