// Subscriptions through connections: a component's end with it, whichever side goes first, and
// the handlers keep the order of a plain += list.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "engine/MemoryPreferenceStore.h"
#include "engine/World.h"

using namespace engine;

namespace {

std::vector<std::string>* g_heard = nullptr;

// Raises `said` from its Update, as the game's managers raise their events from their hooks.
class Speaker : public Component {
  ENGINE_COMPONENT(Speaker, Component)
 public:
  Event<int> said;
  int next = 1;
  void Update() override { said.Invoke(next++); }
};

class Hearer : public Component {
  ENGINE_COMPONENT(Hearer, Component)
 public:
  std::string label;
  // Run from the handler once, before it notes what it heard.
  std::function<void()> onHear;
  void Hear(int n) {
    if (auto f = std::move(onHear)) f();
    if (g_heard) g_heard->push_back(label + std::to_string(n));
  }
  void ListenTo(Speaker* s, const void* source = nullptr) { Listen(s->said, Bind(this, &Hearer::Hear), source); }
};

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { g_heard = &heard; }
  void TearDown() override { g_heard = nullptr; }
  World& NewWorld() {
    worlds.push_back(std::make_unique<World>(WorldConfig{&prefs}));
    return *worlds.back();
  }
  template <class T>
  static T* Make(World& w, const char* name) {
    return w.CreateGameObject(name)->AddComponent<T>();
  }
  static Hearer* MakeHearer(World& w, const char* label) {
    Hearer* h = Make<Hearer>(w, label);
    h->label = label;
    return h;
  }
  std::vector<std::string> Heard() { return std::exchange(heard, {}); }

  std::vector<std::string> heard;
  MemoryPreferenceStore prefs;
  std::vector<std::unique_ptr<World>> worlds;
};

// Connections sit in the event's one list beside plain += handlers, in the order added; ending
// one leaves the others in their places.
TEST_F(ConnectionTest, HandlersKeepTheOrderTheyWereAddedIn) {
  World& w = NewWorld();
  Speaker* s = Make<Speaker>(w, "s");
  Hearer* a = MakeHearer(w, "a");
  Hearer* b = MakeHearer(w, "b");
  Hearer* c = MakeHearer(w, "c");
  a->ListenTo(s);
  s->said += [](int n) { g_heard->push_back("plain" + std::to_string(n)); };
  b->ListenTo(s);
  c->ListenTo(s);
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a1", "plain1", "b1", "c1"}));
  w.DestroyImmediate(b->gameObject());
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a2", "plain2", "c2"}));
  EXPECT_EQ(s->said.size(), 3u);  // b's entry is gone, not merely skipped
  // The equality-based -= still finds a connected handler.
  s->said -= Bind(a, &Hearer::Hear);
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"plain3", "c3"}));
}

// The subscriber goes first: destroyed at once or at the end of a frame, it is called no more,
// and the owner's event forgets it.
TEST_F(ConnectionTest, SubscriberDestroyedBeforeTheOwner) {
  World& w = NewWorld();
  Speaker* s = Make<Speaker>(w, "s");
  Hearer* a = MakeHearer(w, "a");
  Hearer* b = MakeHearer(w, "b");
  a->ListenTo(s);
  b->ListenTo(s);
  w.RunFrame(1.0 / 60);
  Heard();
  a->onHear = [&] { w.Destroy(a->gameObject()); };  // deferred to the end of this frame
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a2", "b2"}));
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"b3"}));
  w.DestroyImmediate(b->gameObject());
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), std::vector<std::string>{});
  EXPECT_TRUE(s->said.empty());
}

// The owner goes first (its event freed with it): the subscriber, its own connection list and
// a connection kept by hand end later without touching the freed event (the sanitizer build
// checks that no freed memory is read).
TEST_F(ConnectionTest, OwnerDestroyedBeforeTheSubscriber) {
  World& w = NewWorld();
  Speaker* s = Make<Speaker>(w, "s");
  Hearer* a = MakeHearer(w, "a");
  a->ListenTo(s);
  Connection kept = s->said.Connect([](int) {});
  EXPECT_TRUE(kept.connected());
  w.RunFrame(1.0 / 60);
  w.DestroyImmediate(s->gameObject());
  w.RunFrame(1.0 / 60);  // the graveyard is emptied: the event's memory is gone
  EXPECT_FALSE(kept.connected());
  kept.Disconnect();
  EXPECT_EQ(a->connections().size(), 1u);
  a->ListenTo(Make<Speaker>(w, "s2"));
  EXPECT_EQ(a->connections().size(), 1u);  // the dead one was dropped when the next came
  w.DestroyImmediate(a->gameObject());
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a1"}));
}

// Ending connections while the event runs: a handler that destroys a later subscriber, one that
// destroys itself, one that ends a source's connections. Each ended handler is skipped in this
// raise, the others run in order, and the next raise sees the list compacted.
TEST_F(ConnectionTest, DisconnectingDuringARaiseOfTheSameEvent) {
  World& w = NewWorld();
  Speaker* s = Make<Speaker>(w, "s");
  Hearer* a = MakeHearer(w, "a");
  Hearer* b = MakeHearer(w, "b");
  Hearer* c = MakeHearer(w, "c");
  Hearer* d = MakeHearer(w, "d");
  a->ListenTo(s);
  b->ListenTo(s);
  c->ListenTo(s, s);  // c listens twice, once keyed by its source
  c->ListenTo(s);
  d->ListenTo(s);
  // b is gone after the first raise: the second one must not reach through the stale pointer.
  Ref<Hearer> bAlive = b;
  a->onHear = [&] {
    if (bAlive) w.DestroyImmediate(bAlive->gameObject());
  };
  c->onHear = [&] {
    c->StopListening(s);
    w.DestroyImmediate(d->gameObject());
    w.DestroyImmediate(c->gameObject());
  };
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a1", "c1"}));
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a2"}));
  EXPECT_EQ(s->said.size(), 1u);
}

// A subscriber added while the event runs (by += or a connection) first hears the next raise.
TEST_F(ConnectionTest, ConnectingDuringARaiseFirstHearsTheNext) {
  World& w = NewWorld();
  Speaker* s = Make<Speaker>(w, "s");
  Hearer* a = MakeHearer(w, "a");
  Hearer* b = MakeHearer(w, "b");
  Hearer* c = MakeHearer(w, "c");
  a->ListenTo(s);
  a->onHear = [&] {
    b->ListenTo(s);
    s->said += Bind(c, &Hearer::Hear);
  };
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a1"}));
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"a2", "b2", "c2"}));
  s->said -= Bind(c, &Hearer::Hear);
}

// Nothing of a connection is shared between worlds: the same types in two worlds keep their own
// subscriptions, and a subscriber in one world to an event in another outlives that world.
TEST_F(ConnectionTest, TwoWorlds) {
  World& one = NewWorld();
  World& two = NewWorld();
  Speaker* s1 = Make<Speaker>(one, "s");
  Speaker* s2 = Make<Speaker>(two, "s");
  Hearer* h1 = MakeHearer(one, "one");
  Hearer* h2 = MakeHearer(two, "two");
  Hearer* across = MakeHearer(one, "across");
  h1->ListenTo(s1);
  h2->ListenTo(s2);
  across->ListenTo(s2);
  one.RunFrame(1.0 / 60);
  two.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"one1", "two1", "across1"}));
  two.DestroyImmediate(h2->gameObject());
  one.RunFrame(1.0 / 60);
  two.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"one2", "across2"}));
  worlds.back().reset();  // world two and its speaker go
  one.RunFrame(1.0 / 60);
  one.DestroyImmediate(across->gameObject());
  one.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"one3", "one4"}));
}

// A component that replaces what it listens to (an ad it reloads) ends the old source's
// connections by its key; the rest stay.
TEST_F(ConnectionTest, StopListeningEndsOneSource) {
  World& w = NewWorld();
  Speaker* s = Make<Speaker>(w, "s");
  Hearer* h = MakeHearer(w, "h");
  h->ListenTo(s);
  for (int i = 0; i < 50; ++i) {
    h->ListenTo(s, &h->label);
    h->StopListening(&h->label);
  }
  EXPECT_EQ(h->connections().size(), 1u);
  EXPECT_EQ(s->said.size(), 1u);
  w.RunFrame(1.0 / 60);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"h1"}));
}

// Raising an event with connected handlers and ending the connections allocate nothing.
TEST_F(ConnectionTest, RaisingAndDisconnectingAllocateNothing) {
  Event<int> e;
  int sum = 0;
  auto add = [&sum](int n) { sum += n; };
  ConnectionList list;
  for (int i = 0; i < 4; ++i) list += e.Connect(add);
  const uint64_t before = testing_alloc::OperatorNewCalls();
  e.Invoke(2);
  list.DisconnectAll();
  e.Invoke(3);
  EXPECT_EQ(testing_alloc::OperatorNewCalls(), before);
  EXPECT_EQ(sum, 8);
}

}  // namespace
