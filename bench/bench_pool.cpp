// What a pooled floating text costs: one hand-out and return from a warm pool, against cloning
// and destroying the same template, with the heap allocations of each round trip counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/GameObject.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/TreeBuilder.h"
#include "engine/World.h"
#include "kav/KAVPoolingGameItem.h"
#include "kav/KAVPoolingGameManager.h"

// ---------------------------------------------------------------- counting allocator

namespace {
// Raised by the operator new forms below and read by Measure before and after its loop. Relaxed
// order is enough because the number is only a tally and no other data is published through it.
std::atomic<long> g_allocations{0};
}  // namespace

// Replaces the global operator new for the whole program. A request for zero bytes becomes one
// byte, since malloc(0) may return null and null here has to mean failure.
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the scalar form, which does the counting, so an array allocation adds one and not
// two.
void* operator new[](std::size_t n) { return ::operator new(n); }
// Reports failure by returning null instead of throwing, but counts the attempt like the others.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
void* operator new(std::size_t n, std::align_val_t a) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t align = static_cast<std::size_t>(a);
  // aligned_alloc expects a size that is a multiple of the alignment, so n is rounded up: 20 bytes
  // at alignment 16 gives (20 + 15) / 16 * 16 = 32.
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) { return ::operator new(n, a); }
// Every form releases through one out-of-line function: malloc and aligned_alloc memory are
// both freed with free.
[[gnu::noinline]] static void Release(void* p) noexcept { std::free(p); }
// No delete form touches the counter, so the figures count allocations and not releases. The size
// and alignment arguments further down go unused, as free needs only the pointer.
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

// ---------------------------------------------------------------- a floating-text template

// The label: text and colour, drifting up while alive.
class FloatingLabel : public engine::Component {
  ENGINE_COMPONENT(FloatingLabel, engine::Component)
 public:
  std::string text = "+1";
  engine::Color color{1, 0.9f, 0.2f, 1};
  float speed = 120;
  void OnEnable() override { color.a = 1; }
  void Update() override {
    auto* rt = rectTransform();
    // Scaled by the frame's time, so the drift doesn't depend on the frame rate: at speed 120 and
    // a deltaTime of 1/60 s the label moves 2 units.
    if (rt) rt->SetAnchoredPosition(rt->anchoredPosition() + engine::Vec2{0, speed * world().time().deltaTime});
  }
  void Fields(engine::FieldVisitor& v) override {
    v("text", text);
    v("color", color);
    v("speed", speed);
  }
};

// Fades its colour out over its lifetime.
class Fader : public engine::Component {
  ENGINE_COMPONENT(Fader, engine::Component)
 public:
  float duration = 0.5f;
  float elapsed = 0;
  void OnEnable() override { elapsed = 0; }
  void Update() override { elapsed += world().time().deltaTime; }
  // Only duration is listed; elapsed is running state that OnEnable sets back to zero.
  void Fields(engine::FieldVisitor& v) override { v("duration", duration); }
};

struct Scene {
  // Must stay declared before world, which receives its address: members are destroyed in reverse
  // order, so the store outlives the world.
  engine::MemoryPreferenceStore prefs;
  engine::World world{engine::WorldConfig{&prefs}};
  engine::GameObject* tmpl = nullptr;
  engine::Transform* canvas = nullptr;
  KAVPoolingGameManager* pool = nullptr;

  Scene() {
    engine::TreeBuilder builder(world);
    engine::GameObject* root = builder.NewObject("TextAddScore", true);
    root->AddComponent<FloatingLabel>();
    root->AddComponent<Fader>();
    engine::GameObject* shadow = builder.NewObject("Shadow", true, root);
    shadow->AddComponent<FloatingLabel>()->color = {0, 0, 0, 0.5f};
    engine::GameObject* icon = builder.NewObject("Icon", true, root);
    icon->AddComponent<Fader>();
    // Marked once the tree is complete: a root with a label and a fader, one child with a label
    // and one with a fader.
    builder.MarkTemplate(root);
    tmpl = root;
    canvas = world.CreateGameObject("Canvas", nullptr, true)->transform();
    pool = world.CreateGameObject("Pool")->AddComponent<KAVPoolingGameManager>();
  }
};

struct Figures {
  double nsPerRoundTrip = 0;
  double allocationsPerRoundTrip = 0;
};
// The library may run a benchmark several times with different iteration counts, and each run
// overwrites its figures, so main prints those of the last. A benchmark left out by a filter keeps
// its zeros.
Figures g_pool, g_instantiate;

// Takes the clock and the counter once on each side of the loop, so reading them isn't charged to
// every round trip. With 3000 allocations over 1000 iterations the result is 3.
template <class RoundTrip>
void Measure(benchmark::State& state, Figures& out, RoundTrip&& roundTrip) {
  long before = g_allocations.load(std::memory_order_relaxed);
  auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) roundTrip();
  auto t1 = std::chrono::steady_clock::now();
  long allocations = g_allocations.load(std::memory_order_relaxed) - before;
  const double n = static_cast<double>(state.iterations());
  out.nsPerRoundTrip = std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
  out.allocationsPerRoundTrip = static_cast<double>(allocations) / n;
  state.counters["allocs_per_round_trip"] = out.allocationsPerRoundTrip;
}

void BM_PoolRoundTrip(benchmark::State& state) {
  Scene s;
  // Warm: the shelf exists, the object has run its Start, and every scratch list has grown.
  for (int i = 0; i < 4; ++i) s.pool->DestroyObject(s.pool->GenerateObject(s.tmpl, s.canvas));
  s.world.RunFrame(1.0 / 60);
  for (int i = 0; i < 4; ++i) s.pool->DestroyObject(s.pool->GenerateObject(s.tmpl, s.canvas));
  Measure(state, g_pool, [&] {
    engine::GameObject* go = s.pool->GenerateObject(s.tmpl, s.canvas);
    benchmark::DoNotOptimize(go);
    // Returned before the next request, so the measured loop has at most one object out at a time.
    s.pool->DestroyObject(go);
  });
}
BENCHMARK(BM_PoolRoundTrip);

void BM_InstantiateDestroyRoundTrip(benchmark::State& state) {
  Scene s;
  // Warms up the baseline too, so that first-use costs stay out of its figures.
  for (int i = 0; i < 4; ++i) s.world.DestroyImmediate(s.world.Instantiate(s.tmpl, s.canvas));
  Measure(state, g_instantiate, [&] {
    engine::GameObject* go = s.world.Instantiate(s.tmpl, s.canvas);
    benchmark::DoNotOptimize(go);
    s.world.DestroyImmediate(go);
  });
}
BENCHMARK(BM_InstantiateDestroyRoundTrip);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags it knows from argv; anything left over ends the program with
  // status 1 before a benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("allocations per round trip: %g (pool), %g (instantiate + destroy)\n", g_pool.allocationsPerRoundTrip,
              g_instantiate.allocationsPerRoundTrip);
  std::printf("ns per round trip: %.0f (pool), %.0f (instantiate + destroy)\n", g_pool.nsPerRoundTrip,
              g_instantiate.nsPerRoundTrip);
  // Avoids dividing by zero when the pool benchmark didn't run. For example, 400 ns against 50 ns
  // prints 8.0x.
  if (g_pool.nsPerRoundTrip > 0)
    std::printf("instantiate / pool time ratio: %.1fx\n", g_instantiate.nsPerRoundTrip / g_pool.nsPerRoundTrip);
  return 0;
}
