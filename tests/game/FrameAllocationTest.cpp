// Steady-state frames of the real game allocate no heap memory: an idle frame, a tap frame once
// the pool is warm, and either while a delayed destroy waits its turn.
#include <gtest/gtest.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "GameFixture.h"

namespace {

// Counts lines without keeping them: the capturing sink would allocate for every line.
class CountingSink : public engine::LogSink {
 public:
  void Write(engine::LogLevel, std::string_view) override { ++lines; }
  int lines = 0;
};

class FrameAllocation : public GameFixture {
 protected:
  // Heap allocations made by `frames` frames, a tap in the first when `tap` is set.
  uint64_t AllocationsOf(int frames, bool tap) {
    CountingSink sink;
    engine::ScopedLogSink scoped(&sink);
    const uint64_t before = testing_alloc::OperatorNewCalls();
    for (int i = 0; i < frames; ++i) {
      if (tap && i == 0) {
        world().input().PointerDown({540, 960});
        world().input().PointerUp({540, 960});
      }
      world().RunFrame(kFrame);
    }
    return testing_alloc::OperatorNewCalls() - before;
  }
  void Warm() {
    CountingSink sink;
    engine::ScopedLogSink scoped(&sink);
    for (int i = 0; i < 600; ++i) {  // taps at 10 a second fill the pool with texts and effects
      if (i % 6 == 0) {
        world().input().PointerDown({540, 960});
        world().input().PointerUp({540, 960});
      }
      world().RunFrame(kFrame);
    }
  }
};

TEST_F(FrameAllocation, WarmTapFramesAndIdleFramesAllocateNothing) {
  Warm();
  // A destroy that waits ten minutes of game time stays pending through every frame below.
  world().Destroy(world().CreateGameObject("DestroyedLater"), 600);
  Frames(1);
  struct Case {
    const char* what;
    int restFrames;  // unmeasured idle frames before each measured round
    int frames;      // measured frames, a tap in the first when `tap` is set
    bool tap;
  };
  for (const Case& c : {Case{"idle frames", 0, 120, false},
                        Case{"a tap and the five frames after it, at 10 taps a second", 0, 6, true},
                        Case{"idle frames once every text has parked", 90, 120, false},
                        Case{"a tap from rest", 90, 1, true}}) {
    uint64_t total = 0;
    for (int round = 0; round < 20; ++round) {
      Frames(c.restFrames);
      const uint64_t n = AllocationsOf(c.frames, c.tap);
      if (round > 0) total += n;  // the first round warms what the case touches
    }
    EXPECT_EQ(total, 0u) << c.what;
  }
  EXPECT_NE(world().Find("DestroyedLater"), nullptr) << "the delayed destroy is still pending";
}

}  // namespace
