// The world's services and frame loop. See World.h for the frame order.
#include "engine/World.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "engine/AudioBackend.h"
#include "engine/Guard.h"
#include "engine/Haptics.h"
#include "engine/Log.h"
#include "engine/NullAudioBackend.h"
#include "engine/PreferenceStore.h"
#include "engine/Reachability.h"
#include "engine/Resources.h"

namespace engine {
namespace {
// Fixed steps end on the frame whose time reaches theirs; the tolerance keeps a frame rate that
// divides the step exactly from slipping a frame through rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// ---------------------------------------------------------------- World

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  // Counted for the process, atomic as worlds may start on several threads: a serial names one
  // world for the run, so what caches a world's drawing never takes another for it.
  static std::atomic<uint64_t> worlds{0};
  serial_ = ++worlds;
  // Fixed time starts level with game time. Were it left at 0, a start time of 100 with a 0.02
  // step would make the first frame run about 5000 fixed steps.
  time_.time = time_.fixedTime = config_.startTime;
  // A negative startRealTime means "not given", and real time then starts at the game start time.
  time_.unscaledTime = config_.startRealTime >= 0 ? config_.startRealTime : config_.startTime;
  // For each of these three services, a configured one is used through a plain pointer, and only a
  // fallback built here is owned by the world.
  if (config_.reachability) {
    reachability_ = config_.reachability;
  } else {
    ownedReachability_ = std::make_unique<ScriptedReachability>();
    reachability_ = ownedReachability_.get();
  }
  if (config_.audio) {
    audio_ = config_.audio;
  } else {
    ownedAudio_ = std::make_unique<NullAudioBackend>();
    audio_ = ownedAudio_.get();
  }
  if (config_.haptics) {
    haptics_ = config_.haptics;
  } else {
    ownedHaptics_ = std::make_unique<LogHaptics>();
    haptics_ = ownedHaptics_.get();
  }
  resources_ = std::make_unique<Resources>(*this, config_.contentDir);
}

World::~World() {
  // Objects go first, while routines and resources still exist for whatever their teardown
  // reaches. Object memory is released only after the routines are cleared, and resources go last.
  store_.DestroyAll();
  routines_.Clear();
  store_.ReleaseMemory();
  resources_.reset();
}

PreferenceStore& World::prefs() {
  if (!config_.prefs) {
    std::fprintf(stderr, "World: no preference store was configured\n");
    std::abort();  // a broken invariant of the application, not a runtime fault
  }
  return *config_.prefs;
}

// ---------------------------------------------------------------- frames

// Keeps the frame's bookkeeping right whatever happens inside it.
class World::FrameScope {
 public:
  FrameScope(World& world, double dt) : world_(world), dt_(dt) {
    world_.store_.BeginFrame();
  }
  // Being a destructor, this runs on every way out of RunFrame, an exception included, so each
  // BeginFrame gets its EndFrame.
  ~FrameScope() { world_.EndFrame(dt_); }
  FrameScope(const FrameScope&) = delete;
  FrameScope& operator=(const FrameScope&) = delete;

 private:
  World& world_;
  double dt_;
};

void World::RunFrame(double dt) {
  // Tested before the scope is created, so a nested call, say from an Update handler, cannot begin
  // or end the outer frame's bookkeeping.
  if (InFrame()) {
    Log::Error("RunFrame was called from inside a frame; the call is ignored");
    return;
  }
  FrameScope frame(*this, dt);
  AdvanceTime(dt);
  RunPostedWork();
  RunInput();
  RunFixedSteps();
  store_.RunPendingStarts();
  store_.RunPhase(ObjectStore::Phase::Update);
  routines_.Step();
  // Tweens step after Update and before LateUpdate, so LateUpdate reads the scales set for this
  // frame.
  tweens_.Step(time_.deltaTime, time_.unscaledDeltaTime);
  store_.RunPhase(ObjectStore::Phase::LateUpdate);
  store_.RunDueDestroys();
}

void World::AdvanceTime(double dt) {
  time_.unscaledDeltaTime = static_cast<float>(dt);
  // The cap applies to game time only, and before scaling. With dt 0.5, a maximum of 0.1 and a
  // time scale of 2, game time moves by 0.2 and real time by 0.5.
  const double gameDt = std::min(dt, static_cast<double>(time_.maximumDeltaTime));
  time_.deltaTime = static_cast<float>(gameDt * time_.timeScale);
  time_.time += gameDt * time_.timeScale;
  time_.unscaledTime += dt;
  ++time_.frameCount;
}

void World::RunPostedWork() { dispatcher_.Drain(); }

void World::RunInput() {
  // Each processor guards its own handlers; this catches what escapes a processor itself.
  RunGuarded([this] { inputProcessors_.Invoke(); }, [] { return std::string("An input processor"); });
}

void World::RunFixedSteps() {
  // With a zero step fixedTime would never advance and the loop below would not end.
  if (time_.fixedDeltaTime <= 0) return;
  const float frameDelta = time_.deltaTime;
  time_.inFixedStep = true;
  // FixedUpdate code reading deltaTime gets the fixed step; the frame's own value is put back
  // after the loop for Update and the tweens.
  time_.deltaTime = time_.fixedDeltaTime;
  // A frame may run no step or several. With fixedTime 1.00, step 0.02 and time 1.05, steps run at
  // 1.02 and 1.04, and the remaining 0.01 carries over to later frames.
  while (time_.fixedTime + time_.fixedDeltaTime <= time_.time + kTimeEpsilon) {
    time_.fixedTime += time_.fixedDeltaTime;
    store_.RunPhase(ObjectStore::Phase::FixedUpdate);
  }
  time_.inFixedStep = false;
  time_.deltaTime = frameDelta;
}

void World::EndFrame(double dt) {
  store_.EndFrame();
  // Audio gets the raw frame time, neither capped nor scaled. The guard keeps a playback exception
  // from skipping the input reset below or escaping the FrameScope destructor, which would
  // terminate the program.
  RunGuarded([&] { audio_->Advance(dt); }, [] { return std::string("Audio playback"); });
  input_.EndFrame();
}

void World::SetApplicationFocus(bool focused) {
  // Set before the broadcast, so handlers that read the state see the new value. Components are
  // told first, then subscribers.
  application_.isFocused = focused;
  store_.BroadcastApplication("OnApplicationFocus", &Component::OnApplicationFocus, focused);
  ObjectStore::KeepMemory keep(store_);
  RunGuarded([&] { applicationFocusChanged.Invoke(focused); }, [] { return std::string("An application focus handler"); });
  // After the handlers, so that whatever they stored goes too.
  if (!focused && config_.prefs) config_.prefs->SyncSoon();
}

void World::SetApplicationPause(bool paused) {
  application_.isPaused = paused;
  store_.BroadcastApplication("OnApplicationPause", &Component::OnApplicationPause, paused);
  ObjectStore::KeepMemory keep(store_);
  RunGuarded([&] { applicationPauseChanged.Invoke(paused); }, [] { return std::string("An application pause handler"); });
  // Only entering the pause requests a sync; resuming does not.
  if (paused && config_.prefs) config_.prefs->SyncSoon();
}

Component* World::CorrespondingComponent(Component* original, GameObject* clone) {
  // The clone's components are in the original's order.
  auto& comps = original->gameObject()->components();
  // Matches by index: the original's third component maps to the clone's third. Gives null if the
  // original is not found or the clone has too few components.
  for (size_t i = 0; i < comps.size() && i < clone->components().size(); ++i)
    if (comps[i].get() == original) return clone->components()[i].get();
  return nullptr;
}

Component* InstanceOf(World& world, const TypeInfo& type) { return world.InstanceOf(type); }

}  // namespace engine
